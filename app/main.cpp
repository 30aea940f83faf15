// tarvel: the fixed-asset register program.
//
// Starts the Qt display back end and the logical-thread scheduler, runs the
// application frame on thread 1 and ends when that thread ends.
#include "platform/system/command.h"
#include "platform/qt/page_print_request.h"
#include "platform/qt/page_view_widget.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

// TEMPORARY: the windows menu below, until the Main frame takes over.
#include "data/data_file_open.h"
#include "data/register_names.h"
#include "model/globals.h"
#include "platform/values/dates.h"
#include "ui/calendar.h"
#include "ui/cost_centre_windows.h"
#include "ui/new_asset_code.h"
#include "ui/password_change.h"
#include "ui/preferences.h"
#include "ui/small_windows.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// TEMPORARY until the Main frame exists: a menu that opens the windows
// built so far on a register of their own in the data directory. The Main
// frame replaces this whole block and the menu.
namespace trial {

void pointAtTrialRegister()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = xdg && *xdg ? std::filesystem::path(xdg) / "tarvel"
                                                   : std::filesystem::path(home ? home : ".") / ".local/share/tarvel";
    const std::filesystem::path reg = base / "TRIAL";
    std::error_code ignored;
    std::filesystem::create_directories(reg, ignored);
    model::GLO_DataDir = base.string();
    model::GLO_RegisterPath = reg.string();
    data::SetRegisterFileNames();
    // Its files are made at today's structures: nothing to convert.
    data::setUpgradeFileFunction([](platform::KeyedFile&) {});
}

void CostCentres()
{
    model::GLO_Request = 0;
    ui::BrowseCostCentres();
}

void Calendar() { ui::SelectDate(platform::TODAY()); }

struct Entry {
    const char* text;
    void (*procedure)();
};
const Entry entries[] = {
    {"&Cost Centres", CostCentres},         {"C&alendar", Calendar},
    {"&New Asset Code", ui::NewAssCode},    {"Access C&ontrol", ui::AccessControl},
    {"&Preferences", ui::Preferences},      {"&Backup", ui::BackupInfo},
    {"&Restore", ui::RestoreInfo},          {"Backup Re&minder", ui::BackupReminder},
    {"A&bout Tarvel", ui::Help_AboutScreen}, {"&Support", ui::Help_Support},
    {"&Debug Info", ui::Help_DebugInfo},    {"Screen &Hint", ui::ScreenResWarning},
};

platform::ControlSpec menu()
{
    using namespace platform;
    std::vector<ControlSpec> items;
    for (const Entry& e : entries) items.push_back(ITEM(e.text).name(std::string("?Trial:") + e.text));
    return MENUBAR({MENU("&Windows", std::move(items))});
}

// Starts the window of a trial menu item on a thread of its own.
void start(platform::Window& frame, int field)
{
    for (const Entry& e : entries)
        if (field == frame.FEQ(std::string("?Trial:") + e.text)) platform::START(e.procedure);
}

}  // namespace trial

// The application frame; its menus and the register arrive with the shell.
void Main()
{
    trial::pointAtTrialRegister();
    platform::Window frame(platform::APPLICATION("TARVEL").at(0, 0, 500, 340).icon("TARVEL.ICO").controls({trial::menu()}));
    frame.OPEN();
    while (frame.ACCEPT()) {
        if (frame.EVENT() == platform::Event::Accepted) trial::start(frame, frame.FIELD());
    }
}

}  // namespace

int main(int argc, char** argv)
{
    platform::setCommandLine(argc, argv);
    QApplication app(argc, argv);
    platform::qt::QtDisplay display;
    platform::qt::registerPageView(display);
    platform::qt::QtPagePrinter printer(display);
    platform::Runtime runtime(display);
    display.onFinished = [] { QApplication::quit(); };
    runtime.START(Main);
    return app.exec();
}
