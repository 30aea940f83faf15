// The Qt back end's notice of a waiting thread: a small dialog over the
// thread's top window, with its text and one Cancel button, shown without a
// nested event loop. Cancel, the close box and Escape give the wait up
// (the request's flag); Enter never does, so a key meant for the window
// below cannot end a wait by chance. The dialog comes down when the core
// takes the notice down, however the wait ended.
#include "platform/qt/qt_display.h"

#include "platform/qt/qt_text.h"
#include "platform/windows/wait_notice.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QHBoxLayout>

namespace platform::qt {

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
    text->setMinimumWidth(text->fontMetrics().averageCharWidth() * 52);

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
    showInFront(dialog);
}

void QtDisplay::noticeChanged(NoticeRequest& n)
{
    auto it = notices_.find(&n);
    if (it == notices_.end() || !it->second) return;
    if (auto* text = it->second->findChild<QLabel*>("noticeText")) text->setText(toQString(n.lines()));
}

void QtDisplay::hideNotice(NoticeRequest& n) { takeDown(notices_, n); }

}  // namespace platform::qt
