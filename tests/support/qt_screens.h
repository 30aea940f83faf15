// What the offscreen Qt tests and benchmarks share: the process's one
// QApplication, letting Qt and the logical threads run, finding an open
// window by its title and saving a window's picture as a PNG.
#pragma once

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "tests/support/hang_limit.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>

namespace testsupport {

// The one QApplication of the process, made on first use (offscreen unless
// QT_QPA_PLATFORM names another platform).
inline QApplication& qtApplication()
{
    static int argc = 1;
    static char name[] = "tarvel-qt";
    static char* argv[] = {name, nullptr};
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication* application = new QApplication(argc, argv);
    return *application;
}

// Lets Qt and the logical threads run for a number of rounds.
inline void settle(platform::Runtime& runtime, int rounds = 20)
{
    for (int i = 0; i < rounds; ++i) {
        QApplication::processEvents();
        if (runtime.ready()) runtime.pump();
    }
}

// Lets Qt and the logical threads run until `state` holds, waiting for
// Qt's events (timers included) between rounds; false when it still does
// not after the tests' hang limit, a bound for a test that has gone wrong,
// not a measure.
inline bool settleUntil(platform::Runtime& runtime, const std::function<bool()>& state)
{
    const auto until = std::chrono::steady_clock::now() + hangLimit();
    while (!state()) {
        if (std::chrono::steady_clock::now() > until) return false;
        QTimer wake;   // the wait below ends by this at the latest
        wake.setSingleShot(true);
        wake.start(50);
        QApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (runtime.ready()) runtime.pump();
    }
    return true;
}

// The open window with exactly this title; nullptr when none.
inline platform::Window* windowTitled(platform::Runtime& runtime, const std::string& title)
{
    for (platform::Window* w : runtime.openWindows())
        if (w->data().title == title) return w;
    return nullptr;
}

// A window's picture saved as a PNG; the problem, or empty when saved.
inline std::string saveScreenshot(platform::qt::QtDisplay& display, platform::Window& window, const std::string& path)
{
    QWidget* widget = display.widgetOf(window);
    if (!widget) return "the window has no widget";
    const QImage shot = widget->grab().toImage();
    if (!shot.save(QString::fromStdString(path), "PNG")) return "the picture could not be saved as " + path;
    if (QFileInfo(QString::fromStdString(path)).size() <= 0) return path + " is empty";
    if (shot.width() <= 100) return "the picture is only " + std::to_string(shot.width()) + " pixels wide";
    return {};
}

// A Qt display with its scheduler, for a test fixture to hold.
struct QtScreens {
    QtScreens() { qtApplication(); }
    platform::qt::QtDisplay display;
    platform::Runtime runtime{display};

    void settle(int rounds = 20) { testsupport::settle(runtime, rounds); }
    bool settleUntil(const std::function<bool()>& state) { return testsupport::settleUntil(runtime, state); }
    platform::Window* only(const std::string& title) { return windowTitled(runtime, title); }
#ifdef TARVEL_TEST_BINARY_DIR
    // Saves the window's picture in the test build directory; the problem,
    // or empty when saved.
    std::string shoot(platform::Window& window, const std::string& file)
    {
        return saveScreenshot(display, window, std::string(TARVEL_TEST_BINARY_DIR "/") + file);
    }
#endif
};

}  // namespace testsupport
