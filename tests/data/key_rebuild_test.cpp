// The key rebuild pass as the user sees it at start-up: the progress window,
// a box for each file that could not be rebuilt, the closing message, the
// request flag cleared, and the status the program ends with.
#include "ri_test_register.h"
#include "platform/values/time_slice.h"
#include "data_test_support.h"

#include "data/data_file_open.h"
#include "data/key_rebuild.h"
#include "data/owner_passwords_refused.h"

#include "model/company.h"
#include "model/file_table.h"
#include "model/methods.h"

#include "platform/system/ini.h"
#include "platform/system/paths.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace data;
using namespace shelltest;
using namespace platform;
namespace Button = platform::Button;

namespace {

struct KeyRebuildTest : ::testing::Test, HeadlessUser {
    // Every register of a test in one timer event, whatever the machine's
    // speed: the test fires one tick and sees the pass's end.
    platform::FixedSliceSteps registersPerEvent{25};

    ScratchDir data;
    std::string previous = PATH();

    void SetUp() override
    {
        SETPATH(data.path());
        for (KeyedFile* f : {&model::Company(), &model::Depreciation(), &model::Tax()}) f->CREATE();
        PUTINI("setup", "BuildRequired", "1", data.path() + "\\gardix.ini");
    }
    void TearDown() override
    {
        model::Company().CLOSE();
        FileOpenCount(model::Company()) = 0;
        SETPATH(previous);
    }
    void addRegister(const char* code, bool withDirectory = true)
    {
        KeyedFile& c = model::Company();
        c.OPEN(AccessMode::Shared);
        c.CLEAR();
        putText(c.record(), 0, 8, code);
        c.ADD();
        c.CLOSE();
        if (withDirectory) std::filesystem::create_directory(data.file(code));
    }
    // A register file with one record, its keys damaged when asked; made
    // under another owner password when one is given.
    void addFile(const char* code, const char* label, bool damaged, const char* owner = nullptr)
    {
        const model::FileEntry* e = model::findFile(label);
        const std::string name = data.file(code) + "/" + std::string(e->diskName);
        KeyedFile f(e->declaration(), name);
        if (owner) f.setOwner(owner);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        f.CLEAR();
        f.ADD();
        f.CLOSE();
        if (damaged) dropKeys(name);
    }
    // The line that ends a failing file's box: where it lies, and its register.
    std::string place(const char* code, const char* label) const
    {
        return "|File: " + data.file(code) + "/" + std::string(model::findFile(label)->diskName) + " (register " +
               code + ")";
    }
    bool keysSound(const char* code, const char* label)
    {
        const model::FileEntry* e = model::findFile(label);
        KeyedFile f(e->declaration(), data.file(code) + "/" + std::string(e->diskName));
        f.OPEN(AccessMode::Shared);
        return ERRORCODE() == 0;
    }
    // Runs the pass until it waits, pressing on through the timer ticks.
    void run()
    {
        start([] { RebuildKeys(); });
        ASSERT_TRUE(user.hasWindow("Processing Records"));
        EXPECT_EQ(user.window("Processing Records").read("?Text"), "Building Keys");
        EXPECT_EQ(user.window("Processing Records").read("?Percent"), "0% Completed");
        user.fireTimers();
    }
    std::string flag() { return GETINI("setup", "BuildRequired", "?", data.path() + "\\GarDix.ini"); }

    // The pass as the program runs it: a file that the owner passwords do
    // not open would end the program anywhere else.
    void runAsTheProgram()
    {
        refuseOwnerPasswordsAtEveryOpen();
        struct Uninstall {
            ~Uninstall()
            {
                platform::setOwnerRefusal(nullptr);
                platform::setEveryPageFailsText("");
            }
        } uninstall;
        run();
    }
    // The one register file that does not open is told in a box of its
    // own; the pass goes on (R2's keys are rebuilt), says it did not
    // complete, and clears the request.
    void expectToldAndThePassGoesOn(const std::string& told)
    {
        ASSERT_TRUE(boxWaiting());
        EXPECT_EQ(box().text, told);
        user.answer(Button::OK);
        ASSERT_TRUE(boxWaiting());
        EXPECT_EQ(box().text, KeyRebuildFailedText);
        EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
        EXPECT_TRUE(keysSound("R2", "Group")) << "the other registers are processed";
        EXPECT_EQ(flag(), "0");
    }
    void allPagesFailWhileAnotherCopyOpens(bool damagedSalt);
    static void damageSalt(const std::string& file)
    {
        std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
        io.write("sixteen bytes!!!", 16);
    }
};

TEST_F(KeyRebuildTest, DamagedKeysAreRebuiltSoundOnesLeftAndTheProgramEnds)
{
    addRegister("R1");
    addRegister("R2");
    addFile("R1", "Group", /*damaged=*/true);
    addFile("R1", "AssetMaster", /*damaged=*/false);
    addFile("R2", "TaxOverides", /*damaged=*/true);
    run();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().caption, "File Manager");
    EXPECT_EQ(box().text, "Rebuild of Key Files was succesful !|Please Restart Tarvel");
    EXPECT_FALSE(user.hasWindow("Processing Records"));
    EXPECT_EQ(answerEnds(Button::OK), 0);
    EXPECT_TRUE(keysSound("R1", "Group"));
    EXPECT_TRUE(keysSound("R2", "TaxOverides"));
    EXPECT_EQ(flag(), "0");
}

TEST_F(KeyRebuildTest, AMissingRegisterDirectoryIsReportedAndSkipped)
{
    addRegister("GONE", /*withDirectory=*/false);
    addRegister("R1");
    addFile("R1", "Group", /*damaged=*/true);
    run();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, "Cannot set path to " + data.path() + "/GONE") << "as it lies on disk";
    user.answer(Button::OK);
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, KeyRebuildFailedText) << "the closing message says not everything was rebuilt";
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_TRUE(keysSound("R1", "Group")) << "the other registers are processed";
    EXPECT_EQ(flag(), "0");
}

TEST_F(KeyRebuildTest, AFileInUseElsewhereIsReportedAsNotRebuilt)
{
    addRegister("R1");
    addFile("R1", "Group", /*damaged=*/false);
    KeyedFile holder(model::groupDeclaration(), data.file("R1") + "/GROUP.DAT");
    holder.OPEN(AccessMode::Shared);
    run();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, "Could not Open Group :32 " + errorText(32) + place("R1", "Group"));
    user.answer(Button::OK);
    EXPECT_EQ(box().text, KeyRebuildFailedText);
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
}

TEST_F(KeyRebuildTest, AFileOfOtherOwnerPasswordsIsReportedAndThePassGoesOn)
{
    addRegister("R1");
    addRegister("R2");
    addFile("R1", "AssetMaster", /*damaged=*/false, "Another#One");
    addFile("R2", "Group", /*damaged=*/true);
    runAsTheProgram();
    expectToldAndThePassGoesOn("Could not Open AssetMaster :47 " + everyPageFailsHereText() +
                               place("R1", "AssetMaster"));
}

// A file that fails every page under the right password while another
// register's copy opens under it: its salt overwritten, or made under the
// owner passwords the site had before (a site whose files lie under two).
// Either way it is told as damage (36), and the text names both causes and
// both ways out.
void KeyRebuildTest::allPagesFailWhileAnotherCopyOpens(bool damagedSalt)
{
    addRegister("R1");
    addRegister("R2");
    addFile("R1", "AssetMaster", /*damaged=*/false, damagedSalt ? nullptr : "Earlier#One");
    addFile("R2", "AssetMaster", /*damaged=*/false);
    addFile("R2", "Group", /*damaged=*/true);
    if (damagedSalt) damageSalt(data.file("R1") + "/ASS_MAST.DAT");
    runAsTheProgram();
    const std::string told = "Could not Open AssetMaster :36 " + everyPageFailsHereText();
    EXPECT_NE(told.find("made under others (use the site's Tarvel.ini [owners])"), std::string::npos) << told;
    EXPECT_NE(told.find("damaged (restore a backup)"), std::string::npos) << told;
    expectToldAndThePassGoesOn(told + place("R1", "AssetMaster"));
}

TEST_F(KeyRebuildTest, AFileWithADamagedSaltNamesBothCausesAndThePassGoesOn)
{
    allPagesFailWhileAnotherCopyOpens(/*damagedSalt=*/true);
}

TEST_F(KeyRebuildTest, AFileOfTheSitesEarlierOwnerPasswordsNamesBothCausesAndThePassGoesOn)
{
    allPagesFailWhileAnotherCopyOpens(/*damagedSalt=*/false);
}

// The program ending inside the pass (the register list cannot be opened:
// the open routine's "Disk Error") still clears the request.
TEST_F(KeyRebuildTest, AHaltInsideThePassClearsTheRequest)
{
    setUpgradeFileFunction([](KeyedFile&) {});
    struct Restore {
        ~Restore() { setUpgradeFileFunction(nullptr); }
    } restore;
    std::ofstream(data.file("COMPANY.DAT"), std::ios::trunc) << std::string(8192, 'x');
    start([] { RebuildKeys(); });
    std::vector<std::string> told;
    int status = -1;
    while (boxWaiting() && status < 0) {
        told.push_back(box().caption + ": " + box().text);
        status = answerEnds(Button::OK);
    }
    EXPECT_EQ(status, FatalExitStatus) << ::testing::PrintToString(told);
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), "Halt: Disk Error");
    EXPECT_EQ(flag(), "0");
}

TEST_F(KeyRebuildTest, ARegisterCodeThatIsNoCodeBuildsNoPath)
{
    addRegister("..", /*withDirectory=*/false);
    run();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, "Cannot set path to " + data.path() + "/..");
    user.answer(Button::OK);
    EXPECT_EQ(box().text, KeyRebuildFailedText);
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_EQ(PATH(), data.path()) << "the data directory is current again";
}

TEST_F(KeyRebuildTest, WithoutRegistersOnlyTheGlobalFilesAreRebuilt)
{
    dropKeys(data.file("TAX.DAT"));
    run();
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, "Rebuild of Key Files was succesful !|Please Restart Tarvel");
    EXPECT_EQ(answerEnds(Button::OK), 0);
    model::Tax().OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0);
    model::Tax().CLOSE();
    EXPECT_EQ(flag(), "0");
}

TEST_F(KeyRebuildTest, CancelEndsThePassAndSaysItWasNotCompleted)
{
    addRegister("R1");
    start([] { RebuildKeys(); });
    user.window("Processing Records").press("?Cancel");
    ASSERT_TRUE(boxWaiting());
    EXPECT_EQ(box().text, KeyRebuildFailedText);
    EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
    EXPECT_EQ(flag(), "0");
}

}  // namespace
