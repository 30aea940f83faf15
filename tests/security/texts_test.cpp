// The language file: messages and texts written back when missing, the
// language code's sections, and the library's settings.
#include "tests/security/security_fixture.h"

#include "security/texts.h"

#include "platform/system/ini.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

#include <fstream>

namespace security_test {
namespace {

using namespace security;

// Tests read back the language file that the fixture's Windows directory holds, to see what the
// library wrote into it.
struct Texts : SecurityFixture {
    std::string languageFile() const { return windir + "/Gardix.Irf"; }

    // Shows a message and gives back what the box said.
    MessageRequest shown(const std::string& key)
    {
        // The message is shown on a logical thread. user.run drives it until the box waits. The
        // box is copied before OK is answered, because the answer lets that thread go on and end.
        runtime.START([key] { ds_GarDixMessage(key); });
        user.run();
        EXPECT_TRUE(user.messageWaiting());
        MessageRequest box = user.message();
        user.answer(Button::OK);
        return box;
    }
};

TEST_F(Texts, FirstMessageCreatesTheLanguageFile)
{
    const MessageRequest box = shown("AccessRestricted");
    EXPECT_EQ(box.text, "Your access to this part of the program has been restricted.");
    EXPECT_EQ(box.caption, "Security");
    EXPECT_EQ(box.buttons, Button::OK);
    // The first message writes back both its text and the text of its caption, each under its own
    // key in [Messages].
    EXPECT_EQ(GETINI("Messages", "AccessRestricted", "?", languageFile()), box.text);
    EXPECT_EQ(GETINI("Messages", "Security", "?", languageFile()), "Security");
}

TEST_F(Texts, KeysIgnoreCaseUnknownKeysAreTheirOwnTextEmptyEntriesAreRefilled)
{
    EXPECT_EQ(shown("accessrestricted").text, "Your access to this part of the program has been restricted.");
    // An unknown key has no built-in text, so its key is shown as the text.
    EXPECT_EQ(shown("Some New Notice").text, "Some New Notice");
    // An entry set to an empty string counts as missing, so the built-in text is shown again.
    PUTINI("Messages", "InvalidLogin", "", languageFile());
    EXPECT_EQ(shown("InvalidLogin").text, "Invalid Login");
    // A filled entry wins over the built-in text, and an upper-case key still finds it.
    PUTINI("Messages", "InvalidLogin", "Anmeldung ungueltig", languageFile());
    EXPECT_EQ(shown("INVALIDLOGIN").text, "Anmeldung ungueltig");
    // The '|' characters come back as they are stored in the text.
    EXPECT_EQ(shown("CantDeleteLast").text,
              "You cannot delete the last supervisor before |deleting all the other users, or setting their "
              "|access to 'No Access'.");
}

TEST_F(Texts, LanguageCodeNamesTheSections)
{
    {
        // sLanguage=FR in [Intl] makes the code prefix the section names. Messages are then looked
        // up in FRMessages.
        std::ofstream f(windir + "/French.Irf");
        f << "[Intl]\nsLanguage=FR\n[FRMessages]\nCantBeBlank=Mot de passe vide\n";
    }
    ds_SetLanguage("French.Irf");
    EXPECT_EQ(languageCode(), "FR");
    EXPECT_EQ(shown("CantBeBlank").text, "Mot de passe vide");
    // A text missing from the file comes back unchanged. It is written under the code plus the
    // procedure name, keyed by the control.
    EXPECT_EQ(ds_TranslateText("ds_operatorform", "Update Users", "FormWindow"), "Update Users");
    EXPECT_EQ(GETINI("FRds_operatorform", "FormWindow", "?", windir + "/French.Irf"), "Update Users");
    // Only a plain name in the Windows directory can become the language file.
    ds_SetLanguage("../elsewhere/Evil.Irf");
    EXPECT_EQ(security::languageFile(), windir + "/French.Irf");
}

TEST_F(Texts, SettingsOfTheLibrary)
{
    // An empty logo name is kept as "hide".
    ds_SetLogo("", 0);
    EXPECT_EQ(logoName(), "hide");
    ds_SetLogo("Company.ico", -1);
    EXPECT_EQ(logoName(), "Company.ico");
    EXPECT_EQ(logoOption(), -1);
    // The name is lower-cased and cut to 20 characters: "A Very Long Database Name Indeed" becomes
    // "a very long database".
    ds_SetDatabase("A Very Long Database Name Indeed");
    EXPECT_EQ(databaseName(), "a very long database");
    EXPECT_EQ(ds_GardixVersion(), 25);
    // The second call's empty typeface and weight of 0 leave the first call's "Ms Sans Serif" and
    // 400 in place. Only the size becomes 12.
    ds_SetDefaultFont("Ms Sans Serif", 0, 8, 0, 0, 0, 400, 0);
    ds_SetDefaultFont("", 1, 12, 0, 0, 1, 0, 1);
    EXPECT_EQ(defaultFont().typeface, "Ms Sans Serif");
    EXPECT_EQ(defaultFont().size, 12);
    EXPECT_EQ(defaultFont().style, 400);
}

TEST_F(Texts, SecurityDirectoryIsTheSettingNotTheProgramDirectory)
{
    resetSecurityState();
    // The securitydir setting in Tarvel.ini is used in place of the path passed, and a trailing
    // '/' is added.
    PUTINI("tarvel", "securitydir", store + "/shared", "Tarvel.ini");
    ds_SetPath("EXEDIR", "", "", 0, 1, 1);
    EXPECT_EQ(securityDirectory(), store + "/shared/");
    ds_SetPath(scratch.path(), "", "", 0, 1, 1);   // later calls change nothing
    EXPECT_EQ(securityDirectory(), store + "/shared/");
    // Even after a reset, the setting still wins over the path "here". The language file stays in
    // the Windows directory.
    resetSecurityState();
    ds_SetPath("here", "", "", 0, 1, 1);
    EXPECT_EQ(securityDirectory(), store + "/shared/");
    EXPECT_EQ(security::languageFile(), windir + "/Gardix.Irf");
}

}  // namespace
}  // namespace security_test

namespace security_test {
namespace {

using namespace security;

struct BuildKeys : SecurityFixture {};

TEST_F(BuildKeys, RebuildsTheTablesThatOpenAndReportsTheOthers)
{
    addFirstSupervisor();
    resetSecurityState();
    ds_SetPath(store, "", "", 0, 1, 1);
    // Another station holds the users' table: it cannot be opened alone.
    KeyedFile other(ds_Operators().declaration(), ds_Operators().NAME());
    other.setOwner(GETINI("owners", "Security", "VELMORA", "Tarvel.ini"));
    other.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    runtime.START([] { ds_BuildKeys("", 1); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    // The report starts with a blank and names the table and error 32.
    EXPECT_EQ(user.message().text.rfind(" Error opening ds_Operators : 32 ", 0), 0u) << user.message().text;
    user.answer(Button::OK);
    user.expectNothingWaiting();   // the names and access tables were rebuilt without a word
    other.CLOSE();
    // The users' table was left as it was, so the first Supervisor is still counted as the area's
    // only user.
    app = ds_AppNumberFromName(Area);
    EXPECT_EQ(ds_CountUsers(Area), 1);
}

}  // namespace
}  // namespace security_test
