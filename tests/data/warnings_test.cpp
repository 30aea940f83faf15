// ShowWarning as the user meets it: the box's title, text, icon, buttons and
// default, the answer returned, the fatal warnings ending the program with
// the "Halt" box and a failure status (in a host, giving up the request),
// and the saved error reported once.
#include "data_test_support.h"

#include "data/saved_file_error.h"
#include "data/warnings.h"

#include "platform/values/errors.h"

#include <gtest/gtest.h>

using namespace data;
using namespace shelltest;
namespace Button = platform::Button;
using platform::Icon;

namespace {

struct WarningsTest : ::testing::Test, HeadlessUser {};

TEST_F(WarningsTest, EachBoxShowsItsWarningAndReturnsTheButtonPressed)
{
    struct Row {
        int number;
        const char* t1;
        const char* t2;
        int error;          // the current error when the warning is shown
        const char* title;
        const char* text;
        Icon icon;
        std::vector<int> buttons;
        int defaultButton;
        int press;
    } rows[] = {
        {13, "AssetMaster", "", 32, "Referential Integrity Delete Error",
         "This record is referenced from the file AssetMaster.  This record cannot be deleted while these references "
         "exist.",
         Icon::Exclamation, {Button::OK}, Button::OK, Button::OK},
        {15, "Record Changed by Another Station", "", 89, "Update Operation Error",
         "This record was changed by another station.", Icon::Exclamation, {Button::OK}, Button::OK, Button::OK},
        {16, "", "", 32, "Record Update Error",
         "An error was experienced changing this record.  Do you want to try to save again?", Icon::Exclamation,
         {Button::Yes, Button::No, Button::Cancel}, Button::Cancel, Button::No},
        {23, "", "", 32, "Update Cancelled", "Are you sure you want to cancel?", Icon::Question, {Button::Yes, Button::No},
         Button::No, Button::Yes},
        {25, "", "", 32, "Auto Increment Error",
         "Attempts to automatically number this record have failed.  Error: File Is Already Locked (32).",
         Icon::Exclamation,
         {Button::Retry, Button::Cancel}, Button::Cancel, Button::Retry},
        {27, "Assets", "", 32, "Cancel Request", "Are you certain you want to stop loading Assets?", Icon::Question,
         {Button::OK, Button::Cancel}, Button::Cancel, Button::Cancel},
        {34, "Delete", "Group", 32, "Transaction Framing Error",
         "Error: (File Is Already Locked (32)) attempting to frame the delete transaction on Group.  Delete "
         "transaction cancelled.",
         Icon::Exclamation, {Button::OK}, Button::OK, Button::OK},
        {2, "GROUP.DAT", "", 32, "Invalid Key", "GROUP.DAT key file is invalid.  Do you want to rebuild the key?",
         Icon::Question, {Button::Yes, Button::No}, Button::Yes, Button::Yes},
    };
    for (const Row& r : rows) {
        int got = -1;
        start([&] {
            platform::setError(r.error);
            got = ShowWarning(r.number, r.t1, r.t2);
        });
        ASSERT_TRUE(boxWaiting()) << r.number;
        EXPECT_EQ(box().caption, r.title) << r.number;
        EXPECT_EQ(box().text, r.text) << r.number;
        EXPECT_EQ(box().icon, r.icon) << r.number;
        EXPECT_EQ(box().buttonValues(), r.buttons) << r.number;
        EXPECT_EQ(box().defaultButton, r.defaultButton) << r.number;
        user.answer(r.press);
        EXPECT_EQ(got, r.press) << r.number;
        EXPECT_FALSE(boxWaiting()) << r.number;
    }
}

// Each fatal warning, in the program and in a host that loaded the security
// code (where the program's end only ends the host's call): its last
// sentence and the title of the box after it say which of the two ends.
TEST_F(WarningsTest, FatalWarningsEndTheProgramWithTheHaltBoxAndAFailureStatus)
{
    struct Row {
        int number;
        int press;          // the answer to the warning itself
        const char* halt;   // the halt box's text
    } rows[] = {
        {1, Button::OK, "Invalid File!"},
        {2, Button::No, "Invalid Key!"},
        {3, Button::OK, "Error Rebuilding Key!"},
        {4, Button::OK, "File Creation Error!"},
        {5, Button::OK, "File Creation Error!"},
        {22, Button::OK, "File Creation Error!"},
    };
    struct Ending {
        ProgramEnd ends;
        const char* sentence;    // the last sentence of a warning that ends (2 asks instead)
        const char* haltTitle;
    } endings[] = {
        {ProgramEnd::EndsTheProcess, "Press OK to end this application.", "Halt"},
        {ProgramEnd::EndsTheCall, "Press OK to give up this request.", RequestGivenUpTitle},
    };
    for (const Ending& e : endings) {
        setProgramEndHandler([](int status) { throw ProgramEnded(status); }, e.ends);
        for (const Row& r : rows) {
            SCOPED_TRACE(std::to_string(r.number) + ", " + e.haltTitle);
            bool returned = false;
            start([&] {
                ShowWarning(r.number, "X:\\REG\\GROUP.DAT", "");
                returned = true;
            });
            ASSERT_TRUE(boxWaiting());
            const std::string text = box().text;
            if (r.number != 2) {
                EXPECT_TRUE(text.ends_with(std::string(".  ") + e.sentence)) << text;
            }
            user.answer(r.press);
            ASSERT_TRUE(boxWaiting());
            EXPECT_EQ(box().caption, e.haltTitle);
            EXPECT_EQ(box().text, r.halt);
            EXPECT_EQ(box().buttonValues(), std::vector<int>{Button::OK});
            EXPECT_EQ(answerEnds(Button::OK), FatalExitStatus);
            EXPECT_FALSE(returned);
        }
    }
}

TEST_F(WarningsTest, NumbersOutsideTheCatalogueShowNothing)
{
    for (int n : {0, 39, -1}) {
        int got = -1;
        start([&] { got = ShowWarningNoText(n); });
        EXPECT_FALSE(boxWaiting()) << n;
        EXPECT_EQ(got, 0) << n;
    }
}

TEST_F(WarningsTest, ASavedErrorIsReportedByTheNextWarningOnly)
{
    std::string first, second;
    start([&] {
        platform::setError(platform::err::RecordChanged);
        SaveFileError();                       // rolls back: no transaction here, nothing happens
        platform::setError(platform::err::RecordNotFound);
        ShowWarningWithText(15, "Record Changed by Another Station");
        ShowWarningWithText(15, "Record Changed by Another Station");
    });
    first = box().text;
    user.answer(Button::OK);
    second = box().text;
    user.answer(Button::OK);
    EXPECT_EQ(first, "This record was changed by another station.");
    EXPECT_EQ(second,
              "An error (Record Not Found (35)) was experienced when attempting to update a record from the file.  "
              "Probable Cause: Record Changed by Another Station.");
}

TEST(WarningsHalt, TheRealEndExitsWithAFailureStatus)
{
    EXPECT_EXIT(
        {
            platform::HeadlessDisplay display;
            platform::Runtime runtime(display);
            platform::Driver user(runtime, display);
            runtime.START([] { ShowWarningWithText(30, "GROUP.DAT"); HaltProgram("Disk Error"); });
            user.run();
            user.answer(Button::OK);   // the warning
            user.answer(Button::OK);   // the Halt box: the process ends here
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(FatalExitStatus), "");
}

}  // namespace
