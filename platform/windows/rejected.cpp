// A refused entry's answer to the user (see rejected.h).
#include "platform/windows/rejected.h"

#include "platform/windows/event.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

namespace platform {

bool tellRejected(Window& w)
{
    if (w.EVENT() != Event::Rejected) return false;
    const int feq = w.FIELD();
    BEEP();
    const std::string why = w.refusal(feq);
    if (why.empty()) {
        // Rejected by the program itself: the entry shows its variable again.
        w.DISPLAY(feq);
    } else {
        MESSAGE(why, w.prop(0, Prop::Text), Icon::Exclamation);
    }
    w.SELECT(feq);
    return true;
}

}  // namespace platform
