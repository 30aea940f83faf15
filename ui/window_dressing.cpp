// Window styling and help tips: not built yet, see window_dressing.h.
#include "ui/window_dressing.h"

namespace ui {

void dressWindow(platform::Window&, const Dressing&) {}
bool dressEvent(platform::Window&, const Dressing&) { return false; }
void showTip(platform::Window&, const Dressing&, int) {}
void undressWindow(platform::Window&, const Dressing&) {}

}  // namespace ui
