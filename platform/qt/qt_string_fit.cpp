// A string often shows data whose width its declaration cannot know: a
// path, a name, a description. When its text is wider than its place, it
// takes the room to its right that no other control holds, up to the edge
// of the group or sheet it lies in; a string with nothing to its right up
// to the window's edge widens the window, keeping the room the
// declaration left beside it. A text that fits keeps its declared place.
#include "platform/qt/qt_window.h"

#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <climits>

namespace platform::qt {

namespace {

// Whether the control is one placed on the window's client area, which can
// stand beside a string (menus, toolbars and tabs are elsewhere).
bool placedOnClient(const Window& w, const Control& k)
{
    switch (k.type()) {
    case ControlType::Menubar: case ControlType::Menu: case ControlType::Item: case ControlType::Toolbar:
    case ControlType::Tab: case ControlType::None:
        return false;
    default: break;
    }
    for (const Control* p = w.control(k.parent); p; p = w.control(p->parent))
        if (p->type() == ControlType::Toolbar) return false;
    return true;
}

}  // namespace

void QtWindow::fitString(const Control& c)
{
    auto* label = qobject_cast<QLabel*>(controlWidget(c.feq));
    if (!label || main_ || label->parentWidget() != client_) return;
    const QRect declared = placeOf(c);
    label->setGeometry(declared);
    // Numbers stand at the right of their place: they never grow.
    if (label->alignment() & Qt::AlignRight) return;
    const int margins = label->contentsMargins().left() + label->contentsMargins().right() + 2 * label->margin();
    const int needed = label->fontMetrics().horizontalAdvance(label->text()) + margins + 1;
    if (needed <= declared.width()) return;

    // The right edge it may reach: what encloses it, and the nearest control
    // on its right at its height.
    int limit = INT_MAX;
    const int gap = units_.x(2);
    for (const Control* p = window_.control(c.parent); p; p = window_.control(p->parent))
        if (controlWidget(p->feq)) limit = std::min(limit, placeOf(*p).right() - gap);
    for (int feq : window_.order()) {
        const Control* k = window_.control(feq);
        if (!k || feq == c.feq || !window_.visible(feq) || !placedOnClient(window_, *k)) continue;
        const QRect r = placeOf(*k);
        if (r.left() > declared.left() && r.top() <= declared.bottom() && r.bottom() >= declared.top())
            limit = std::min(limit, r.left() - gap);
    }
    int right = declared.left() + needed - 1;
    if (limit == INT_MAX) {
        // The window widens, as far as the screen allows.
        const int margin = std::max(0, units_.x(window_.data().at.width) - 1 - declared.right());
        int width = right + 1 + margin;
        if (QScreen* screen = top_->screen()) width = std::min(width, screen->availableGeometry().width() - 2 * gap);
        if (width > client_->width()) {
            if (window_.data().resize) client_->setMinimumWidth(width);
            else client_->setFixedWidth(width);
            top_->adjustSize();
        }
        right = std::min(right, client_->width() - 1 - margin);
    } else {
        right = std::min(right, limit);
    }
    if (right > declared.right()) label->setGeometry(declared.adjusted(0, 0, right - declared.right(), 0));
}

}  // namespace platform::qt
