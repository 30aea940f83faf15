// The asset queue viewer.
#include "reports/view_asset_queue.h"

#include "platform/windows/rejected.h"
#include "platform/windows/control_list.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "reports/asset_queue.h"

#include <memory>

namespace reports {

using namespace platform;

void ViewAssetQueue()
{
    // The list reads AssetQueue live through two callbacks: the count gives the rows, and each
    // cell is fetched by 1-based row and field, so row 1 is entries()[0]. Field numbers outside 1
    // to 6 give an empty text.
    auto rows = std::make_shared<FunctionListSource>(
        [] { return static_cast<int>(AssetQueue.RECORDS()); },
        [](int row, int field) -> std::string {
            const AssetQueueEntry& e = AssetQueue.entries()[std::size_t(row - 1)];
            switch (field) {
            case 1: return e.NO;
            case 2: return e.SCODE;
            case 3: return e.IND;
            case 4: return e.GRP;
            case 5: return e.CC;
            case 6: return e.DEP;
            default: return {};
            }
        });
    // The list's format defines six columns in the same order as the callback's fields 1 to 6, so
    // a change to one must be matched in the other.
    Window w(WINDOW("AssetQueue").at(0, 0, 360, 200).center().controls({
        SHEET({TAB("Tab 1", {LIST()
                                 .name("?List1")
                                 .at(8, 20, 336, 140)
                                 .vscroll()
                                 .format("36L(2)~Asset~@s8@24L(2)@s5@8L(2)@s1@"
                                         "88L(2)~Grp~@s25@88L(2)~Cc~@s25@88L(2)~Dep~@s25@")
                                 .from(rows)})
                   .name("?Tab1")})
            .name("?Sheet1")
            .at(4, 4, 352, 164),
        BUTTON("OK").name("?OkButton").at(244, 176, 50, 16).isDefault(),
        BUTTON("Cancel").name("?CancelButton").at(300, 176, 50, 16),
    }));
    // The controls are looked up by name once the window is built, and the event checks below
    // compare FIELD() against these numbers.
    const int ok = w.FEQ("?OkButton");
    const int cancel = w.FEQ("?CancelButton");
    const int list = w.FEQ("?List1");
    w.OPEN();
    while (w.ACCEPT()) {
        const int event = EVENT();
        // When the window opens, focus goes to the list.
        if (event == Event::OpenWindow) {
            w.SELECT(list);
        } else if (event == Event::GainFocus) {
            // Regaining focus redisplays the window, so the list is redrawn from AssetQueue's
            // current entries.
            w.DISPLAY();
        } else if (event == Event::Rejected) {
            tellRejected(w);
        } else if (event == Event::Accepted && (FIELD() == ok || FIELD() == cancel)) {
            w.POST(Event::CloseWindow);
        }
    }
    w.CLOSE();
}

}  // namespace reports
