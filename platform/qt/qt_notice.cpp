// The Qt back end's notice of a waiting thread: a small dialog over the
// thread's top window, with its text and one Cancel button, shown without a
// nested event loop. It stands just below that window where the screen has
// room (else centred on it), so what the window shows, typed text and all,
// stays in sight while the work waits. It takes the keyboard only where
// its thread may (qt_keyboard_owner.cpp): a wait on a thread whose window
// the user is not working in (a list refreshed behind the form being typed
// in) shows its notice without taking the keyboard from that form. Cancel,
// the close box and Escape give the wait up (the request's flag); Enter never does, so a key meant for the window
// below cannot end a wait by chance. The dialog comes down when the core
// takes the notice down, however the wait ended.
#include "platform/qt/qt_display.h"

#include "platform/qt/qt_text.h"
#include "platform/windows/threads.h"
#include "platform/windows/wait_notice.h"
#include "platform/windows/window.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace platform::qt {

namespace {

// Puts `dialog` just below `owner`, centred on it, when the owner's screen
// has room there; otherwise leaves it where Qt centres it over the owner.
void placeBelow(QDialog* dialog, QWidget* owner)
{
    if (!owner || !owner->isVisible() || !owner->screen()) return;
    dialog->adjustSize();
    const QRect ownerFrame = owner->frameGeometry();
    const QRect room = owner->screen()->availableGeometry();
    // The frame's decorations are not known before it shows: room for a title bar.
    const int titleBar = dialog->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, dialog) + 8;
    const QPoint at(ownerFrame.center().x() - dialog->width() / 2, ownerFrame.bottom() + 4);
    if (at.y() + titleBar + dialog->height() > room.bottom() || at.x() < room.left() ||
        at.x() + dialog->width() > room.right())
        return;
    dialog->move(at);
}

}  // namespace

void QtDisplay::showNotice(NoticeRequest& n)
{
    auto* dialog = new QDialog(ownerOfThread(n.thread));
    dialog->setWindowTitle(toQString(n.title));
    dialog->setWindowModality(Qt::NonModal);   // other threads' windows stay usable
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setObjectName("waitNotice");

    auto* icon = new QLabel(dialog);
    const int side = dialog->style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, dialog);
    icon->setPixmap(dialog->style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, dialog).pixmap(side, side));
    icon->setAlignment(Qt::AlignTop);
    auto* text = new QLabel(toQString(n.lines()), dialog);
    text->setObjectName("noticeText");
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 76);

    auto* buttons = new QDialogButtonBox(dialog);
    QPushButton* cancel = buttons->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole);
    cancel->setAutoDefault(false);
    cancel->setDefault(false);
    cancel->setFocusPolicy(Qt::NoFocus);

    auto* row = new QHBoxLayout;
    row->addWidget(icon);
    row->addWidget(text, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(row);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    NoticeRequest* request = &n;
    const int thread = n.thread;
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    connect(dialog, &QDialog::finished, this, [this, request, dialog, thread](int) {
        if (!notices_.count(request)) return;
        notices_.erase(request);
        if (dialog->isActiveWindow()) giveFocusBack(thread, nullptr);
        request->cancel();
    });
    notices_[request] = dialog;
    placeBelow(dialog, dialog->parentWidget());
    showInFront(dialog, n.thread);
}

void QtDisplay::noticeChanged(NoticeRequest& n)
{
    auto it = notices_.find(&n);
    if (it == notices_.end() || !it->second) return;
    if (auto* text = it->second->findChild<QLabel*>("noticeText")) text->setText(toQString(n.lines()));
}

void QtDisplay::hideNotice(NoticeRequest& n) { takeDown(notices_, n); }

}  // namespace platform::qt
