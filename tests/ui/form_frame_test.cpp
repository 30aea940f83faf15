// The form frame on the cost-centre form, called as a browse calls it.
#include "tests/ui/frame_fixture.h"

#include "data/backup_archive.h"
#include "data/referential_integrity.h"
#include "register/classification_tables.h"

using namespace platform;
using namespace ui_test;

namespace {

// The form is found by its window title: request 1 opens it titled Adding, request 2 titled
// Changing.
constexpr const char* Adding = "Adding a Cost Centre";
constexpr const char* Changing = "Changing a Cost Centre";

// Tests change this copy of the cost-centre declaration (beforeOk, onFieldAccepted, uniqueKeys)
// before call, and each test starts from a fresh copy.
struct Form : FrameFixture {
    ui::FormDeclaration declared = reg::costCentreForm();
    // Stays -1 until runForm returns; the tests then see 1 after a save or delete and 2 after a
    // cancel, a close or a refused delete.
    int response = -1;
    std::string buffer;   // the description in the buffer after the form

    // Calls the form with a request, the buffer primed as a browse primes it.
    void call(int request, const std::string& description = {})
    {
        // The lambda captures request and description by value because it runs on the runtime's
        // logical thread, which can still be inside the form after call has returned.
        runtime.START([this, request, description] {
            data::FileUse use(model::CostCentre());
            KeyedFile& f = model::CostCentre();
            // Both steps empty the buffer, so an add starts blank and a lookup key carries only
            // the description set below.
            f.clearCurrentRecord();
            f.CLEAR();
            // For any request but adding, the record is loaded by its description through
            // COS:CC_NAME, so the description must match a stored one; a failed GET fails the test
            // and names the description.
            if (request != 1) {
                model::COS().CC_DESC() = description;
                f.WATCH();
                f.GET(f.KEY("COS:CC_NAME"));
                EXPECT_EQ(ERRORCODE(), 0) << description;
            }
            // The form reads its mode from the global: these tests use 1 to add, 2 to change and 3
            // to delete.
            model::GLO_Request = request;
            ui::runForm(declared);
            response = model::GLO_Response;
            // Read after runForm, so the tests see what the form left in the record buffer; CLIP
            // drops the trailing padding.
            buffer = CLIP(std::string(model::COS().CC_DESC()));
        });
        // Returns once every thread waits: with the form open on screen, or, with a delete, on its
        // first message.
        user.run();
    }

    // Every stored record as (code, description) pairs in code order through COS:CC_NO. The loop
    // stops at the first nonzero ERRORCODE, so an empty file gives an empty vector.
    std::vector<std::pair<int, std::string>> stored()
    {
        std::vector<std::pair<int, std::string>> out;
        onThread([&] {
            data::FileUse use(model::CostCentre());
            KeyedFile& f = model::CostCentre();
            f.SET(f.KEY("COS:CC_NO"));
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT())
                out.emplace_back(int(model::COS().CC_CODE()), CLIP(std::string(model::COS().CC_DESC())));
        });
        return out;
    }
};

using Stored = std::vector<std::pair<int, std::string>>;

// Another station renames cost centre 1.
void renameElsewhere(Form& test, const char* description)
{
    // The other file object's buffer is cleared before the code is set, so the key holds only code
    // 1. The PUT leaves the record the form holds out of date.
    test.otherStation([description](KeyedFile& other) {
        auto cos = model::CostCentreRecord::View(other.buffer().record, other.buffer().memos);
        other.CLEAR();
        cos.CC_CODE() = 1;
        other.GET(other.KEY("COS:CC_NO"));
        cos.CC_DESC() = description;
        other.PUT();
    });
}

// An add writes a placeholder as soon as the form opens, numbered one above the highest stored
// code.
TEST_F(Form, AutoNumberTakesTheHighestCodePlusOne)
{
    call(1);
    ASSERT_TRUE(user.hasWindow(Adding));
    EXPECT_EQ(stored(), (Stored{{1, ""}})) << "the record exists from the moment the form opens";
    user.window(Adding).type("?COS:CC_DESC", "Bank");
    user.window(Adding).press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(buffer, "Bank") << "the buffer holds the saved record";
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}}));

    // With codes 1 and 7 stored, the next add takes 7 + 1 = 8, not the free 2.
    addCostCentres({{7, "Car"}});
    call(1);
    user.window(Adding).type("?COS:CC_DESC", "Desk");
    user.window(Adding).press("?OK");
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}, {7, "Car"}, {8, "Desk"}})) << "gaps below the highest code stay";
}

// Both ways of leaving an add give response 2 and delete the placeholder, so only the earlier
// record is left.
TEST_F(Form, CancelAndCloseBoxRemoveThePlaceholder)
{
    addCostCentres({{1, "Bank"}});
    call(1);
    user.window(Adding).type("?COS:CC_DESC", "Boat");
    user.window(Adding).press("?Cancel");
    EXPECT_EQ(response, 2);
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}}));

    call(1);
    user.window(Adding).close();
    EXPECT_EQ(response, 2);
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}}));
}

TEST_F(Form, ValidationStopsTheAcceptAllPass)
{
    // The form's own blank test is removed, and a blank description is refused in the field hook
    // instead. The test shows that a refusal during OK's pass over the fields stops the save and
    // leaves the focus where the hook put it.
    declared.beforeOk = nullptr;   // the frame's own pass, without the form's blank test
    declared.onFieldAccepted = [](ui::FormFrame& form, int field) {
        if (field == 0 && CLIP(std::string(model::COS().CC_DESC())).empty()) {
            MESSAGE("A description is needed.", "Cost Centre");
            // Control 0 is the description, which the check below finds with the focus.
            form.window().SELECT(form.control(0));
        }
    };
    call(1);
    user.window(Adding).press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "A description is needed.");
    user.answer(Button::OK);
    EXPECT_TRUE(user.hasWindow(Adding)) << "the pass stopped before saving";
    EXPECT_EQ(user.window(Adding).window().FOCUS(), user.window(Adding).feq("?COS:CC_DESC"));
    user.window(Adding).type("?COS:CC_DESC", "Bank");
    user.window(Adding).press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}}));
}

// "BANK" is refused against the stored "Bank" under COS:CC_NAME. After the message the form stays
// open, and the next save gets code 2.
TEST_F(Form, DuplicateKeyIsNamed)
{
    addCostCentres({{1, "Bank"}});
    call(1);
    user.window(Adding).type("?COS:CC_DESC", "BANK");
    user.window(Adding).press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Duplicate Key Error");
    EXPECT_EQ(user.message().text, "Adding this record creates a duplicate entry for the key:COS:CC_NAME");
    user.answer(Button::OK);
    ASSERT_TRUE(user.hasWindow(Adding)) << "the form stays";
    user.window(Adding).type("?COS:CC_DESC", "Boat");
    user.window(Adding).press("?OK");
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}, {2, "Boat"}}));
}

TEST_F(Form, DuplicateNoListedKeyExplainsShowsTheInsertError)
{
    addCostCentres({{1, "Bank"}});
    // With no unique keys listed, the frame cannot name the key, so the file's own insert error is
    // shown instead.
    declared.uniqueKeys.clear();
    call(1);
    user.window(Adding).type("?COS:CC_DESC", "Bank");
    user.window(Adding).press("?OK");
    ASSERT_TRUE(user.messageWaiting()) << "a failed save is never silent";
    EXPECT_EQ(user.message().caption, "Record Insert Error");
    EXPECT_NE(user.message().text.find("40"), std::string::npos) << user.message().text;
    user.answer(Button::OK);
    // Cancelling after the failed save deletes the placeholder, leaving only Bank.
    user.window(Adding).press("?Cancel");
    EXPECT_EQ(stored(), (Stored{{1, "Bank"}}));
}

TEST_F(Form, UnchangedOkWritesNothing)
{
    addCostCentres({{1, "Bank"}});
    call(2, "Bank");
    ASSERT_TRUE(user.hasWindow(Changing));
    // Another station changes the record: an unchanged OK does not write, so it meets no 89.
    renameElsewhere(*this, "Banco");
    // Pressed with nothing typed, so the other station's "Banco" stays as stored.
    user.window(Changing).press("?OK");
    EXPECT_FALSE(user.messageWaiting());
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(), (Stored{{1, "Banco"}}));
}

TEST_F(Form, ChangeByAnotherStationThenSecondOk)
{
    addCostCentres({{1, "Bank"}});
    call(2, "Bank");
    user.window(Changing).type("?COS:CC_DESC", "Bank Ltd");
    renameElsewhere(*this, "Banco");
    user.window(Changing).press("?OK");
    ASSERT_TRUE(user.messageWaiting());
    // Answering the conflict message's first button reloads the stored record into the form, so
    // the user's text has to be typed again.
    user.answer(user.message().buttonValues().front());
    ASSERT_TRUE(user.hasWindow(Changing)) << "the form stays with the stored record";
    EXPECT_EQ(CLIP(user.window(Changing).read("?COS:CC_DESC")), "Banco");
    user.window(Changing).type("?COS:CC_DESC", "Bank Ltd");
    // This second OK is made against the record as reloaded, so it saves with no further message.
    user.window(Changing).press("?OK");
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(), (Stored{{1, "Bank Ltd"}}));
}

// Another station deletes the record while the form holds it: the save is
// told as removed and writes nothing, the form keeps what was typed and
// refuses OK until it is cancelled.
TEST_F(Form, ARecordRemovedByAnotherStationIsNeverWritten)
{
    // Record 2 is there to show that the removal of record 1 touches nothing else.
    addCostCentres({{1, "Bank"}, {2, "Boat"}});
    call(2, "Bank");
    user.window(Changing).type("?COS:CC_DESC", "Bank Ltd");
    otherStation([](KeyedFile& other) {
        auto cos = model::CostCentreRecord::View(other.buffer().record, other.buffer().memos);
        other.CLEAR();
        cos.CC_CODE() = 1;
        other.GET(other.KEY("COS:CC_NO"));
        if (ERRORCODE() == 0) other.DELETE();
        EXPECT_EQ(ERRORCODE(), 0);
    });
    // OK is pressed twice, showing that each attempt is refused the same way and the refusal
    // doesn't close the form.
    for (int ok = 0; ok < 2; ++ok) {
        user.window(Changing).press("?OK");
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Update Operation Error");
        EXPECT_EQ(user.message().text, "This record was removed by another station.");
        user.answer(Button::OK);
        ASSERT_TRUE(user.hasWindow(Changing)) << "the form stays with what was typed";
        EXPECT_EQ(CLIP(user.window(Changing).read("?COS:CC_DESC")), "Bank Ltd");
        EXPECT_EQ(stored(), (Stored{{2, "Boat"}})) << "nothing written";
    }
    // Cancel is the only way out, and it still gives response 2 with nothing written.
    user.window(Changing).press("?Cancel");
    EXPECT_EQ(response, 2);
    EXPECT_EQ(stored(), (Stored{{2, "Boat"}}));
}

// A change saved while a backup holds the register's files: the wait is
// told over the form and the save goes through once the hold is let go;
// given up at the notice's Cancel, the save fails saying that a backup held
// the files and the record was not saved, and the form stays open with what
// was typed, to be saved again.
TEST_F(Form, AChangeSavedDuringABackupIsToldAndGivenUpKeepsTheFormAsTyped)
{
    addCostCentres({{1, "Bank"}});
    testsupport::ScratchDir backups("tarvel-form-backups");
    // The first pass waits for the backup and saves "Bank Ltd"; the second pass finds the record
    // under that description and gives up the wait.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "given up" : "waited for");
        call(2, cancel ? "Bank Ltd" : "Bank");
        ASSERT_TRUE(user.hasWindow(Changing));
        // Held in an optional so that reset ends the backup's hold on the files at a chosen
        // moment. The backup starts from the fixture's scratch directory, where the register's
        // files are.
        std::optional<data::BackupArchive> backup(std::in_place);
        ASSERT_TRUE(backup->start(dir.path(), backups.path())) << backup->problem();
        user.window(Changing).type("?COS:CC_DESC", cancel ? "Bank plc" : "Bank Ltd");
        user.window(Changing).press("?OK");
        ASSERT_TRUE(user.noticeWaiting()) << "the save waits for the backup";
        EXPECT_EQ(user.notice().title, "Waiting for a Backup");
        if (!cancel) {
            // Releasing the hold lets the waiting save go through once the notice is passed.
            backup.reset();
            user.runPastNotices();
            EXPECT_FALSE(user.messageWaiting());
            EXPECT_EQ(response, 1);
            EXPECT_EQ(stored(), (Stored{{1, "Bank Ltd"}}));
            continue;
        }
        // Giving up the wait raises two messages in turn: the cause first, then the retry
        // question, which is answered Cancel to keep the form.
        user.cancelNotice();
        ASSERT_TRUE(user.messageWaiting()) << "a failed save is never silent";
        EXPECT_EQ(user.message().caption, "Update Operation Error");
        EXPECT_EQ(user.message().text, "A backup held the files, and the wait for it was cancelled: this record was "
                                       "not saved.  You may save it again.");
        user.answer(Button::OK);
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Record Update Error");
        user.answer(Button::Cancel);
        ASSERT_TRUE(user.hasWindow(Changing)) << "the form stays";
        EXPECT_EQ(CLIP(user.window(Changing).read("?COS:CC_DESC")), "Bank plc") << "as typed";
        EXPECT_EQ(stored(), (Stored{{1, "Bank Ltd"}})) << "nothing saved";
        // Saved again once the backup let the files go: what was typed is
        // stored, not taken for another station's change.
        backup.reset();
        // After the hold is let go, the saved-again record is written, not met as a change made by
        // another station.
        user.window(Changing).press("?OK");
        EXPECT_FALSE(user.messageWaiting()) << user.message().caption << ": " << user.message().text;
        EXPECT_EQ(response, 1);
        EXPECT_EQ(stored(), (Stored{{1, "Bank plc"}}));
    }
}

TEST_F(Form, DeleteConfirmsAndRetries)
{
    // Asset A1 still uses cost centre 2, so deleting "Boat" meets the confirmation, then the
    // remove routine's warning, then the retry question.
    addCostCentres({{1, "Bank"}, {2, "Boat"}});
    // An asset still uses cost centre 2: the remove routine refuses.
    onThread([] {
        // The asset file sits in the fixture's scratch directory like the cost centres, because
        // SetUp points every listed file there.
        data::FileUse use(model::AssetMaster());
        model::AssetMaster().CLEAR();
        model::ASS().ASSETNO() = "A1";
        model::ASS().COSTCNTRNO() = 2;
        model::AssetMaster().ADD();
        EXPECT_EQ(ERRORCODE(), 0);
    });
    call(3, "Boat");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Confirm Delete");
    user.answer(Button::OK);
    ASSERT_TRUE(user.messageWaiting());
    user.answer(user.message().buttonValues().front());   // the remove routine's own warning
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().text, "An error was experienced deleting this record.  Do you want to try to save again?");
    // No gives response 2, and both records stay.
    user.answer(Button::No);
    EXPECT_EQ(response, 2);
    EXPECT_EQ(stored().size(), 2u);

    // Cost centre 1 has no asset, so a single confirmation deletes it and gives response 1.
    call(3, "Bank");
    user.answer(Button::OK);
    EXPECT_EQ(response, 1);
    EXPECT_EQ(stored(), (Stored{{2, "Boat"}}));
}

}  // namespace
