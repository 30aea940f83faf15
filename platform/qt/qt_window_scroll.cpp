// A window's vertical scroll bar and the places on the screen of its
// controls and its client area, in the Qt back end.
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_window.h"

#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace platform::qt {

Rect QtDisplay::controlScreenRect(const Window& w, const Control& c) const
{
    const QtWindow* q = find(w);
    const Rect r = q ? q->screenRect(c) : Rect{};
    return r.width || r.height || r.x || r.y ? r : Display::controlScreenRect(w, c);
}

Rect QtDisplay::clientScreenRect(const Window& w) const
{
    const QtWindow* q = find(w);
    const Rect r = q ? q->clientScreenRect() : Rect{};
    return r.width || r.height ? r : Display::clientScreenRect(w);
}

namespace {

// Where a widget is on the screen and how large it is, in dialog units.
Rect onScreen(const Units& units, const QWidget& w)
{
    const QPoint at = w.mapToGlobal(QPoint(0, 0));
    return {units.toDluX(at.x()), units.toDluY(at.y()), units.toDluX(w.width()), units.toDluY(w.height())};
}

}  // namespace

Rect QtWindow::screenRect(const Control& c) const
{
    // A tab has no widget of its own: it is the page its sheet shows.
    if (c.type() == ControlType::Tab) {
        const QWidget* page = controlWidget(c.parent);
        return page ? onScreen(units_, *page) : Rect{};
    }
    const QWidget* w = controlWidget(c.feq);
    if (!w) return {};
    const Rect r = onScreen(units_, *w);
    return {r.x, r.y, c.d.at.width, c.d.at.height};
}

Rect QtWindow::clientScreenRect() const { return client_ ? onScreen(units_, *client_) : Rect{}; }

void QtWindow::applyWindowScroll()
{
    auto* layout = body_ ? qobject_cast<QVBoxLayout*>(body_->layout()) : nullptr;
    if (main_ || !layout || !client_) return;
    const bool on = window_.data().vscroll;
    if (on && !scroll_) {
        const int index = layout->indexOf(client_);
        layout->removeWidget(client_);
        scroll_ = new QScrollArea(body_);
        scroll_->setFrameShape(QFrame::NoFrame);
        scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        scroll_->setWidgetResizable(false);
        scroll_->setWidget(client_);
        layout->insertWidget(index, scroll_, clientStretch());
    } else if (!on && scroll_) {
        const int index = layout->indexOf(scroll_);
        QWidget* client = scroll_->takeWidget();
        client->setParent(body_);
        layout->insertWidget(index, client, clientStretch());
        client->show();
        delete scroll_.data();
    }
    fitWindowScroll();
}

// The scroll area shows the window's size; the client area inside it is
// as tall as its lowest control and leaves room for the bar.
void QtWindow::fitWindowScroll()
{
    const WindowData& d = window_.data();
    auto fitTop = [this] {
        if (body_ && body_->layout()) body_->layout()->activate();
        if (top_ && top_ != client_ && top_->isWindow()) top_->adjustSize();
    };
    if (!scroll_ || !client_) {
        if (client_ && !d.resize) client_->setFixedSize(units_.x(d.at.width), units_.y(d.at.height));
        fitTop();
        return;
    }
    int bottom = d.at.height;
    for (int feq : window_.order())
        if (const Control* c = window_.control(feq); c && !c->parent) bottom = std::max(bottom, c->d.at.y + c->d.at.height);
    const int bar = scroll_->verticalScrollBar()->sizeHint().width();
    scroll_->setFixedSize(units_.x(d.at.width), units_.y(d.at.height));
    client_->setFixedSize(std::max(1, units_.x(d.at.width) - bar), units_.y(bottom));
    fitTop();
}

}  // namespace platform::qt
