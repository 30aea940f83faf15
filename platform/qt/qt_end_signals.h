// The end signals (platform/system/end_signals.h) in the Qt back end: the
// pipe is watched by Qt's event loop, so the program's end runs between the
// logical threads, never inside one; there the stores end
// (platform/files/store_exit.h) and the signal's default action ends the
// process.
#pragma once

#include <QObject>

class QSocketNotifier;

namespace platform::qt {

class QtEndSignals final : public QObject {
public:
    // Catches the end signals while it lives.
    QtEndSignals();
    // After the event loop: the signals end the process by their default
    // action again, and one caught since the loop last looked ends it now.
    ~QtEndSignals() override;

private:
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace platform::qt
