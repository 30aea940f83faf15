// The desktop session's end as Qt's session management delivers it, handed
// to the program the runtime's way (platform/windows/session_end.h).
//
// Under a session manager (XSMP through the xcb platform), Qt 6 passes a
// shutdown on in two steps:
//
//   commitDataRequest   the save before the shutdown: may the session end?
//                       Answered at once (sessionMayEnd). When the program
//                       holds work, the manager is asked for leave to
//                       interact (QSessionManager::allowsInteraction); with
//                       it the program names the work, and either way the
//                       shutdown is cancelled (QSessionManager::cancel: with
//                       leave, the interaction ends cancelling the shutdown;
//                       without, the save is reported as failed). No
//                       logical thread runs meanwhile, even while Qt waits
//                       for the manager's leave in an event loop of its own.
//   QEvent::Quit        the manager's "die", sent to the application. Qt
//                       would answer it by closing every top-level window,
//                       each as by its close box (a progress window's close
//                       box gives its print up); it is taken here instead,
//                       before Qt sees it, as the session's end (endSession):
//                       the program ends as by File > Exit, and what holds
//                       work keeps it open.
//
// The program makes one beside its display (app/main.cpp); a host of the
// exported library keeps Qt's own handling of its session. While one lives
// every QEvent::Quit to the application is the session's end, so the
// program ends its event loop with QCoreApplication::exit(), which sends
// none, and Qt does not end the program when its last window closes.
#pragma once

#include <QObject>

class QSessionManager;

namespace platform::qt {

class QtDisplay;

class QtSessionEnd final : public QObject {
public:
    explicit QtSessionEnd(QtDisplay& display);
    ~QtSessionEnd() override;

    // The session manager asks whether the session may end (Qt's
    // commit-data request).
    void commitData(QSessionManager& manager);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QtDisplay& display_;
    bool quitOnLastWindowClosed_;
};

}  // namespace platform::qt
