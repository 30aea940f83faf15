// The small static windows (see small_windows.h).
#include "ui/small_windows.h"

#include "model/globals.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/system/run.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/frame_events.h"
#include "ui/about_links.h"

#include <memory>
#include <regex>
#include <vector>

namespace ui {

using namespace platform;

namespace {

constexpr const char* Makers = "The TARVEL developers";

std::function<void()>& debugPrinter()
{
    static std::function<void()> print;
    return print;
}

// Lines of fixed text, one STRING each, from y on.
std::vector<ControlSpec> lines(const std::vector<std::string>& texts, int x, int y, int width)
{
    std::vector<ControlSpec> out;
    for (const std::string& t : texts) {
        out.push_back(STRING(t).at(x, y, width, 10));
        y += 10;
    }
    return out;
}

// The pattern every one of these windows follows: styling and tips, the
// first control selected, a rejected entry redisplayed, and `onEvent` for
// the window's own buttons (true: the window closes).
void runStatic(WindowSpec windowSpec, const std::string& procedure, const std::function<bool(Window&)>& onEvent,
               const std::function<void(Window&)>& onOpen = {})
{
    Window w(std::move(windowSpec));
    const Dressing dressing{procedure, WindowType::Other, {}};
    w.OPEN();
    dressWindow(w, dressing);
    if (onOpen) onOpen(w);
    w.SELECT(1);
    while (w.ACCEPT()) {
        if (frameEvent(w, dressing) || redisplayRejected(w)) continue;
        if (onEvent(w)) w.POST(Event::CloseWindow);
    }
    undressWindow(w, dressing);
    w.CLOSE();
    model::GLO_Response = 2;
}

bool pressed(Window& w, const char* name) { return w.EVENT() == Event::Accepted && w.FIELD() == w.FEQ(name); }

void notice(const std::string& title, const std::string& procedure, const std::vector<std::string>& text)
{
    std::vector<ControlSpec> c = lines(text, 8, 8, 344);
    const int height = 8 + static_cast<int>(text.size()) * 10 + 30;
    c.push_back(BUTTON("&Close").at(154, height - 22, 52, 14).name("?Close").isDefault());
    runStatic(WINDOW(title).at(0, 0, 360, height).center().controls(std::move(c)), procedure,
              [](Window& w) { return pressed(w, "?Close"); });
}

}  // namespace

void BackupReminder()
{
    std::vector<ControlSpec> c = lines({"Have you run a Backup using Tarvel's", "Backup and Restore Module today ?", "",
                                        std::string(Makers) + " cannot be held responsible for loss of data as a result of",
                                        "negligence by the user."},
                                       60, 10, 230);
    c.insert(c.begin(), IMAGE("TRV.BMP").at(8, 10, 44, 44).name("?Image1"));
    c.push_back(BUTTON("I &Accept these conditions").at(90, 70, 120, 14).name("?Accept").isDefault());
    runStatic(WINDOW("").at(0, 0, 300, 92).center().controls(std::move(c)), "BackupReminder",
              [](Window& w) { return pressed(w, "?Accept"); });
}

void BackupInfo()
{
    notice("Important Backup Notice", "BackupInfo",
           {"To Backup your Tarvel Data you must use Tarvel's Backup and Restore Module.", "",
            "1. In Tarvel choose Tools, Backup, type the backup directory and press Ok.",
            "2. The directory must exist already, and must not lie inside the data directory.",
            "3. Other stations close their asset registers first: the backup names each user",
            "    and station that still has one open, and makes no backup until they have.",
            "4. The whole data directory, with every register directory inside it, goes into one",
            "    archive named tarvel-backup- with the date and time, which is then read back.",
            "5. Only then is today recorded as the last backup: the year end needs one from today.",
            "6. Without Tarvel, scripts/backup.sh BACKUP-DIRECTORY does the same.",
            "7. Choose a backup directory on another disk than the data directory.",
            "8. Keep the archives somewhere safe, away from the computer."});
}

void RestoreInfo()
{
    notice("Important Restore Notice", "RestoreInfo",
           {"To Restore your Tarvel Data you must use Tarvel's Backup and Restore Module.", "",
            "1. A restore is not made from Tarvel: close Tarvel on every station first.",
            "2. Find the archive to restore: tarvel-backup- with its date and time.",
            "3. Run scripts/backup.sh --restore ARCHIVE",
            "    (a DATA-DIRECTORY after the archive restores into that directory instead).",
            "4. It puts back the whole data directory, with every register directory inside it.",
            "5. The data directory it replaces is kept beside it, its name ending in",
            "    .before-restore- and the time, so that the restore can be undone by hand.",
            "6. An archive that cannot be read, or holds links or names leading out of it, is",
            "    refused, and the data directory is left as it was.",
            "7. When it cannot create a directory, create that directory by hand, make sure",
            "    that you may write to it, then restore again.",
            "8. Help, Debug Info shows the data directory as the Data Path.",
            "9. Start Tarvel on one station and open each register to check it.",
            "10. Start Tarvel again on the other stations."});
}

void Help_AboutScreen()
{
    std::string version = model::GLO_VersionText;
    std::vector<ControlSpec> c{
        IMAGE("toolbar3.bmp").at(8, 8, 60, 20).name("?Image1"),
        IMAGE("TRV.BMP").at(8, 34, 44, 44).name("?Image2"),
        STRING("@s50").at(60, 34, 180, 10).name("?GLO:VersionText").use(USE(version)),
    };
    for (ControlSpec& s : lines({"TARVEL, the fixed-asset register,", std::string("by ") + Makers + "."}, 60, 48, 180))
        c.push_back(std::move(s));
    c.push_back(STRING("Web:").at(60, 68, 34, 10));
    c.push_back(STRING(shownAddress(WebSite)).at(96, 68, 144, 10).name("?WebAddress"));
    c.push_back(STRING("E-mail:").at(60, 78, 34, 10));
    c.push_back(STRING(shownAddress(SupportEmail)).at(96, 78, 144, 10).name("?MailAddress"));
    c.push_back(BUTTON("Ok").at(110, 96, 44, 14).name("?Ok").isDefault());
    auto links = std::make_shared<std::unique_ptr<AboutLinkControl>>();
    runStatic(
        WINDOW("").at(0, 0, 250, 116).center().controls(std::move(c)), "Help_AboutScreen",
        [links](Window& w) {
            if (w.EVENT() == Event::OpenWindow) (*links)->Refresh(0);
            (*links)->TakeEvent();
            return pressed(w, "?Ok");
        },
        [links](Window& w) {
            *links = std::make_unique<AboutLinkControl>(w, "?WebAddress", "?MailAddress");
            (*links)->linkUp("?Image2");
        });
}

void Help_Support()
{
    std::vector<ControlSpec> c{IMAGE("trv.bmp").at(8, 8, 44, 44).name("?Image1")};
    for (ControlSpec& s :
         lines({"Answers to Frequently Asked Questions are in a document that you can open",
                "from this computer or from the internet.",
                "",
                "E-mail support: " + shownAddress(SupportEmail) + ".  The manual and the mailing list",
                "are reached from the web site:"},
               60, 8, 310))
        c.push_back(std::move(s));
    c.push_back(STRING(shownAddress(WebSite)).at(60, 62, 200, 10).name("?Link1"));
    c.push_back(STRING(shownAddress(OnlineHelp)).at(60, 74, 200, 10).name("?Link2"));
    c.push_back(BUTTON("From my computer").icon("Display.ico").at(60, 92, 90, 16).name("?FromComputer"));
    c.push_back(BUTTON("From the Internet").icon("Globe.ico").at(160, 92, 90, 16).name("?FromInternet"));
    auto links = std::make_shared<std::unique_ptr<LinkControl>>();
    runStatic(
        WINDOW("Support").at(0, 0, 380, 116).center().controls(std::move(c)), "Help_Support",
        [links](Window& w) {
            if (pressed(w, "?FromComputer")) openFile(programDirectory() + "faq.htm");
            else if (pressed(w, "?FromInternet")) openAddressSetting(OnlineHelp);
            (*links)->TakeEvent();
            return false;
        },
        [links](Window& w) {
            // The web site and the document: links that open what they show.
            *links = std::make_unique<LinkControl>(w);
            (*links)->Init(0);
            linkAddressLabels(**links, w, {"?Link1", "?Link2"});
            (*links)->Refresh(0);
        });
}

std::string maskPasswordInPath(const std::string& path)
{
    static const std::regex userAndPassword("([^/:@\\s\\\\]+):([^@/\\\\]+)@");
    return std::regex_replace(path, userAndPassword, "$1:****@");
}

InstallationInfo installationInfo()
{
    const std::string ini = "Tarvel.ini";
    InstallationInfo info;
    info.version = model::GLO_VersionText;
    // Without a setting the program uses its own default directory: show
    // that one, so that a user can find the data to back up.
    std::string dataPath = GETINI("tarvel", "datadir", "", ini);
    if (CLIP(dataPath).empty()) dataPath = model::GLO_DataDir;
    info.dataPath = maskPasswordInPath(dataPath);
    info.applicationPath = maskPasswordInPath(GETINI("tarvel", "localpath", "", ini));
    info.resortGroups = GETINI("tarvel", "SortGrp", "0", ini);
    info.resortDepartments = GETINI("tarvel", "SortDep", "0", ini);
    info.resortCostCentres = GETINI("tarvel", "SortCc", "0", ini);
    return info;
}

std::string debugInformation()
{
    const InstallationInfo info = installationInfo();
    const std::string crlf = "\r\n";
    return "Version = " + info.version + crlf + "Data Path = " + info.dataPath + crlf +
           "Application Path = " + info.applicationPath + crlf + "Resort Groups = " + info.resortGroups + crlf +
           "Resort Departments = " + info.resortDepartments + crlf + "Resort Cost Centers = " + info.resortCostCentres;
}

void setDebugInfoPrinter(std::function<void()> print) { debugPrinter() = std::move(print); }

void Help_DebugInfo()
{
    std::string text = debugInformation();
    WindowSpec windowSpec = WINDOW("Tarvel Debug Info").at(0, 0, 240, 120).center().controls({
        IMAGE("Trv.bmp").at(8, 8, 44, 44).name("?Image1"),
        TEXT().at(60, 8, 172, 80).name("?DebugText").readOnly().use(USE(text)),
        BUTTON("OK").at(124, 96, 44, 14).name("?OK").isDefault(),
        BUTTON("Print").at(176, 96, 44, 14).name("?Print").tip("Print detailed report for your installation"),
    });
    if (!debugPrinter()) windowSpec.d.controls.back().disable();
    runStatic(std::move(windowSpec), "Help_DebugInfo", [](Window& w) {
        if (pressed(w, "?Print") && debugPrinter()) debugPrinter()();
        return pressed(w, "?OK");
    });
}

void ScreenResWarning()
{
    std::vector<ControlSpec> c =
        lines({"Tarvel has determined that your monitor is currently running at a resolution",
               "which is lower than 800 by 600.  Adjust your resolution to 800 by 600 or higher,",
               "in order to run Tarvel at optimum screen resolution.",
               "Open the display settings of your desktop and choose a larger",
               "screen resolution there."},
              8, 8, 300);
    c.push_back(BUTTON("OK").at(134, 66, 44, 14).name("?OK").isDefault());
    runStatic(WINDOW("Hint").at(0, 0, 312, 86).center().controls(std::move(c)), "ScreenResWarning",
              [](Window& w) { return pressed(w, "?OK"); });
}

}  // namespace ui
