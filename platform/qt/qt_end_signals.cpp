// The end signals watched by Qt's event loop (see qt_end_signals.h).
#include "platform/qt/qt_end_signals.h"

#include "platform/files/store_exit.h"
#include "platform/system/end_signals.h"

#include <QSocketNotifier>

namespace platform::qt {

QtEndSignals::QtEndSignals()
{
    const int fd = catchEndSignals();
    if (fd < 0) return;   // not caught: the signals end the process as by default
    notifier_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, [fd] {
        if (const int signal = takeEndSignal(fd)) {
            endStoresNow();
            endBySignal(signal);
        }
    });
}

}  // namespace platform::qt
