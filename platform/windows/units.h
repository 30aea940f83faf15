// Points (1/72 inch) and dialog units on the window font's fixed metrics:
// a character cell of 6 x 13 pixels at 96 pixels to the inch, so a
// horizontal dialog unit is 1.5 pixels (9/8 point) and a vertical one 1.625
// pixels (39/32 point). Conversions cut toward zero.
#pragma once

namespace platform {

constexpr int pointsFromDluX(int dlu) { return dlu * 6 * 72 / (4 * 96); }
constexpr int pointsFromDluY(int dlu) { return dlu * 13 * 72 / (8 * 96); }
constexpr int dluFromPointsX(int points) { return points * 4 * 96 / (6 * 72); }
constexpr int dluFromPointsY(int points) { return points * 8 * 96 / (13 * 72); }

}  // namespace platform
