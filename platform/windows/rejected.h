// What a window does with text one of its entries refused (a Rejected
// event): it beeps, says in a message box what is wrong with the text, and
// puts the focus back on the entry. The entry keeps the text as it was
// typed, so the user mends it instead of typing it again; the variable
// behind it keeps its old value until the entry takes a value.
#pragma once

namespace platform {

class Window;

// Handles the window's current event when it is Rejected; true when it was.
bool tellRejected(Window& window);

}  // namespace platform
