// Resizing a resizable window: its size is kept at or above the size it
// opened with, and each control follows the new size by one fixed rule,
// applied to the layout the window was declared with (so growing and
// shrinking back returns every control to its place):
//
//   * a control that lies wholly right of the window's middle moves right by
//     the growth in width; one that lies wholly below the middle moves down
//     by the growth in height (buttons along the right and bottom edges);
//   * a control that spans the middle grows instead, if it is one that shows
//     more when larger: LIST, TEXT, SHEET, GROUP, BOX, OPTION, IMAGE,
//     PROGRESS and LINE (the last two in width only); any other control
//     that spans the middle (an entry beside its prompt, say) stays.
//
// Menus and toolbars are not moved.
#include "platform/windows/display.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <algorithm>

namespace platform {

namespace {
enum class Direction { Across, Down };

bool grows(ControlType t, Direction direction)
{
    switch (t) {
    case ControlType::List: case ControlType::Text: case ControlType::Sheet: case ControlType::Group:
    case ControlType::Box: case ControlType::Option: case ControlType::Image: case ControlType::Custom:
        return true;
    case ControlType::Progress: case ControlType::Line:
        return direction == Direction::Across;
    default:
        return false;
    }
}
}  // namespace

void WindowInput::resize(int width, int height)
{
    if (!w_.isOpen()) return;
    if (w_.d_.resize) {
        width = std::max(width, w_.declared_.window.width);
        height = std::max(height, w_.declared_.window.height);
        int dx = width - w_.declared_.window.width, dy = height - w_.declared_.window.height;
        int midX = w_.declared_.window.width / 2, midY = w_.declared_.window.height / 2;
        for (auto& [feq, from] : w_.declared_.controls) {
            Control* c = w_.control(feq);
            if (!c || feq < 0) continue;
            Rect to = from;
            if (from.x > midX) to.x += dx;
            else if (from.x + from.width > midX && grows(c->type(), Direction::Across)) to.width += dx;
            if (from.y > midY) to.y += dy;
            else if (from.y + from.height > midY && grows(c->type(), Direction::Down)) to.height += dy;
            if (to.x != c->d.at.x || to.y != c->d.at.y || to.width != c->d.at.width || to.height != c->d.at.height) {
                c->d.at = to;
                w_.changed(*c, Prop::Width);
            }
        }
    }
    w_.d_.at.width = width;
    w_.d_.at.height = height;
    if (!w_.hasPending(Event::Sized)) w_.queue(Event::Sized, 0);
}

}  // namespace platform
