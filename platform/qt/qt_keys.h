// Qt keys and mouse buttons to the program's key codes (keycodes.h).
#pragma once

#include <QKeyEvent>

namespace platform::qt {

// 0 when the key has no code (a lone modifier, say).
int keyCodeOf(const QKeyEvent& e);
enum class Clicks { Single, Double };
int keyCodeOf(Qt::MouseButton button, Clicks clicks);
// The typed character as the program's single-byte text, 0 if none.
char keyCharOf(const QKeyEvent& e);

}  // namespace platform::qt
