// The file upgrade's entry: until the conversion exists, a file that does not
// open with its declaration is left exactly as it was, with no message, and
// the open routine's second open fails as its first did.
#include "upgrade_test_support.h"

#include "platform/values/errors.h"
#include "platform/system/paths.h"
#include "upgrade/history_file.h"
#include "upgrade/upgrade.h"
#include "upgrade/upgrade_file.h"

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

// Three files fail their first open: one whose layout changed, one registered but absent, one
// never registered. upgradeFile must write nothing, leave the file and Upg2 closed, and the file
// must fail its next open the same way.
TEST(UpgradeFile, NothingIsConvertedAndTheFileIsLeftAsItWas)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    // Written with the old layout and one record, so the declaration with the added field later
    // fails to open it.
    const std::string name = dir.path() + "\\COSTCNTR.DAT";
    {
        KeyedFile old(costCentreDeclaration(), name);
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        old.CLEAR();
        old.record().replace(0, 5, "AB001");
        old.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        old.CLOSE();
    }
    // The added COS:ADDED field makes this declaration differ from the file on disk, so its open
    // fails with InvalidRecordDeclaration.
    KeyedFile current(costCentreDeclaration(true), name);
    KeyedFile missing(plainDeclaration("Group", "GRP"), dir.path() + "\\GROUP.DAT");
    KeyedFile unregistered(plainDeclaration("Labels", "LAB"), dir.path() + "\\LABELS.DAT");

    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    // Only two files are registered; unregistered is left out so its outcome is NotAttempted.
    run.library.UsingFile(current, 1, "CostCentre", "COS");
    run.library.UsingFile(missing, 2, "Group", "GRP");

    struct Case {
        KeyedFile* file;
        int firstError;
        UpgradeOutcome want;
    };
    const std::vector<Case> cases{
        {&current, err::InvalidRecordDeclaration, UpgradeOutcome::NothingFound},
        {&missing, err::FileNotFound, UpgradeOutcome::NothingFound},
        {&unregistered, err::FileNotFound, UpgradeOutcome::NotAttempted},   // M4 only with "/debugqv7"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file->NAME());
        // This first open sets the error that upgradeFile sees.
        c.file->OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), c.firstError);
        // The snapshot holds every file's bytes, so any write, new file or removal makes the
        // comparison fail.
        const auto before = dir.snapshot();
        EXPECT_EQ(upgradeFile(run.library, *c.file, 0), c.want);   // no box: none may show without a runtime
        EXPECT_EQ(dir.snapshot(), before);
        EXPECT_FALSE(c.file->isOpen());
        EXPECT_FALSE(run.library.Upg2.isOpen());
        // A second open failing the same way shows nothing was converted.
        c.file->OPEN(AccessMode::Shared);
        EXPECT_EQ(ERRORCODE(), c.firstError);
    }
}

// The process-wide entries: ds_UsingFile records one history entry in Upg2, and ds_UpgradeFile and
// ds_UpgradeFileEx leave a file that fails to open exactly as it was.
TEST(UpgradeFile, TheEntriesOfTheProcessLibrary)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\COSTCNTR.DAT";
    {
        // A plain 10-byte layout, so the cost-centre declaration cannot open it.
        KeyedFile old(plainDeclaration("CostCentre", "COS", 10), name);
        old.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    KeyedFile qln(stubDeclaration("Qln")), tps(stubDeclaration("Tps"));
    KeyedFile current(costCentreDeclaration(), name);
    ds_SetUPGPath(dir.path(), false);
    ds_SetOption("BadFile", "1");
    ds_AddDriver(qln, "Qln");
    ds_AddDriver(tps, "Tps");
    ds_UsingFile(current, 0, "CostCentre", "COS");
    EXPECT_EQ(readHistory(dir.path() + "\\Upg.Tps\\!Upg2", defaultHistoryOwner()).size(), 1u);

    current.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), err::InvalidRecordDeclaration);
    // Taken after the failed open, so both entries are checked against the same state.
    const auto before = dir.snapshot();
    ds_UpgradeFile(current);
    ds_UpgradeFileEx(current, 1);
    EXPECT_EQ(dir.snapshot(), before);
    current.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::InvalidRecordDeclaration);
}

// A ":" name wins over a "_" name, the first in name order: in the second case "AA_X" sorts first,
// yet "MM" comes from the first ":" name; with neither separator the prefix is empty.
TEST(UpgradeFile, ThePrefixOfADeclaration)
{
    struct Case {
        std::vector<const char*> names;
        const char* want;
    };
    const std::vector<Case> cases{
        {{"cos:CC_CODE", "COS:CC_NAME"}, "COS"},
        {{"ZZ:B", "AA_X", "MM:A"}, "MM"},       // name order; ":" before "_"
        {{"AA_X", "BB_Y"}, "AA"},
        {{"PLAIN", "OTHER"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<FieldInfo> rows;
        std::uint32_t offset = 0;
        for (const char* n : c.names) {
            // Incrementing offsets give each one-byte field its own position.
            rows.push_back(row(n, FieldType::Byte, 1, offset++));
        }
        FileDeclaration d("X", "X");
        d.fields(rows);
        EXPECT_EQ(prefixOfDeclaration(d), c.want) << c.names.front();
    }
}

}  // namespace
