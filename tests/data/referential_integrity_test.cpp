// Referential integrity as a form uses it: a changed code carried into the
// children, a remove refused while children exist, each rolled back whole
// when one of its writes fails, and a record changed by another station
// (another process) reported and shown instead of being overwritten.
#include "ri_test_register.h"
#include "data_test_support.h"

#include "data/referential_integrity.h"

#include "data/saved_file_error.h"
#include "platform/files/change_hold.h"
#include "platform/windows/window.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <tuple>

#include <sys/wait.h>
#include <unistd.h>

using namespace data;
using namespace shelltest;
using namespace platform;
namespace Button = platform::Button;

namespace {

struct RITest : ::testing::Test, HeadlessUser {
    ScratchRegister reg;
    int result = -1;

    // A form on its own thread over `file`: prepare() reads the record to
    // edit, then the user presses OK and save() runs.
    void form(KeyedFile& file, std::function<void()> prepare, std::function<int()> save)
    {
        start([this, &file, prepare, save] {
            FileUse use(file);
            prepare();
            Window w(WINDOW("Form").controls({BUTTON("OK").name("?OK")}));
            w.OPEN();
            while (w.ACCEPT())
                if (w.EVENT() == Event::Accepted) {
                    result = save();
                    w.POST(Event::CloseWindow);
                }
        });
    }
    void pressOk() { user.window("Form").press("?OK"); }
    // A group form over group 1 with "Mine" typed as its description; OK
    // runs the update with `flag` and keeps in `shown` the description the
    // buffer then holds.
    void groupFormTypingMine(std::string& shown, std::uint8_t flag)
    {
        form(model::Group(), [] {
            readGroup(1);
            RISaveLinksGroup();
            model::GroupRecord g;
            model::loadRecord(model::Group(), g);
            g.GRP_DESC() = "Mine";
            model::storeRecord(g, model::Group());
        }, [&shown, flag] {
            const int got = RIUpdateGroup(flag);
            model::GroupRecord g;
            model::loadRecord(model::Group(), g);
            shown = CLIP(g.GRP_DESC().str());
            return got;
        });
    }
    // Runs body on a thread of its own with the register files counted.
    void withFiles(std::function<void()> body)
    {
        start([body] {
            std::vector<FileUse> uses;
            for (KeyedFile* f : registerFiles()) uses.emplace_back(*f);
            body();
        });
    }
    static void readGroup(int code)
    {
        model::GroupRecord g;
        g.GRP_CODE().set(code);
        model::storeRecord(g, model::Group());
        model::Group().WATCH();
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    static void setGroupCode(int code)
    {
        model::GroupRecord g;
        model::loadRecord(model::Group(), g);
        g.GRP_CODE().set(code);
        model::storeRecord(g, model::Group());
    }
    // What a group form does before OK when the user changes the code.
    static void changeGroupCode(int from, int to)
    {
        readGroup(from);
        RISaveLinksGroup();
        setGroupCode(to);
    }
    // What an asset form does before OK when the user changes the number of
    // asset `code`/`sub` to `newCode`.
    static void changeAssetNumber(const char* code, const char* sub, const char* newCode)
    {
        model::AssetMasterRecord a;
        a.ASSETNO() = code;
        a.SUBCODE() = sub;
        model::storeRecord(a, model::AssetMaster());
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        RISaveLinksAssetMaster();
        model::loadRecord(model::AssetMaster(), a);
        a.ASSETNO() = newCode;
        model::storeRecord(a, model::AssetMaster());
    }
};

TEST_F(RITest, AChangedGroupCodeMovesEveryAssetOfTheGroup)
{
    withFiles([] {
        addGroup(1, "Plant");
        addGroup(2, "Cars");
        addAsset("A1", "", "", 1);
        addAsset("A2", "", "D", 1);
        addAsset("A3", "", "T", 1);
        addAsset("A4", "", "", 2);
    });
    form(model::Group(), [] { changeGroupCode(1, 7); }, [] { return RIUpdateGroup(); });
    pressOk();
    EXPECT_FALSE(boxWaiting());
    EXPECT_EQ(result, 0);
    withFiles([] {
        EXPECT_EQ(groups(), "7:Plant 2:Cars");
        EXPECT_EQ(assets(), "A1//:7 A2//D:7 A3//T:7 A4//:2");
    });
}

TEST_F(RITest, TwoGroupFormsOnTwoThreadsEachCascadeTheirOwnSavedCode)
{
    withFiles([] {
        addGroup(1, "Plant");
        addGroup(2, "Cars");
        addAsset("A1", "", "", 1);
        addAsset("A2", "", "", 2);
    });
    // Both forms read and save their links before either saves.
    int first = -1, second = -1;
    for (auto [code, newCode, out] : {std::tuple{1, 5, &first}, std::tuple{2, 6, &second}}) {
        start([this, code, newCode, out] {
            FileUse use(model::Group());
            changeGroupCode(code, newCode);
            Window w(WINDOW("Group " + std::to_string(code)).controls({BUTTON("OK").name("?OK")}));
            w.OPEN();
            while (w.ACCEPT())
                if (w.EVENT() == Event::Accepted) {
                    *out = RIUpdateGroup();
                    w.POST(Event::CloseWindow);
                }
        });
    }
    user.window("Group 1").press("?OK");
    user.window("Group 2").press("?OK");
    EXPECT_FALSE(boxWaiting());
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
    withFiles([] {
        EXPECT_EQ(groups(), "5:Plant 6:Cars");
        EXPECT_EQ(assets(), "A1//:5 A2//:6");
    });
}

TEST_F(RITest, ACascadeThatFailsOnOneAssetLeavesEverythingAsItWas)
{
    withFiles([] {
        addGroup(1, "Plant");
        addAsset("A1", "", "", 1);
        addAsset("A2", "", "", 1);
    });
    // The asset file is open for reading only: the group is written, then
    // the first asset fails.
    model::AssetMaster().OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    FileOpenCount(model::AssetMaster()) = 1;
    form(model::Group(), [] { changeGroupCode(1, 7); }, [] { return RIUpdateGroup(); });
    pressOk();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Update Operation Error");
    EXPECT_EQ(box().text, "An error (" + errorText(err::AccessDenied) +
                              " (5)) was experienced when attempting to update a record from the file.  Probable "
                              "Cause: AssetMaster.");
    user.answer(Button::OK);
    EXPECT_EQ(result, 1);
    model::AssetMaster().CLOSE();
    FileOpenCount(model::AssetMaster()) = 0;
    withFiles([] {
        EXPECT_EQ(groups(), "1:Plant");
        EXPECT_EQ(assets(), "A1//:1 A2//:1");
    });
}

TEST_F(RITest, AnAssetCodeChangeIsCarriedIntoItsSalesOverrideAndTransfers)
{
    withFiles([] {
        addAsset("A1", "01", "", 1);
        addAsset("A1", "01", "D", 1);   // a disposed copy of the same code: not linked
        for (const char* code : {"A1      01   ", "A1      01   ", "B9      01   "}) {
            model::Sales().CLEAR();
            putText(model::Sales().record(), 0, 13, code);
            model::Sales().ADD();
            model::Transfer().CLEAR();
            putText(model::Transfer().record(), 0, 13, code);
            model::Transfer().ADD();
        }
        model::TaxOverides().CLEAR();
        putText(model::TaxOverides().record(), 0, 14, "A1      01    ");
        model::TaxOverides().ADD();
    });
    form(model::AssetMaster(), [] { changeAssetNumber("A1", "01", "C3"); }, [] { return RIUpdateAssetMaster(); });
    pressOk();
    EXPECT_FALSE(boxWaiting());
    EXPECT_EQ(result, 0);
    withFiles([] {
        EXPECT_EQ(assets(), "C3/01/:1 A1/01/D:1");
        EXPECT_EQ(codes(model::Sales(), 13), "C3      01 C3      01 B9      01");
        EXPECT_EQ(codes(model::Transfer(), 13), "C3      01 C3      01 B9      01");
        EXPECT_EQ(codes(model::TaxOverides(), 14), "C3      01");
    });
}

TEST_F(RITest, ACascadeFailingInTheThirdFileRollsBackTheFirstTwo)
{
    withFiles([] {
        addAsset("A1", "", "", 1);
        model::Sales().CLEAR();
        putText(model::Sales().record(), 0, 13, "A1");
        model::Sales().ADD();
        // An override already exists for the new code: carrying A1's
        // override there breaks the unique key.
        for (const char* code : {"A1", "C3"}) {
            model::TaxOverides().CLEAR();
            putText(model::TaxOverides().record(), 0, 14, code);
            model::TaxOverides().ADD();
        }
    });
    form(model::AssetMaster(), [] { changeAssetNumber("A1", "", "C3"); }, [] { return RIUpdateAssetMaster(); });
    pressOk();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Update Operation Error");
    EXPECT_NE(box().text.find("(40)"), std::string::npos) << box().text;
    EXPECT_NE(box().text.find("Probable Cause: TaxOverides."), std::string::npos) << box().text;
    user.answer(Button::OK);
    EXPECT_EQ(result, 1);
    withFiles([] {
        EXPECT_EQ(assets(), "A1//:1");
        EXPECT_EQ(codes(model::Sales(), 13), "A1");
        EXPECT_EQ(codes(model::TaxOverides(), 14), "A1 C3");
    });
}

TEST_F(RITest, AGroupInUseCannotBeRemovedAndAnUnusedOneCan)
{
    withFiles([] {
        addGroup(1, "Plant");
        addGroup(2, "Cars");
        addGroup(3, "Unused");
        addAsset("A1", "", "", 1);
        addAsset("A2", "", "T", 2);   // a transferred asset still uses its group
    });
    for (int code : {1, 2}) {
        form(model::Group(), [code] { readGroup(code); }, [] { return RIRemoveGroup(); });
        pressOk();
        ASSERT_TRUE(boxWaiting()) << code;
        EXPECT_EQ(box().caption, "Referential Integrity Delete Error");
        EXPECT_EQ(box().text, "This record is referenced from the file AssetMaster.  This record cannot be deleted "
                              "while these references exist.");
        user.answer(Button::OK);
        EXPECT_EQ(result, 1) << code;
    }
    form(model::Group(), [] { readGroup(3); }, [] { return RIRemoveGroup(); });
    pressOk();
    EXPECT_FALSE(boxWaiting());
    EXPECT_EQ(result, 0);
    withFiles([] { EXPECT_EQ(groups(), "1:Plant 2:Cars"); });
}

TEST_F(RITest, AWriteOffRateIsRestrictedOnlyByAnActiveAsset)
{
    withFiles([] {
        addAsset("V1", "", "D", 1);
        addAsset("V2", "", "", 1);
        for (const char* code : {"V1", "V2"}) {
            model::Variation().CLEAR();
            putText(model::Variation().record(), 0, 13, code);
            model::Variation().ADD();
        }
    });
    auto readVariation = [](const char* code) {
        return [code] {
            model::Variation().CLEAR();
            putText(model::Variation().record(), 0, 13, code);
            model::Variation().GET(model::Variation().KEY("VAR:ASSET_KEY"));
        };
    };
    form(model::Variation(), readVariation("V1"), [] { return RIRemoveVariation(); });
    pressOk();
    EXPECT_FALSE(boxWaiting());
    EXPECT_EQ(result, 0);
    form(model::Variation(), readVariation("V2"), [] { return RIRemoveVariation(); });
    pressOk();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Referential Integrity Delete Error");
    user.answer(Button::OK);
    EXPECT_EQ(result, 1);
    withFiles([] { EXPECT_EQ(codes(model::Variation(), 13), "V2"); });
}

TEST_F(RITest, ARemoveWhoseDeleteFailsLeavesTheRecord)
{
    withFiles([] { addGroup(3, "Unused"); });
    // The caller's own file open for reading only: the delete is refused.
    model::Group().OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    FileOpenCount(model::Group()) = 1;
    form(model::Group(), [] { readGroup(3); }, [] { return RIRemoveGroup(); });
    pressOk();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Delete Operation Error");
    EXPECT_EQ(box().text, "An error (" + errorText(err::AccessDenied) +
                              " (5)) was experienced when attempting to delete a record from the file Group.");
    user.answer(Button::OK);
    EXPECT_EQ(result, 1);
    model::Group().CLOSE();
    FileOpenCount(model::Group()) = 0;
    withFiles([] { EXPECT_EQ(groups(), "3:Unused"); });
}

// Another process changes the group between the form's read and its save.
void changeInAnotherProcess(const std::string& groupFile, const char* desc)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        KeyedFile g(model::groupDeclaration(), groupFile);
        g.OPEN(AccessMode::Shared);
        model::GroupRecord rec;
        rec.GRP_CODE().set(1);
        model::storeRecord(rec, g);
        g.GET(g.KEY("GRP:GRP_NO"));
        model::loadRecord(g, rec);
        rec.GRP_DESC() = desc;
        model::storeRecord(rec, g);
        g.PUT();
        ::_exit(ERRORCODE() == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RITest, ARecordChangedByAnotherStationIsShownNotOverwritten)
{
    struct Row {
        std::uint8_t formFlag;
        const char* caption;
        const char* text;
    } rows[] = {
        {0, "Update Operation Error", "This record was changed by another station."},
        {RIFormShowsChanges, "Record Was Not Updated",
         "This record was changed by another station. Those changes will now be displayed. Use the Ditto Button or "
         "Ctrl+' to recall your changes."},
    };
    withFiles([] { addGroup(1, "Plant"); });
    for (const Row& r : rows) {
        std::string shown;
        groupFormTypingMine(shown, r.formFlag);
        changeInAnotherProcess(model::Group().NAME(), r.formFlag ? "Theirs 2" : "Theirs 1");
        pressOk();
        ASSERT_TRUE(boxWaiting());
        EXPECT_EQ(box().caption, r.caption);
        EXPECT_EQ(box().text, r.text);
        user.answer(Button::OK);
        EXPECT_EQ(result, 2);
        EXPECT_EQ(shown, r.formFlag ? "Theirs 2" : "Theirs 1") << "the buffer holds the stored record";
    }
    withFiles([] { EXPECT_EQ(groups(), "1:Theirs 2"); });
}

}  // namespace

namespace {

// Another process works on one file of the register while a form holds a
// record of it.
void inAnotherProcess(platform::FileDeclaration declaration, const std::string& name,
                      std::function<void(KeyedFile&)> work)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        KeyedFile f(declaration, name);
        f.OPEN(AccessMode::Shared);
        work(f);
        ::_exit(ERRORCODE() == 0 ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A save over a record another station removed, whether deleted (a group)
// or marked deleted (an asset): told as removed, nothing written, and the
// buffer keeps what the user typed.
TEST_F(RITest, ARecordRemovedByAnotherStationIsToldAsRemovedAndNothingIsWritten)
{
    withFiles([] {
        addGroup(1, "Plant");
        addAsset("A1", "", " ", 1);
    });
    std::string shown;
    groupFormTypingMine(shown, 0);
    inAnotherProcess(model::groupDeclaration(), model::Group().NAME(), [](KeyedFile& g) {
        model::GroupRecord rec;
        rec.GRP_CODE().set(1);
        model::storeRecord(rec, g);
        g.GET(g.KEY("GRP:GRP_NO"));
        if (ERRORCODE() == 0) g.DELETE();
    });
    pressOk();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Update Operation Error");
    EXPECT_EQ(box().text, "This record was removed by another station.");
    user.answer(Button::OK);
    EXPECT_EQ(result, RIRemovedElsewhere);
    EXPECT_EQ(shown, "Mine") << "what was typed stays to be seen";
    withFiles([] {
        EXPECT_EQ(groups(), "") << "nothing written";
        EXPECT_EQ(assets(), "A1//:1") << "no cascade";
    });

    // The asset: another station marks it deleted.
    form(model::AssetMaster(), [] {
        model::AssetMasterRecord a;
        a.ASSETNO() = "A1";
        model::storeRecord(a, model::AssetMaster());
        model::AssetMaster().WATCH();
        model::AssetMaster().GET(model::AssetMaster().KEY("ASS:ASS_NO"));
        RISaveLinksAssetMaster();
        model::loadRecord(model::AssetMaster(), a);
        a.DESC() = "Mine";
        model::storeRecord(a, model::AssetMaster());
    }, [&shown] {
        const int got = RIUpdateAssetMaster(0);
        model::AssetMasterRecord a;
        model::loadRecord(model::AssetMaster(), a);
        shown = CLIP(a.DESC().str()) + "/" + CLIP(a.INDICATOR().str());
        return got;
    });
    inAnotherProcess(model::assetMasterDeclaration(), model::AssetMaster().NAME(), [](KeyedFile& am) {
        model::AssetMasterRecord rec;
        rec.ASSETNO() = "A1";
        model::storeRecord(rec, am);
        am.GET(am.KEY("ASS:ASS_NO"));
        if (ERRORCODE()) return;
        model::loadRecord(am, rec);
        rec.INDICATOR() = "D";
        model::storeRecord(rec, am);
        am.PUT();
    });
    pressOk();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, "This record was removed by another station.");
    user.answer(Button::OK);
    EXPECT_EQ(result, RIRemovedElsewhere);
    EXPECT_EQ(shown, "Mine/");
    withFiles([] {
        EXPECT_EQ(assets(), "A1//D:1");
        model::AssetMasterRecord a;
        KeyedFile& am = model::AssetMaster();
        am.SET();
        am.NEXT();
        ASSERT_EQ(ERRORCODE(), 0);
        model::loadRecord(am, a);
        EXPECT_EQ(CLIP(a.DESC().str()), "asset A1") << "the deleted record is unchanged";
    });
}

// Another station changed the record, so the save is refused, and then its
// stored copy cannot be read again: here another station holds the file
// past the wait (32) between the refusal and the re-read. That is no
// removal: the save is told as failed, with its cause, the buffer keeps
// what was typed, and nothing is written.
TEST_F(RITest, ARereadThatFailsIsToldAsAFailedSaveNotAsARemoval)
{
    withFiles([] { addGroup(1, "Plant"); });
    std::string shown;
    groupFormTypingMine(shown, 0);
    changeInAnotherProcess(model::Group().NAME(), "Theirs");
    const std::string database = model::Group().databasePath();
    testsupport::Child holder([&](testsupport::Child& parent) {
        setWaitHook(nullptr);   // the parent's logical threads are not this process's
        if (parent.receive() != 'h') return 1;
        ChangeHold hold;
        parent.send(hold.take(database, database + ".lck", 10000) ? 'H' : 'x');
        parent.receive();
        return 0;
    });
    // Right after the refused write is rolled back, before the re-read.
    bool held = false;
    setSaveFileErrorRollback([&holder, &held] {
        ROLLBACK();
        if (held) return;
        held = true;
        holder.send('h');
        EXPECT_EQ(holder.receive(), 'H') << "the holder did not take the file";
    });
    struct ShortWait {
        int before = keyedWriteWait();
        ShortWait() { setKeyedWriteWait(200); }
        ~ShortWait() { setKeyedWriteWait(before); }
    } shortWait;
    pressOk();
    setSaveFileErrorRollback(nullptr);
    holder.send('q');
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "Update Operation Error");
    EXPECT_NE(box().text.find("(32)"), std::string::npos) << box().text;
    EXPECT_EQ(box().text.find("removed"), std::string::npos) << box().text;
    user.answer(Button::OK);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(shown, "Mine") << "what was typed stays, to be saved again";
    withFiles([] { EXPECT_EQ(groups(), "1:Theirs") << "nothing written"; });
}

}  // namespace
