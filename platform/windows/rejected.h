// What a window does with text one of its entries refused (a Rejected
// event): it beeps, says in a message box what is wrong with the text, and
// puts the focus back on the entry. The entry keeps the text as it was
// typed, so the user mends it instead of typing it again; the variable
// behind it keeps its old value until the entry takes a value.
//
// A program may call this on its own Rejected events; one that leaves the
// event unanswered (it selects no control while handling it) has it called
// for it as ACCEPT finishes the event, so every window tells a refusal,
// whether or not its code knows of the event.
#pragma once

namespace platform {

class Window;

// Handles the window's current event when it is Rejected; true when it was.
bool tellRejected(Window& window);

}  // namespace platform
