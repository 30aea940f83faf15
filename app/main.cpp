// tarvel: the fixed-asset register program.
//
// Starts the Qt display back end and the logical-thread scheduler, runs the
// application frame on thread 1 and ends when that thread ends. The
// desktop session's end reaches the program as File > Exit does
// (qt_session_end.h), so the event loop is ended by exit(), never by Qt's
// quit. SIGTERM and SIGHUP end the program between its logical threads, by
// their own default action once its transactions have ended
// (qt_end_signals.h); an exit() from within the display's library ends
// them first as well (platform/files/store_exit.h).
#include "platform/system/command.h"
#include "platform/system/file_modes.h"
#include "platform/qt/page_print_request.h"
#include "platform/qt/page_view_widget.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_end_signals.h"
#include "platform/qt/qt_session_end.h"
#include "platform/qt/qt_text.h"
#include "platform/windows/threads.h"
#include "shell/program_start.h"

#include <QApplication>
#include <QIcon>

int main(int argc, char** argv)
{
    // Before any thread: nothing made in the shared data directory is open to others.
    platform::keepNewFilesFromOthers();
    platform::setCommandLine(argc, argv);
    QApplication app(argc, argv);
    // The program's mark on every window that names no icon of its own.
    QApplication::setWindowIcon(QIcon(platform::qt::pictureFile("TARVEL.ICO")));
    platform::qt::QtDisplay display;
    platform::qt::registerPageView(display);
    platform::qt::QtPagePrinter printer(display);
    const platform::qt::QtSessionEnd sessionEnd(display);
    platform::Runtime runtime(display);
    // Made last, so that it goes first as the event loop returns: a signal
    // caught since the loop last looked ends the program then.
    const platform::qt::QtEndSignals endSignals;
    display.onFinished = [] { QApplication::exit(0); };
    runtime.START(shell::ProgramStart);
    return app.exec();
}
