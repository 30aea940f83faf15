// The register password change: case-free compares, the hash that replaces
// the clear password, and what a wrong old password does.
#include "tests/ui/frame_fixture.h"

#include "data/register_password.h"
#include "model/register_settings.h"
#include "ui/password_change.h"

using namespace platform;
using namespace ui_test;

namespace {

// Every test finds the screen by this title; after OK, the window being gone is how a test sees
// that a change was accepted.
constexpr const char* Title = "Security - Change Password";

// Each helper does its file work inside onThread and holds the Password file open with a FileUse
// for just that call.
struct PasswordChange : FrameFixture {
    // One reading of the password record; exists stays false when no record could be read, and
    // clear and hash then stay empty.
    struct Stored {
        std::string clear, hash;
        bool exists = false;
    };

    // A record as the conversion from the clear-text structure leaves it.
    void storeClear(const std::string& password)
    {
        onThread([&] {
            data::FileUse use(model::Password());
            // CLEAR comes first so P_HASH stays blank and the record holds only the clear text, as
            // a converted file would.
            model::Password().CLEAR();
            model::PAS().P_WORD() = password;
            model::Password().ADD();
            EXPECT_EQ(ERRORCODE(), 0);
        });
    }

    Stored stored()
    {
        Stored s;
        onThread([&] {
            data::FileUse use(model::Password());
            model::Password().SET();
            // SET then NEXT reads the first record; these tests expect at most one to exist.
            model::Password().NEXT();
            if (ERRORCODE() != 0) return;
            s.exists = true;
            // CLIP drops the fixed-width field's trailing blanks, so an emptied field compares
            // equal to "".
            s.clear = CLIP(std::string(model::PAS().P_WORD()));
            s.hash = CLIP(std::string(model::PAS().P_HASH()));
        });
        return s;
    }

    bool matches(const std::string& typed)
    {
        bool ok = false;
        onThread([&] {
            data::FileUse use(model::Password());
            // The stored password is read again on every call, so each check sees what the screen
            // last wrote.
            ASSERT_TRUE(data::ReadRegisterPassword());
            ok = data::registerPasswordMatches(typed);
        });
        return ok;
    }

    void open()
    {
        // The screen runs on the runtime, and user.run() drives it until it waits for input.
        runtime.START([] { ui::AccessControl(); });
        user.run();
        ASSERT_TRUE(user.hasWindow(Title));
    }

    void change(const std::string& oldPassword, const std::string& newPassword)
    {
        user.window(Title).type("?OldPassword", oldPassword);
        user.window(Title).type("?NewPassword", newPassword);
        user.window(Title).press("?OkButton");
    }
};

TEST_F(PasswordChange, OldClearPasswordIsHashedAndReplaced)
{
    storeClear("Secret");
    open();
    Stored s = stored();
    // Merely opening the screen converts the old record, before anything is typed.
    EXPECT_EQ(s.clear, "") << "opening hashed the clear password and blanked it";
    EXPECT_FALSE(s.hash.empty());
    EXPECT_EQ(s.hash.find("Secret"), std::string::npos);

    change("sECRET", "Door7");
    EXPECT_FALSE(user.hasWindow(Title)) << "the old password in another case is accepted";
    s = stored();
    EXPECT_EQ(s.clear, "");
    // rfind with position 0 can only match at the start, so this checks that the hash begins with
    // the argon2id prefix.
    EXPECT_EQ(s.hash.rfind("$argon2id$", 0), 0u) << s.hash;
    EXPECT_TRUE(matches("door7"));
    EXPECT_TRUE(matches("DOOR7   ")) << "trailing blanks are ignored";
    EXPECT_FALSE(matches("door8"));
    EXPECT_FALSE(matches("Secret"));
}

TEST_F(PasswordChange, WrongOldPasswordThenCancelChangesNothing)
{
    storeClear("Secret");
    open();
    const std::string hash = stored().hash;
    // A wrong old password raises a message; OK returns to the form with focus on the old password
    // field, and Cancel closes it with the stored hash unchanged.
    change("Wrong", "Other");
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "SECURITY");
    EXPECT_EQ(user.message().text,
              "Incorrect password entered!|Press Cancel to return to the main menu|or Ok to re-enter the password.");
    user.answer(Button::OK);
    ASSERT_TRUE(user.hasWindow(Title)) << "OK: another try";
    EXPECT_EQ(user.window(Title).window().FOCUS(), user.window(Title).feq("?OldPassword"));
    change("Wrong", "Other");
    user.answer(Button::Cancel);
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_EQ(stored().hash, hash);
    EXPECT_TRUE(matches("secret"));
}

TEST_F(PasswordChange, EmptyPasswordsAndTwoChanges)
{
    // With no record, the old password counts as empty, so "" is accepted and the change writes
    // the first record.
    open();   // no record yet: the password is empty
    change("", "");
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_TRUE(stored().exists);
    EXPECT_TRUE(matches(""));
    EXPECT_TRUE(matches("   "));
    EXPECT_FALSE(matches("x"));

    open();
    change("", "First");
    open();
    change("FIRST", "Second");
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_TRUE(matches("second"));
    EXPECT_FALSE(matches("first"));
}

TEST_F(PasswordChange, PasswordsAreTakenAndComparedWhole)
{
    open();
    change("", "abcdefgh-longer-than-eight");
    EXPECT_FALSE(user.hasWindow(Title));
    EXPECT_TRUE(matches("abcdefgh-longer-than-eight"));
    EXPECT_FALSE(matches("abcdefgh")) << "not cut to the entry's width";

    open();
    // This differs from the stored 26-character password only after the eighth character, so a
    // compare of just the entry's visible width would wrongly accept it.
    change("abcdefgh-longer-than-eighX", "Other");   // the same first 8 and more
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "SECURITY");
    user.answer(Button::Cancel);
    EXPECT_TRUE(matches("abcdefgh-longer-than-eight"));
}

}  // namespace
