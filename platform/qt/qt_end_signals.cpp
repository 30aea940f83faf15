// The end signals watched by Qt's event loop (see qt_end_signals.h).
#include "platform/qt/qt_end_signals.h"

#include "platform/files/store_exit.h"
#include "platform/system/end_signals.h"

#include <QSocketNotifier>

namespace platform::qt {

namespace {

void endBy(int signal)
{
    if (!signal) return;
    endStoresNow();
    endBySignal(signal);
}

}  // namespace

QtEndSignals::QtEndSignals() : fd_(catchEndSignals())
{
    if (fd_ < 0) return;   // not caught: the signals end the process as by default
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [fd = fd_] { endBy(takeEndSignal(fd)); });
}

QtEndSignals::~QtEndSignals()
{
    if (fd_ >= 0) endBy(releaseEndSignals(fd_));
}

}  // namespace platform::qt
