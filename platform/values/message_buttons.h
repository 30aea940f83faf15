// The buttons of a message box, as values that add up to the set a box
// shows and that the box answers with: OK 1, Yes 2, No 4, Abort 8, Retry 16,
// Ignore 32, Cancel 64, Help 128. The one set of these numbers: code that
// only builds a message (and shows no window) names its buttons here too.
#pragma once

namespace platform::Button {

inline constexpr int OK = 1;
inline constexpr int Yes = 2;
inline constexpr int No = 4;
inline constexpr int Abort = 8;
inline constexpr int Retry = 16;
inline constexpr int Ignore = 32;
inline constexpr int Cancel = 64;
inline constexpr int Help = 128;

}  // namespace platform::Button
