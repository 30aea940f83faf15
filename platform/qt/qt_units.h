// Dialog units to pixels: the one place where window measurements meet the
// screen. A horizontal dialog unit is a quarter of the font's average
// character width, a vertical one an eighth of its height, so a window laid
// out in dialog units keeps its proportions with any font.
#pragma once

#include "platform/windows/control.h"

#include <QFont>
#include <QRect>

namespace platform::qt {

class Units {
public:
    explicit Units(const QFont& font);
    int x(int dlu) const;        // horizontal
    int y(int dlu) const;        // vertical
    int toDluX(int px) const;
    int toDluY(int px) const;
    QRect rect(const Rect& r) const;

private:
    int charWidth_;   // average character width in pixels
    int charHeight_;
};

// The font of a window or control from its declared name and size ("MS Sans
// Serif" and "Arial" map to fonts that exist here with the same metrics).
QFont fontFor(const std::string& name, int points, int style);

}  // namespace platform::qt
