// The texts a window shows, measured as the Qt back end draws them: texts
// laid over each other are found, a text wider than its control is cut,
// and texts apart and whole are neither.
#include "tests/support/qt_screens.h"

#include "platform/qt/qt_display.h"
#include "platform/qt/qt_shown_text.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace platform {
namespace {

struct ShownTextQt : ::testing::Test, testsupport::QtScreens {
    // Opens a window of these controls and answers what its texts show:
    // the cut ones and the pairs that run into each other.
    std::pair<std::set<std::string>, std::set<std::string>> measure(std::vector<ControlSpec> controls)
    {
        runtime.START([&controls] {
            Window w(WINDOW("Texts").at(0, 0, 260, 120).font("MS Sans Serif", 8).controls(std::move(controls)));
            w.OPEN();
            while (w.ACCEPT()) {}
        });
        settle();
        Window* w = only("Texts");
        EXPECT_NE(w, nullptr);
        std::set<std::string> cut, overlapping;
        if (!w) return {};
        const auto texts = qt::shownTexts(display.widgetOf(*w));
        for (const qt::ShownText& t : texts)
            if (t.cut) cut.insert(t.text.toStdString());
        for (const auto& [a, b] : qt::overlappingTexts(texts))
            overlapping.insert(a.text.toStdString() + "|" + b.text.toStdString());
        POST(Event::CloseWindow, 0, 1);
        settle();
        return {cut, overlapping};
    }
};

TEST_F(ShownTextQt, TextsLaidOverEachOtherOrCutAreFound)
{
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"Scrapped", "1"}});
    const auto [cut, overlapping] = measure({
        STRING("Sort Sequence").at(4, 4, 80, 10),
        STRING("First").at(8, 7, 40, 10),                       // three units below: over it
        PROMPT("Head Office Administration").at(120, 4, 30, 10),   // wider than its control
        GROUP("Orientation", {RADIO("Portrait").at(124, 22, 50, 10)}).at(120, 18, 100, 20),
        LIST().at(4, 50, 200, 40).format("20L(2)~Type~@s8@40L(2)~No~@n3@").from(rows),
    });
    EXPECT_EQ(cut, (std::set<std::string>{"Head Office Administration", "Scrapped"}));
    EXPECT_EQ(overlapping, (std::set<std::string>{"Sort Sequence|First", "Orientation|Portrait"}));
}

// A string's text is often data (a path, a name) as wide as it happens to
// be: it takes the room beside it, and at the window's edge the window
// widens; a control beside it still holds its own place.
TEST_F(ShownTextQt, AStringWiderThanItsPlaceTakesTheRoomBesideIt)
{
    const std::string path = "Written to /srv/registers/Kowhai Engineering Holdings/KOWHAI/EXPORT.TXT";
    const auto [cut, overlapping] = measure({
        STRING(path).at(8, 8, 120, 10),
        STRING("Plant and Machinery Halls").at(8, 24, 40, 10),   // only up to the button
        BUTTON("OK").at(52, 22, 40, 14),
        GROUP("Location", {STRING("Head Office Administration").at(12, 54, 30, 10)}).at(8, 40, 120, 30),
    });
    EXPECT_EQ(cut, std::set<std::string>{"Plant and Machinery Halls"});
    EXPECT_EQ(overlapping, std::set<std::string>{});
}

TEST_F(ShownTextQt, TextsApartAndWholeAreNeither)
{
    auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"Scrapped", "1"}});
    const auto [cut, overlapping] = measure({
        STRING("Sort Sequence").at(4, 4, 80, 10),
        STRING("First").at(8, 14, 40, 10),
        STRING("Head Office Administration").at(120, 4, 130, 10),
        GROUP("Orientation", {RADIO("Portrait").at(124, 30, 50, 10)}).at(120, 18, 100, 26),
        LIST().at(4, 50, 200, 40).format("60L(2)~Type~@s8@40L(2)~No~@n3@").from(rows),
    });
    EXPECT_EQ(cut, std::set<std::string>{});
    EXPECT_EQ(overlapping, std::set<std::string>{});
}

}  // namespace
}  // namespace platform
