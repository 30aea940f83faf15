// What every window of the frames does with an event before its own work,
// and the field reading the frames share.
#pragma once

#include "ui/access.h"
#include "ui/window_dressing.h"

#include <string>

namespace platform {
class KeyedFile;
class Window;
struct FieldInfo;
}  // namespace platform

namespace ui {

// Passes the current event to the styling and the tips, and opens the
// access editor on Ctrl+F8 in a secured window (accessEvent). True when
// the event was consumed.
bool frameEvent(platform::Window& window, const Dressing& dressing, const Secured& secured = {});
// Ctrl+F8 in a secured window (which alerts it once open): opens the
// access editor for its rights string and procedure key and clears the key
// code; true when the event was that. Whatever the editor changed counts
// when the window next asks its rights, as it does on gaining the focus.
bool accessEvent(platform::Window& window, const Secured& secured);

// A rejected entry: beeps, says why its text was refused and selects it
// again, keeping the typed text (platform::tellRejected). True when the
// event was a rejection.
bool redisplayRejected(platform::Window& window);

// A declared field of a file by its label ("COS:CC_DESC"); a label the
// file lacks is a programming error (std::invalid_argument).
const platform::FieldInfo& fieldOf(const platform::KeyedFile& file, const std::string& label);
// A field of a record image as text (numbers in their plain form).
std::string fieldText(const std::string& image, const platform::FieldInfo& field);

}  // namespace ui
