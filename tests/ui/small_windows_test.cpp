// The small windows: notices, about, support, debug information and the
// preferences.
#include "tests/ui/frame_fixture.h"

#include "model/control.h"
#include "platform/system/ini.h"
#include "platform/values/dates.h"
#include "ui/preferences.h"
#include "ui/small_windows.h"

#include <fstream>

using namespace platform;
using namespace ui_test;

namespace {

struct SmallWindows : FrameFixture {
    testsupport::ScratchDir windir{"tarvel-ui-windir"};
    testsupport::WindowsDirectory useWindir{windir.path()};

    void run(void (*procedure)())
    {
        model::GLO_Response = 0;
        runtime.START(procedure);
        user.run();
    }
};

TEST_F(SmallWindows, EachClosesWithItsButton)
{
    struct Case { void (*procedure)(); const char* title; const char* button; };
    const Case cases[] = {
        {ui::BackupReminder, "", "?Accept"},
        {ui::BackupInfo, "Important Backup Notice", "?Close"},
        {ui::RestoreInfo, "Important Restore Notice", "?Close"},
        {ui::Help_AboutScreen, "", "?Ok"},
        {ui::Help_DebugInfo, "Tarvel Debug Info", "?OK"},
        {ui::ScreenResWarning, "Hint", "?OK"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        run(c.procedure);
        ASSERT_TRUE(user.hasWindow(c.title));
        user.window(c.title).press(c.button);
        EXPECT_FALSE(user.hasWindow(c.title));
        EXPECT_EQ(model::GLO_Response, 2);
    }
    run(ui::Help_Support);
    ASSERT_TRUE(user.hasWindow("Support"));
    EXPECT_EQ(user.window("Support").read("?Link2"), "(none set)") << "no online help address set";
    user.window("Support").press("?FromInternet");
    ASSERT_TRUE(user.messageWaiting()) << "and the button says so";
    EXPECT_NE(user.message().text.find("key OnlineHelp"), std::string::npos) << user.message().text;
    user.answer(Button::OK);
    user.window("Support").close();
    PUTINI("tarvel", "OnlineHelp", "https://assets.test/faq.htm", "Tarvel.ini");
    run(ui::Help_Support);
    EXPECT_EQ(user.window("Support").read("?Link2"), "https://assets.test/faq.htm");
    user.window("Support").close();
}

TEST_F(SmallWindows, DebugInformationShowsSixValuesWithPasswordsMasked)
{
    PUTINI("tarvel", "datadir", "smb://bob:s3cret@server/tarvel", "Tarvel.ini");
    PUTINI("tarvel", "SortGrp", "1", "Tarvel.ini");
    PUTINI("tarvel", "password", "never-shown", "Tarvel.ini");
    model::GLO_VersionText = "Version 1.38";
    const std::string text = ui::debugInformation();
    EXPECT_EQ(text,
              "Version = Version 1.38\r\nData Path = smb://bob:****@server/tarvel\r\nApplication Path = \r\n"
              "Resort Groups = 1\r\nResort Departments = 0\r\nResort Cost Centers = 0");
    EXPECT_EQ(text.find("s3cret"), std::string::npos);
    EXPECT_EQ(text.find("never-shown"), std::string::npos);

    run(ui::Help_DebugInfo);
    EXPECT_FALSE(user.window("Tarvel Debug Info").enabled("?Print")) << "no report installed yet";
    user.window("Tarvel Debug Info").press("?OK");

    const std::pair<const char*, const char*> paths[] = {
        {"/srv/tarvel", "/srv/tarvel"},
        {"//server/share/tarvel", "//server/share/tarvel"},
        {"smb://anna:pw@host/x", "smb://anna:****@host/x"},
        {"https://u:p@q@host", "https://u:****@q@host"},
    };
    for (auto [in, out] : paths) EXPECT_EQ(ui::maskPasswordInPath(in), out) << in;
}

struct PreferencesWindow : SmallWindows {
    void storeControl(const char* editCcDep, const char* widePrn)
    {
        onThread([&] {
            data::FileUse use(model::Control());
            model::Control().CLEAR();
            model::CNT().YEAR_END() = DATE(6, 30, 2024);
            model::CNT().EDIT_CCDEP() = editCcDep;
            model::CNT().WIDE_PRN() = widePrn;
            model::Control().ADD();
            EXPECT_EQ(ERRORCODE(), 0);
        });
    }
    model::ControlRecord stored()
    {
        model::ControlRecord out;
        onThread([&] {
            data::FileUse use(model::Control());
            model::Control().SET();
            model::Control().NEXT();
            EXPECT_EQ(ERRORCODE(), 0);
            out = model::CNT();
        });
        return out;
    }
    DriverWindow prefs() { return user.window("Setup Preferences..."); }
};

TEST_F(PreferencesWindow, FreshMachineAndBlankSetting)
{
    storeControl("", "");
    run(ui::Preferences);
    ASSERT_TRUE(user.hasWindow("Setup Preferences..."));
    EXPECT_EQ(prefs().window().CHOICE(prefs().feq("?Style")), 0) << "no style chosen without STYLESET.INI";
    EXPECT_EQ(prefs().window().CHOICE(prefs().feq("?EditCcDep")), 2) << "a blank setting shows No";
    prefs().press("?OkButton");
    EXPECT_FALSE(user.hasWindow("Setup Preferences..."));
    EXPECT_EQ(GETINI("PREFERENCES", "Style", "", "STYLESET.INI"), "0");
    const model::ControlRecord cnt = stored();
    EXPECT_EQ(std::string(cnt.EDIT_CCDEP()), "N");
    EXPECT_EQ(std::string(cnt.WIDE_PRN()), "Y") << "confirming without changes still sets the wide-print flag";
}

TEST_F(PreferencesWindow, OkKeepsWhatOthersWroteMeanwhile)
{
    storeControl("N", "N");
    PUTINI("PREFERENCES", "Style", "2", "STYLESET.INI");
    run(ui::Preferences);
    EXPECT_EQ(prefs().window().CHOICE(prefs().feq("?Style")), 2);
    otherStation(model::Control(), [](KeyedFile& other) {
        other.SET();
        other.NEXT();
        ASSERT_EQ(ERRORCODE(), 0);
        model::ControlRecord::View(other.buffer().record, other.buffer().memos).YEAR_END() = DATE(12, 31, 2024);
        other.PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    });
    prefs().pickRadio("?EditYes");
    prefs().pickRadio("?Style1");
    prefs().press("?OkButton");
    const model::ControlRecord cnt = stored();
    EXPECT_EQ(std::int32_t(cnt.YEAR_END()), DATE(12, 31, 2024)) << "the other station's year end stays";
    EXPECT_EQ(std::string(cnt.EDIT_CCDEP()), "Y");
    EXPECT_EQ(GETINI("PREFERENCES", "Style", "", "STYLESET.INI"), "1");
}

TEST_F(PreferencesWindow, CancelWritesNothing)
{
    storeControl("N", "N");
    run(ui::Preferences);
    prefs().pickRadio("?EditYes");
    prefs().press("?CancelButton");
    EXPECT_EQ(std::string(stored().EDIT_CCDEP()), "N");
    EXPECT_EQ(std::string(stored().WIDE_PRN()), "N");
    EXPECT_EQ(GETINI("PREFERENCES", "Style", "", "STYLESET.INI"), "");
}

}  // namespace
