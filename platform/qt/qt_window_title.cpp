// A window is never narrower than its title: the caption shows it whole.
#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMdiSubWindow>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace platform::qt {

int captionWidth(const QString& title, bool inFrame)
{
    // The window manager draws a window's caption in a font of its own; the
    // application's bold font is as wide or wider. Beside the title lie
    // the icon, the three caption buttons and their margins, in all about
    // eight lines high.
    QFont font = inFrame ? QApplication::font("QMdiSubWindowTitleBar") : QApplication::font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    return metrics.horizontalAdvance(title) + 8 * metrics.height();
}

// The room sits in the window's layout beside its client area, so that the
// layout still sizes the window from its client, menu and bars: the window
// is as wide as the widest of them and the title.
void QtWindow::fitTitle()
{
    auto* layout = body_ ? qobject_cast<QVBoxLayout*>(body_->layout()) : nullptr;
    if (main_ || !layout || window_.data().noFrame) return;
    const bool inFrame = qobject_cast<QMdiSubWindow*>(top_.data()) != nullptr;
    const int width = captionWidth(top_->windowTitle(), inFrame);
    if (!titleRoom_) {
        titleRoom_ = new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout->addSpacerItem(titleRoom_);
    } else {
        titleRoom_->changeSize(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed);
        layout->invalidate();
    }
    layout->activate();
    if (top_->width() < top_->minimumSizeHint().width()) top_->resize(top_->minimumSizeHint().width(), top_->height());
}

}  // namespace platform::qt
