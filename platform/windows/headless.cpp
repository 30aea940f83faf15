// The headless back end's bookkeeping of blocked windows and waiting requests.
#include "platform/windows/headless.h"

#include "platform/windows/window.h"

#include <algorithm>

namespace platform {

// Keeps the headless display's records in step with the program: windowBlocked adds a window to
// the blocked set or removes it, each hide call drops its request from the matching waiting list
// by pointer, and openMenu records the window's title with the menu's text.
void HeadlessDisplay::windowBlocked(Window& w, Blocking state)
{
    if (state == Blocking::Blocked) blocked_.insert(&w);
    else blocked_.erase(&w);
}

void HeadlessDisplay::hideMessage(MessageRequest& m) { std::erase(messages_, &m); }
void HeadlessDisplay::hidePopup(PopupRequest& p) { std::erase(popups_, &p); }
void HeadlessDisplay::hideFontDialog(FontRequest& f) { std::erase(fontDialogs_, &f); }
void HeadlessDisplay::hideNotice(NoticeRequest& n) { std::erase(notices_, &n); }

void HeadlessDisplay::openMenu(Window& w, int menu)
{
    const Control* c = w.control(menu);
    menusOpened_.push_back({w.data().title, c ? c->d.text : std::string()});
}

}  // namespace platform
