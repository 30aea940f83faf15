// How a group's or an option's frame is drawn. Window layouts place a
// group's first control a line below the group's top, as the frame's top
// line runs through the middle of the title. The styles Qt brings set the
// title above the frame instead, a line lower, where it cuts the first
// radio of an option. A group box given this style draws its frame as the
// layouts expect: the top line half a line below the group's top, broken
// where the title stands on it.
#pragma once

class QGroupBox;

namespace platform::qt {

// Gives the group box the frame the window layouts expect.
void frameAsDeclared(QGroupBox* group);

}  // namespace platform::qt
