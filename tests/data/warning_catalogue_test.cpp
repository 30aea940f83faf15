// The warning catalogue: texts built from the caller's texts and the error,
// the run-time variants, and the error part from saved and current errors.
#include "data/saved_file_error.h"
#include "data/warning_catalogue.h"

#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"

#include <gtest/gtest.h>

using namespace data;

// Each row gives a catalogue number, the two caller texts and a reported error, and checks the
// built title and text. The rows show how the texts choose the variant: "Down"/"Up" choose end or
// beginning of file; "Put"/"Delete" choose PUT or DELETE. For 15, error 89 or none gives the
// changed text, RemovedByAnotherStation gives the removed text, and error 35 gives the generic
// text with the caller text as the probable cause.
TEST(WarningCatalogue, BuildsTitleTextAndButtons)
{
    // A reported error carries a code and the error part used inside the text.
    const ReportedError e36{36, "Invalid Data File (36)"};
    // The first row passes a path with trailing spaces, and the expected text has the path without
    // them.
    struct Row {
        int number;
        const char* t1;
        const char* t2;
        ReportedError error;
        const char* title;
        const char* text;
    } rows[] = {
        {1, "X:\\REG\\ASS_MAST.DAT   ", "", e36, "Invalid File",
         "Error: (Invalid Data File (36)) accessing X:\\REG\\ASS_MAST.DAT.  Press OK to end this application."},
        {2, "ASS_MAST.DAT", "", {}, "Invalid Key", "ASS_MAST.DAT key file is invalid.  Do you want to rebuild the key?"},
        {15, "Missing", "", {89, "x"}, "Update Operation Error", "This record was changed by another station."},
        {15, "Missing", "", {0, ""}, "Update Operation Error", "This record was changed by another station."},
        {15, RemovedByAnotherStation, "", {89, "x"}, "Update Operation Error",
         "This record was removed by another station."},
        {15, RemovedByAnotherStation, "", {0, ""}, "Update Operation Error",
         "This record was removed by another station."},
        {15, "Missing parent", "", {35, "Record Not Found (35)"}, "Update Operation Error",
         "An error (Record Not Found (35)) was experienced when attempting to update a record from the file.  "
         "Probable Cause: Missing parent."},
        {22, "GROUP.DAT", "", {}, "File Creation Not Allowed",
         "The File GROUP.DATwas not found, and creation of the file is not allowed.  Press OK to end this "
         "application."},
        {24, "ASS:ASSETNO", "", {}, "Duplicate Key Error",
         "Adding this record creates a duplicate entry for the key:ASS:ASSETNO"},
        {29, "Down", "", {}, "End of File Error",
         "The end of the viewed file was encountered.  Do you want to start again from the beginning?"},
        {29, "Up", "", {}, "Beginning of File Error",
         "The beginning of the viewed file was encountered.  Do you want to start again from the end of the file?"},
        {31, "Put", "Assets", {5, "Access Denied (5)"}, "Process PUT Error",
         "An error was experienced when making changes to the Assets file.  Error: Access Denied (5)"},
        {31, "Delete", "Assets", {5, "Access Denied (5)"}, "Process DELETE Error",
         "An error was experienced when deleting a record from the Assets file.  Error: Access Denied (5)"},
        {34, "Update", "Group", {32, "File Is Already Locked (32)"}, "Transaction Framing Error",
         "Error: (File Is Already Locked (32)) attempting to frame the update transaction on Group.  Update "
         "transaction cancelled."},
        {7, "", "", {35, "Record Not Found (35)"}, "",
         "Unable to read keyed record.  Error: Record Not Found (35).  Insert Aborted"},
    };
    // The warning numbers are not in order; each row is built on its own, with no state carried
    // between rows.
    for (const Row& r : rows) {
        const auto m = buildWarning(r.number, r.t1, r.t2, r.error);
        // buildWarning gives an empty result for unknown numbers. The assert ends the test before
        // that result would be dereferenced.
        ASSERT_TRUE(m) << r.number;
        EXPECT_EQ(m->title, r.title) << r.number;
        EXPECT_EQ(m->text, r.text) << r.number;
    }
}

// A wait for a backup's hold that its user gave up is never told as the
// file's failure: a save or a removal says what happened and that it may be
// made again (the title and buttons stay the warning's own); any other
// warning names the given-up wait as its error.
TEST(WarningCatalogue, AWaitForABackupGivenUpIsSaidAsSuch)
{
    // The third field marks the error as a wait that the user gave up.
    const ReportedError givenUp{32, "File Is Already Locked (32)", true};
    const std::string held = "A backup held the files, and the wait for it was cancelled: ";
    // Numbers 14, 15, 16, 31 (Put) and 34 (Update) save a record. All of these except 16 expect
    // this text.
    const std::string notSaved = held + "this record was not saved.  You may save it again.";
    // Number 17, and 31 or 34 given "Delete", remove a record and expect this text.
    const std::string notDeleted = held + "this record was not deleted.  You may delete it again.";
    struct Row {
        int number;
        const char* t1;
        const char* t2;
        std::string title, text;
    } rows[] = {
        {14, "", "", "Record Insert Error", notSaved},
        {15, "Cost Centres", "", "Update Operation Error", notSaved},
        {31, "Put", "Assets", "Process PUT Error", notSaved},
        {34, "Update", "Group", "Transaction Framing Error", notSaved},
        {17, "Group", "", "Delete Operation Error", notDeleted},
        {31, "Delete", "Assets", "Process DELETE Error", notDeleted},
        {34, "Delete", "Group", "Transaction Framing Error", notDeleted},
        {35, "Company", "", "Record Retrieval Error",
         "Error: (the wait for a backup was cancelled) attempting to access a record from the Company file.  "
         "Returning to previous window."},
        {16, "", "", "Record Update Error",
         "An error was experienced changing this record.  Do you want to try to save again?"},
    };
    for (const Row& r : rows) {
        // Failures are labelled with the number and first text, because one number (31, 34)
        // appears with several texts.
        SCOPED_TRACE(std::to_string(r.number) + " " + r.t1);
        const auto m = buildWarning(r.number, r.t1, r.t2, givenUp);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->title, r.title);
        EXPECT_EQ(m->text, r.text);
        // The buttons must match those of the same warning built with an empty error, so the
        // given-up flag changes only the text.
        EXPECT_EQ(m->buttons, buildWarning(r.number, r.t1, r.t2, {})->buttons);
        // The same failure not given up is the file's, as before.
        const auto plain = buildWarning(r.number, r.t1, r.t2, {32, "File Is Already Locked (32)"});
        // The same code 32 without the given-up flag must say nothing about a backup.
        EXPECT_EQ(plain->text.find("backup"), std::string::npos) << plain->text;
    }
}

// Each row checks the icon, the buttons (OR-ed button flags), the default button, when the warning
// ends the program, and the text of the halt box.
TEST(WarningCatalogue, IconsButtonsAndEndings)
{
    struct Row {
        int number;
        WarningIcon icon;
        int buttons;
        int defaultButton;
        WarningEnds ends;
        const char* halt;
    } rows[] = {
        {1, WarningIcon::Exclamation, Button::OK, Button::OK, WarningEnds::Always, "Invalid File!"},
        {2, WarningIcon::Question, Button::Yes | Button::No, Button::Yes, WarningEnds::OnNo, "Invalid Key!"},
        {3, WarningIcon::Exclamation, Button::OK, Button::OK, WarningEnds::Always, "Error Rebuilding Key!"},
        {16, WarningIcon::Exclamation, Button::Yes | Button::No | Button::Cancel, Button::Cancel, WarningEnds::Never,
         ""},
        {22, WarningIcon::Exclamation, Button::OK, Button::OK, WarningEnds::Always, "File Creation Error!"},
        {25, WarningIcon::Exclamation, Button::Retry | Button::Cancel, Button::Cancel, WarningEnds::Never, ""},
        {32, WarningIcon::Question, Button::OK | Button::Cancel, Button::Cancel, WarningEnds::Never, ""},
        {33, WarningIcon::Question, Button::Yes | Button::No | Button::Cancel, Button::No, WarningEnds::Never, ""},
    };
    for (const Row& r : rows) {
        const auto m = buildWarning(r.number, "", "", {});
        ASSERT_TRUE(m);
        EXPECT_EQ(m->icon, r.icon) << r.number;
        EXPECT_EQ(m->buttons, r.buttons) << r.number;
        EXPECT_EQ(m->defaultButton, r.defaultButton) << r.number;
        EXPECT_EQ(m->ends, r.ends) << r.number;
        EXPECT_EQ(m->haltText, r.halt) << r.number;
    }
    // Both 0 and 39 lie outside the catalogue and give an empty result.
    EXPECT_FALSE(buildWarning(0, "", "", {}));
    EXPECT_FALSE(buildWarning(39, "", "", {}));
}

TEST(SavedFileError, SavedErrorWinsOverCurrentAndIsCleared)
{
    // The rollback hook counts its calls and leaves FileNotFound as the current error, as a real
    // rollback may.
    int rollbacks = 0;
    setSaveFileErrorRollback([&] {
        ++rollbacks;
        platform::setError(platform::err::FileNotFound);   // a rollback sets its own error
    });
    platform::setError(platform::err::RecordChanged);
    // SaveFileError saves the current error (89) and then runs the rollback once.
    SaveFileError();
    EXPECT_EQ(rollbacks, 1);
    // The saved 89 is reported although the current error is now FileNotFound.
    ReportedError r = takeReportedError();
    EXPECT_EQ(r.code, 89);
    EXPECT_EQ(r.part, "Record Changed By Another Station (89)");
    // Cleared: the next one reports the current error.
    r = takeReportedError();
    // With nothing saved, the current error is reported; code 2 here is the one the rollback set.
    EXPECT_EQ(r.code, 2);

    // A driver error reports the driver's text and code, not 90.
    platform::setFileError(13, "database is locked");
    SaveFileError();
    r = takeReportedError();
    // A driver error is reported under code 90. The part carries the driver's own text and number,
    // for example "database is locked (13)".
    EXPECT_EQ(r.code, 90);
    EXPECT_EQ(r.part, "database is locked (13)");
    // The hook is cleared so that later tests do not run this lambda, which refers to a local that
    // no longer exists.
    setSaveFileErrorRollback(nullptr);
}

// Whether the failure was a given-up wait is kept with the saved error
// through the rollback, and read from the current error when none is saved.
TEST(SavedFileError, KeepsAWaitGivenUpThroughTheRollback)
{
    // The rollback clears the error, so after the save only the saved copy still holds code 32.
    setSaveFileErrorRollback([] { platform::clearError(); });
    for (const bool given : {true, false}) {
        SCOPED_TRACE(given ? "given up" : "ran out");
        platform::clearError();
        // The mark is made before setError, so the error that follows counts as given up.
        if (given) platform::noteWaitGivenUp();
        platform::setError(platform::err::FileLocked);
        SaveFileError();
        EXPECT_EQ(platform::ERRORCODE(), 0) << "rolled back";
        ReportedError r = takeReportedError();
        EXPECT_EQ(r.code, 32);
        EXPECT_EQ(r.givenUp, given);
        // The mark and the error are set again because nothing is saved now, and takeReportedError
        // reads the flag from the current error.
        if (given) platform::noteWaitGivenUp();
        platform::setError(platform::err::FileLocked);
        EXPECT_EQ(takeReportedError().givenUp, given) << "the current error";
    }
    // The error and the hook are reset so later tests start clean.
    platform::clearError();
    setSaveFileErrorRollback(nullptr);
}

TEST(SavedFileError, BelongsToTheThreadThatSavedIt)
{
    platform::setError(platform::err::RecordChanged);
    platform::setCurrentLogicalThread(3);
    // The error is saved on logical thread 3.
    SaveFileError();
    platform::setCurrentLogicalThread(1);
    platform::setError(platform::err::RecordNotFound);
    // Thread 1 has nothing saved, so it gets its current error, 35.
    EXPECT_EQ(takeReportedError().code, 35);
    platform::setCurrentLogicalThread(3);
    // Thread 3 still finds its saved 89, untouched by thread 1's take.
    EXPECT_EQ(takeReportedError().code, 89);
    // The test restores thread 1 as the current logical thread.
    platform::setCurrentLogicalThread(1);
}
