// tarvel: the fixed-asset register program.
//
// Starts the Qt display back end and the logical-thread scheduler, runs the
// application frame on thread 1 and ends when that thread ends.
#include "data/crash_marker.h"
#include "data/program_halt.h"
#include "model/owner_passwords.h"
#include "platform/system/command.h"
#include "platform/qt/page_print_request.h"
#include "platform/qt/page_view_widget.h"
#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <QApplication>

namespace {

// The application frame; its menus and the register arrive with the shell.
void Main()
{
    // Settings the program cannot work with are refused before any file opens.
    if (const std::string problem = model::ownerPasswordProblem(); !problem.empty()) data::HaltProgram(problem);
    // A copy that died while opening a file left its name for the repair.
    data::collectCrashMarkers();
    platform::Window frame(platform::APPLICATION("TARVEL").at(0, 0, 500, 340).icon("TARVEL.ICO"));
    frame.OPEN();
    while (frame.ACCEPT()) {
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
