// The desktop session's end from Qt's session management (see qt_session_end.h).
#include "platform/qt/qt_session_end.h"

#include "platform/qt/qt_display.h"
#include "platform/windows/session_end.h"

#include <QEvent>
#include <QGuiApplication>
#include <QSessionManager>

namespace platform::qt {

QtSessionEnd::QtSessionEnd(QtDisplay& display)
    : display_(display), quitOnLastWindowClosed_(QGuiApplication::quitOnLastWindowClosed())
{
    // The program ends when its first thread ends, never because Qt counted
    // no window on the screen (between a login and the frame, say).
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication* application = QCoreApplication::instance();
    application->installEventFilter(this);
#ifndef QT_NO_SESSIONMANAGER
    if (auto* gui = qobject_cast<QGuiApplication*>(application))
        connect(gui, &QGuiApplication::commitDataRequest, this, &QtSessionEnd::commitData);
#endif
}

QtSessionEnd::~QtSessionEnd()
{
    if (QCoreApplication* application = QCoreApplication::instance()) application->removeEventFilter(this);
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindowClosed_);
}

void QtSessionEnd::commitData(QSessionManager& manager)
{
#ifndef QT_NO_SESSIONMANAGER
    // allowsInteraction() waits for the manager's leave in an event loop of
    // Qt's own: the logical threads wait with it.
    struct PumpHeld {
        QtDisplay& display;
        explicit PumpHeld(QtDisplay& d) : display(d) { display.holdPump(true); }
        ~PumpHeld() { display.holdPump(false); }
    } held(display_);
    // Holding work, the program refuses the end: after telling the user, the
    // interaction ends cancelling the shutdown; without leave to tell, the
    // save is reported as failed, and the manager decides.
    if (!sessionMayEnd([&manager] { return manager.allowsInteraction(); })) manager.cancel();
#else
    (void)manager;
#endif
}

bool QtSessionEnd::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::Quit || watched != QCoreApplication::instance()) return false;
    // Not a quit for Qt to carry out by closing every window: the session
    // ends the program's way, and whether the program ends is its own.
    event->ignore();
    display_.userActedOnTheProgram();
    endSession();
    return true;
}

}  // namespace platform::qt
