// The preview's dialogs (see preview_dialogs.h).
#include "reports/preview_dialogs.h"

#include "platform/windows/window.h"

#include <algorithm>

namespace reports {

using namespace platform;

int JumpToPage(int current, int total)
{
    // total is at least 1, so clamp always has a valid range. The spin starts on current clamped
    // into range (current 9 of 6 pages starts at 6), yet Cancel still returns 9.
    total = std::max(total, 1);
    int page = std::clamp(current, 1, total);
    int answer = current;
    Window w(WINDOW("Jump to a Report Page").at(0, 0, 130, 48).center().controls({
        PROMPT("&Page:").at(10, 10, 30, 10),
        SPIN("@n5").at(44, 8, 44, 12).name("?Page").use(USE(page)).range(1, total).tip("Select a page of the report"),
        BUTTON("OK").at(20, 28, 42, 14).name("?OK").isDefault().tip("Jump to the selected page"),
        BUTTON("Cancel").at(68, 28, 42, 14).name("?Cancel").isCancel().tip("Cancel this selection"),
    }));
    const int spin = w.FEQ("?Page"), ok = w.FEQ("?OK"), cancel = w.FEQ("?Cancel");
    w.OPEN();
    while (w.ACCEPT()) {
        if (w.EVENT() != Event::Accepted) continue;
        if (w.FIELD() == ok) {
            // UPDATE copies the spin's entry into page before it is read.
            w.UPDATE(spin);
            // A page outside the report becomes the nearer of its first and last.
            answer = std::clamp(page, 1, total);
            w.POST(Event::CloseWindow);
        } else if (w.FIELD() == cancel) {
            w.POST(Event::CloseWindow);
        }
    }
    w.CLOSE();
    return answer;
}

void ChangeDisplay(int& across, int& down)
{
    // The spins write across and down through USE; OK runs UPDATE on every control before closing.
    Window w(WINDOW("Change the Report Display").at(0, 0, 120, 74).center().controls({
        GROUP("Pages Displayed", {
            PROMPT("Across").at(14, 16, 30, 10),
            SPIN("@n2").at(50, 14, 36, 12).name("?Across").use(USE(across)).range(1, 10),
            PROMPT("Down").at(14, 32, 30, 10),
            SPIN("@n2").at(50, 30, 36, 12).name("?Down").use(USE(down)).range(1, 10),
        }).at(6, 4, 108, 46),
        BUTTON("OK").at(40, 56, 42, 14).name("?OK").isDefault(),
    }));
    const int ok = w.FEQ("?OK");
    w.OPEN();
    while (w.ACCEPT()) {
        if (w.EVENT() == Event::Accepted && w.FIELD() == ok) {
            w.UPDATE();
            w.POST(Event::CloseWindow);
        }
    }
    w.CLOSE();
    // Applied however the window was closed, so the caller always gets values from 1 to 10.
    across = std::clamp(across, 1, 10);
    down = std::clamp(down, 1, 10);
}

}  // namespace reports
