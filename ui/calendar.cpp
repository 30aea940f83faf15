// The calendar window (see calendar.h).
#include "ui/calendar.h"

#include "model/globals.h"
#include "platform/windows/rejected.h"
#include "platform/windows/event.h"
#include "platform/windows/keycodes.h"
#include "platform/windows/window.h"
#include "ui/window_dressing.h"

#include <string>
#include <vector>

namespace ui {

using namespace platform;
using namespace Calendar;

namespace {

// Blue-green-red order puts blue in the high byte.
constexpr int Blue = 0xFF0000;     // colours as blue-green-red values
constexpr int Maroon = 0x000080;
constexpr int Bold = 700, Normal = 400;
constexpr const char* DayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

WindowSpec calendarWindow(short& month, short& year)
{
    std::vector<ControlSpec> c;
    c.push_back(PROMPT("Month").at(8, 6, 24, 10).number(2));
    // Its control number is 3, which the event loop tests. The spin is bound to month, so a typed
    // value lands straight in the variable read by layout.
    c.push_back(SPIN("@n2").at(34, 5, 30, 12).number(3).name("?Month").range(1, 12).step(1).use(USE(month)));
    c.push_back(PROMPT("Year").at(80, 6, 20, 10).number(4));
    c.push_back(SPIN("@n4").at(102, 5, 40, 12).number(5).name("?Year").range(1805, 2075).step(1).use(USE(year)));
    for (int d = 0; d < 7; ++d) c.push_back(PROMPT(DayNames[d]).at(8 + d * 22, 24, 20, 10).number(6 + d));
    // There are 42 cells: six rows of seven, one column per day. Example: cell 20 gives i = 7,
    // which is row 1, column 0.
    for (int cell = FirstCell; cell <= LastCell; ++cell) {
        const int i = cell - FirstCell;
        // A day is taken in the month and year typed above it.
        c.push_back(BUTTON("").at(8 + (i % 7) * 22, 36 + (i / 7) * 16, 20, 14).number(cell)
                        .name("?Day:" + std::to_string(cell)).usesValues());
    }
    c.push_back(BUTTON("Cancel").at(60, 134, 50, 14).number(CancelButton).name("?Cancel").isCancel());
    return WINDOW("Calendar").at(0, 0, 170, 154).center().font("Arial", 8).controls(std::move(c));
}

}  // namespace

DayNumber SelectDate(DayNumber received)
{
    // A date of 0 opens on today, but Cancel still returns the 0 received.
    DayNumber date = received ? received : TODAY();
    short month = static_cast<short>(MONTH(date));
    short year = static_cast<short>(YEAR(date));
    int offset = 0;

    Window w(calendarWindow(month, year));
    const Dressing dressing{"SelectDate", WindowType::Other, {}};

    auto show = [&](int feq, bool on) {
        // Each cell is shown or hidden together with its companion at cell + 1000, when that
        // companion exists.
        for (int f : {feq, feq + Companion}) {
            if (!w.control(f)) continue;
            if (on) w.UNHIDE(f);
            else w.HIDE(f);
        }
    };
    auto layout = [&] {
        // offset is the weekday column of the first of the month. Example: with offset 3, cell 16
        // gives day 16 - 13 - 3 + 1 = 1, and cells 13 to 15 are hidden.
        offset = DAYOFWEEK(DATE(month, 1, year));
        const int days = daysInMonth(month, year);
        for (int cell = FirstCell; cell <= LastCell; ++cell) {
            const int day = cell - FirstCell - offset + 1;
            show(cell, day >= 1 && day <= days);
            if (day >= 1 && day <= days) w.setProp(cell, Prop::Text, std::to_string(day));
        }
        w.DISPLAY();
    };
    // Only a day cell or Cancel gets focus colours: blue and bold for the focused one, maroon and
    // normal for every other cell. Cells already maroon are skipped.
    auto focusColours = [&](int focused) {
        if (!((focused >= FirstCell && focused <= LastCell) || focused == CancelButton)) return;
        w.setProp(focused, Prop::FontColor, Blue);
        w.setProp(focused, Prop::FontStyle, Bold);
        for (int cell = FirstCell; cell <= LastCell; ++cell) {
            if (cell == focused || w.propInt(cell, Prop::FontColor) == Maroon) continue;
            w.setProp(cell, Prop::FontColor, Maroon);
            w.setProp(cell, Prop::FontStyle, Normal);
        }
    };

    w.OPEN();
    dressWindow(w, dressing);
    layout();
    // Example: with offset 3 and day 10, the cell is 13 + 3 + 10 - 1 = 25.
    w.SELECT(FirstCell + offset + DAY(date) - 1);
    // The arrows move through the month: Up and Down a week, Left and
    // Right a day, within the days shown.
    for (int cell = FirstCell; cell <= LastCell; ++cell) {
        int slot = 1;
        for (int k : {Key::Up, Key::Down, Key::Left, Key::Right}) w.setProp(cell, Prop::Alrt, k, slot++);
    }
    auto arrow = [&](int field, int key) {
        // Example: Up from cell 15 leads to 8, which is outside the grid, so nothing moves. A move
        // to a hidden cell is ignored as well.
        const int step = key == Key::Up ? -7 : key == Key::Down ? 7 : key == Key::Left ? -1 : key == Key::Right ? 1 : 0;
        const int to = field + step;
        if (step && field >= FirstCell && field <= LastCell && to >= FirstCell && to <= LastCell && w.visible(to))
            w.SELECT(to);
    };

    DayNumber result = date;
    bool chosen = false;
    while (w.ACCEPT()) {
        if (dressEvent(w, dressing)) continue;
        const int event = w.EVENT();
        const int field = w.FIELD();
        if (event == Event::AlertKey) {
            arrow(field, KEYCODE());
        } else if (event == Event::Selected) {
            focusColours(field);
        } else if ((field == 3 || field == 5) && (event == Event::NewSelection || event == Event::Accepted)) {
            date = DATE(month, 1, year);
            layout();
        } else if (event == Event::Accepted && field >= FirstCell && field <= LastCell) {
            result = DATE(month, field - FirstCell - offset + 1, year);
            chosen = true;
            w.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && field == CancelButton) {
            // Cancel returns the date received, which may be 0.
            result = received;
            chosen = true;
            w.POST(Event::CloseWindow);
        } else if (event == Event::Rejected) {
            tellRejected(w);
        }
    }
    // Closed by the close box: the date shown.
    if (!chosen) result = date;
    undressWindow(w, dressing);
    w.CLOSE();
    // The response is 2 whichever way the window closed.
    model::GLO_Response = 2;
    return result;
}

}  // namespace ui
