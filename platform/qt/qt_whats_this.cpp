// Which control a What's This? click asks about, by the widget it landed
// on. Most widgets show one control each. A sheet is two widgets: its tab
// bar, which is the sheet itself, and the frame below it, which is the page
// of the tab the sheet shows; a click on that page (beside its fields) asks
// about that tab. The window's own widgets stand for no control (0).
#include "platform/qt/qt_window.h"

namespace platform::qt {

bool QtWindow::isTabBar(const QObject* watched, int feq) const
{
    if (feq == 0) return false;
    const auto it = items_.find(feq);
    return it != items_.end() && it->second.extra && it->second.extra.data() == watched &&
           window_.control(feq) && window_.control(feq)->type() == ControlType::Sheet;
}

int QtWindow::askedAbout(const QObject* watched, int feq) const
{
    const Control* sheet = window_.control(feq);
    if (!sheet || sheet->type() != ControlType::Sheet || watched != controlWidget(feq)) return feq;
    const int shown = window_.CHOICE(feq);
    if (shown < 1 || shown > static_cast<int>(sheet->children.size())) return feq;
    return sheet->children[static_cast<std::size_t>(shown - 1)];
}

}  // namespace platform::qt
