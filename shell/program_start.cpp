#include "shell/program_start.h"
#include "admin/file_manager.h"

#include "data/crash_marker.h"
#include "data/owner_passwords_refused.h"
#include "data/program_halt.h"
#include "data/registers_on_disk.h"
#include "model/file_table.h"
#include "model/owner_passwords.h"
#include "model/company.h"
#include "model/globals.h"
#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "register/code_renumbering.h"
#include "reports/report_options.h"
#include "reports/suggestion_report.h"
#include "reports/technical_info_report.h"
#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/security_files.h"
#include "security/texts.h"
#include "security/users.h"
#include "shell/main_frame.h"
#include "ui/help_tips.h"
#include "ui/small_windows.h"
#include "ui/suggestion_windows.h"
#include "ui/tip_window.h"
#include "ui/window_styler.h"
#include "platform/windows/threads.h"
#include "platform/windows/display.h"
#include "upgrade/data_file_registrations.h"
#include "upgrade/network_update.h"
#include "upgrade/upgrade.h"

#include <cstdlib>
#include <map>
#include <memory>
#include <filesystem>

namespace shell {

using namespace platform;

namespace {

std::function<void()>& mainProcedure()
{
    static std::function<void()> main;
    return main;
}

// A re-sort flag: the text as a number, cut to a byte.
std::uint8_t flagOf(const std::string& text)
{
    return static_cast<std::uint8_t>(textToNumber(text).toInteger());
}

// The stub file through which a driver is registered; it is never opened.
KeyedFile& driverStub(const char* driver)
{
    static std::map<std::string, std::unique_ptr<KeyedFile>> stubs;
    auto& stub = stubs[driver];
    if (!stub) {
        FileDeclaration d("Stub", "STB");
        d.driver(driver);
        FieldInfo x;
        x.name = "STB:X";
        x.type = FieldType::Byte;
        x.size = 1;
        d.fields({x});
        stub = std::make_unique<KeyedFile>(std::move(d));
    }
    return *stub;
}

// The station's settings file is there but cannot be read (`why`).
std::string stationSettingsUnreadableText(const std::string& why)
{
    return "This station's settings file " + programText(iniFilePath(TarvelIni)) + " cannot be read: " + why +
           ".||Without it the station would not know its data directory, its owner passwords or its site, and "
           "would start as a new one. Make it a file this user may read, or move it away to set this station "
           "up anew, then start the program again.";
}

// Why the data directory could not be made current (the error SETPATH
// left), naming the directory: "Path Not Found: /srv/tarvel does not exist".
std::string dataDirectoryError(const std::string& directory)
{
    std::error_code ec;
    const auto status = std::filesystem::status(resolvePath(directory), ec);
    const char* what = !std::filesystem::exists(status)         ? " does not exist"
                       : !std::filesystem::is_directory(status) ? " is not a directory"
                                                                : "";
    return CLIP(ERROR()) + ": " + pathOnDisk(directory) + what;
}

}  // namespace

std::string defaultDataDirectory()
{
    namespace fs = std::filesystem;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        return (fs::path(xdg) / "tarvel").string();
    const char* home = std::getenv("HOME");
    return (fs::path(home && *home ? home : "/tmp") / ".local" / "share" / "tarvel").string();
}

void ReadIniSettings()
{
    // 1. The data directory. The default is the program's own, made here on
    // the first start; a directory named in Tarvel.ini is never made, so a
    // mistyped setting is reported instead of starting an empty register list.
    const std::string configured = CLIP(GETINI("tarvel", "datadir", "", "Tarvel.ini"));
    if (configured.empty()) {
        model::GLO_DataDir = defaultDataDirectory();
        std::error_code ec;
        std::filesystem::create_directories(model::GLO_DataDir, ec);
    } else {
        model::GLO_DataDir = configured;
    }
    SETPATH(model::GLO_DataDir);
    const bool dataDirectoryCurrent = ERRORCODE() == 0;
    if (!dataDirectoryCurrent)
        STOP("Warning : Error in Tarvel.Ini (In windows directory). Item Datadir is invalid. Error is " +
             dataDirectoryError(model::GLO_DataDir));

    model::GLO_SortGrp = flagOf(GETINI("tarvel", "SortGrp", "0", "Tarvel.ini"));
    model::GLO_SortDep = flagOf(GETINI("tarvel", "SortDep", "0", "Tarvel.ini"));
    model::GLO_SortCc = flagOf(GETINI("tarvel", "SortCc", "0", "Tarvel.ini"));

    // The structure history lives in the data directory; after Ignore there
    // is none, and the directory the program started in never stands in.
    if (dataDirectoryCurrent) upgrade::ds_SetUPGPath("", true);
}

void ProgramStart()
{
    // A settings file that is there but cannot be read would read as a new
    // station's (every key missing): another data directory, the shipped
    // owner passwords, no site remembered. The station stops before it
    // makes anything anywhere. A missing file is the first start.
    if (const std::string why = iniUnreadable(TarvelIni); !why.empty())
        data::HaltProgram(stationSettingsUnreadableText(why));
    // Whichever file the station meets first under owner passwords it does
    // not hold (the structure history, the security store, a register's
    // file), that is the one thing it is told, and nothing is written.
    data::refuseOwnerPasswordsAtEveryOpen();
    // However the program ends after a login (a refusal, a fatal box), the
    // running user's entry goes with it: it describes a process that is gone.
    static const data::AtProgramEnd sessionWithdrawn(security::withdrawSession);
    model::takeOwnerPasswords();
    // Settings the program cannot work with are refused before any file opens.
    if (const std::string problem = model::ownerPasswordProblem(); !problem.empty()) data::HaltProgram(problem);
    ReadIniSettings();

    // The local program copy follows the network one: when an update was
    // started, this copy ends and the update program starts it again.
    if (upgrade::ds_UpgradeLocalMachine("tarvel", "Win.ini") > 0) data::EndProgram(0);

    // A data directory that could not be made current (its stop box
    // answered Ignore) leaves the station without one: the structure
    // history, the repair of a file and the security store all live there,
    // so none of them is made or touched anywhere else (not in the
    // directory the program was started in). The login then tells what is
    // missing and the program ends.
    std::error_code noDirectory;
    const bool dataDirectoryThere = std::filesystem::is_directory(resolvePath(model::GLO_DataDir), noDirectory);

    upgrade::ds_SetOption("BadFile", "1");
    upgrade::ds_AddDriver(driverStub("Qln"), "Qln");
    upgrade::ds_AddDriver(driverStub("Tps"), "Tps");
    if (dataDirectoryThere)
        upgrade::registerDataFiles([](std::string_view label) -> KeyedFile& { return model::findFile(label)->file(); });

    // A copy that died while opening a file left its name for the repair.
    if (dataDirectoryThere) data::collectCrashMarkers();

    const Decimal styleNumber = textToNumber(GETINI("PREFERENCES", "Style", "", "STYLESET.INI"));
    model::GLO_StyleFile = styleNumber == Decimal(1) ? "stylepas.ini" : styleNumber == Decimal(2) ? "styletur.ini" : "styledef.ini";
    // The styling, before the first window: the chosen style file, the
    // screen's colours, then the security windows style themselves with it.
    ui::startStyling(model::GLO_StyleFile, Runtime::current() ? Runtime::current()->display().colorDepth() : 24);
    security::ds_GarDixVestique([](Window& w, int type) { ui::windowStyler().ApplyStyle(w, type); });
    security::setWindowHelp({&ui::tipWindow, &ui::tipEvent});
    ui::TipSetEditMode(0);
    ui::TipSetMenuText("&What's This?");
    ui::TipStartUp(1);
    ui::installTipWindow();
    model::GLO_VersionText = "Version 1.38";
    model::GLO_AppName = "TARVEL";
    ui::setDebugInfoPrinter(reports::PrintDetailedTarvelInfo);
    // The option windows re-number pending codes through the register's run.
    reports::setCodeRenumbering([](int table) { reg::ResortCodes(static_cast<reg::CodeTable>(table)); });
    ui::setSuggestionPrinter(reports::RepSuggest);

    // The last run died opening a file: offer to repair it first.
    if (dataDirectoryThere && !data::readCrashMarker().empty()) admin::RunTimeFileManager();

    // The security library: its store (kept with the data, never in the
    // program directory), and its windows' font. The first Supervisor, and
    // with him a new store, is made only on a new site: nobody may log in
    // and no register exists. A new site has no register: none on disk
    // anywhere below the data directory, and none in the list (which lies
    // on the share, where anyone may empty it). What was found is named in
    // the refusal. The gate is set before the store is looked at, so that a
    // start refused for what it finds leaves no new store behind.
    security::setFirstUserGate([]() -> std::string {
        if (std::string found = data::registerFileBelow(model::GLO_DataDir); !found.empty()) return found;
        KeyedFile& company = model::Company();
        company.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
        if (ERRORCODE() == err::FileNotFound) return {};
        if (ERRORCODE() != 0) return company.NAME();
        const bool empty = company.RECORDS() == 0;
        company.CLOSE();
        return empty ? std::string() : company.NAME();
    });
    if (dataDirectoryThere) {
        security::ds_SetPath("EXEDIR", "", "", 0, 1, 1);
        security::ds_CreSec();
    }
    security::ds_SetDefaultFont("Ms Sans Serif", 0, 8, 0, 0, 0, 400, 0);

    if (mainProcedure())
        mainProcedure()();
    else
        Main();
}

void setMainProcedure(std::function<void()> main) { mainProcedure() = std::move(main); }

}  // namespace shell
