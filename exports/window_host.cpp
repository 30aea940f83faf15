// The runtime the library makes for a host without one. It lives for the
// rest of the process (never destroyed: the host may call again at any
// time, and Qt must not be torn down behind a host that shares it).
#include "exports/window_host.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/threads.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWidget>
#include <QThread>

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <string_view>

namespace gardix {

namespace {

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

// An X server that answers on $DISPLAY, asked through libxcb (which the Qt
// back end loads anyway), so the library does not link it.
bool xDisplayAnswers()
{
    if (environment("DISPLAY").empty()) return false;
    void* xcb = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!xcb) return false;
    using Connect = void* (*)(const char*, int*);
    using HasError = int (*)(void*);
    using Disconnect = void (*)(void*);
    const auto connect = reinterpret_cast<Connect>(dlsym(xcb, "xcb_connect"));
    const auto hasError = reinterpret_cast<HasError>(dlsym(xcb, "xcb_connection_has_error"));
    const auto disconnect = reinterpret_cast<Disconnect>(dlsym(xcb, "xcb_disconnect"));
    bool answers = false;
    if (connect && hasError && disconnect) {
        void* connection = connect(nullptr, nullptr);
        answers = connection && hasError(connection) == 0;
        if (connection) disconnect(connection);
    }
    dlclose(xcb);
    return answers;
}

bool waylandSocketExists()
{
    const std::string name = environment("WAYLAND_DISPLAY");
    if (name.empty()) return false;
    const std::string path = name.front() == '/' ? name : environment("XDG_RUNTIME_DIR") + "/" + name;
    struct stat st{};
    return stat(path.c_str(), &st) == 0 && S_ISSOCK(st.st_mode);
}

struct Host {
    platform::qt::QtDisplay* display = nullptr;
    platform::Runtime* runtime = nullptr;
};

Host& host()
{
    static Host h;
    return h;
}

// The library's runtime, made on the first call; nullptr when this thread
// cannot have one.
platform::Runtime* libraryRuntime()
{
    Host& h = host();
    if (!QCoreApplication::instance()) {
        if (!displayAvailable()) return nullptr;
        static int argc = 1;
        static char name[] = "gardix";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;   // no widgets in this host
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) return nullptr;
    if (!h.runtime) {
        h.display = new platform::qt::QtDisplay;
        h.runtime = new platform::Runtime(*h.display);
    }
    return h.runtime;
}

}  // namespace

bool displayAvailable()
{
    const std::string platformName = environment("QT_QPA_PLATFORM");
    if (platformName.starts_with("offscreen") || platformName.starts_with("minimal")) return true;
    if (platformName.starts_with("xcb")) return xDisplayAnswers();
    if (platformName.starts_with("wayland")) return waylandSocketExists();
    if (!platformName.empty()) return false;   // a platform this check does not know
    // Qt's own choice: Wayland in a Wayland session, else X.
    if (environment("XDG_SESSION_TYPE") == "wayland" && waylandSocketExists()) return true;
    return xDisplayAnswers();
}

void* widgetOf(const platform::Window& window)
{
    platform::Runtime* runtime = platform::Runtime::current();
    auto* qt = runtime ? dynamic_cast<platform::qt::QtDisplay*>(&runtime->display()) : nullptr;
    return qt ? static_cast<void*>(qt->widgetOf(window)) : nullptr;
}

std::uint32_t nativeWindowOf(const platform::Window& window)
{
    auto* widget = static_cast<QWidget*>(widgetOf(window));
    if (!widget || QGuiApplication::platformName() != QLatin1String("xcb")) return 0;
    // An X window id is 32 bits wide (the protocol's CARD32).
    return static_cast<std::uint32_t>(widget->window()->winId());
}

bool runOnLogicalThread(const std::function<void()>& body)
{
    platform::Runtime* current = platform::Runtime::current();
    if (current && current->running() != 0) {
        // Already on a logical thread: the window runs modal on it.
        body();
        return true;
    }
    if (current && current != host().runtime) return false;
    platform::Runtime* runtime = libraryRuntime();
    if (!runtime) return false;

    bool ended = false, failed = false;
    const int thread = runtime->START([&] {
        try {
            body();
        } catch (...) {
            failed = true;
        }
        ended = true;
    });
    if (thread == 0) return false;
    // The display pumps the logical threads as input arrives; the window is
    // modal for the host, whose own windows wait meanwhile.
    while (!ended) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Let the closed window leave the screen before the host goes on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return !failed;
}

}  // namespace gardix
