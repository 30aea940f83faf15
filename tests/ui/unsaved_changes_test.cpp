// A change typed into a window is what its fields show now that they did
// not show when it opened (a text typed back is none; a list's highlighted
// row is none, a drop list's choice is one), and the windows asked about
// are only the open ones that hold such a change, named by their titles.
// Work under way is held in the same list, named by its own name, while
// it has not ended.
#include "ui/unsaved_changes.h"

#include "platform/windows/control_list.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/window.h"
#include "platform/windows/window_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace platform;

namespace ui {
// A failed check shows the held work by its kind and name.
inline void PrintTo(const WorkHeld& w, std::ostream* os)
{
    *os << (w.kind == HeldWork::TypedChange ? "typed change " : "under way ") << '"' << w.name << '"';
}
}  // namespace ui

namespace {

struct UnsavedChanges : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};

    // An edit window on a thread of its own: its fields are its whole state;
    // "?Save" takes what they show as stored.
    void openEditWindow(const std::string& title)
    {
        runtime.START([title] {
            std::string text = "as stored", on = "0", choice = "A";
            auto rows = std::make_shared<VectorListSource>(std::vector<std::vector<std::string>>{{"one"}, {"two"}});
            Window w(WINDOW(title).at(0, 0, 200, 120).controls({
                ENTRY("@s20").at(4, 4, 100, 10).name("?Text").use(USE(text)),
                CHECK("On").at(4, 18, 40, 10).name("?On").use(USE(on)).values("1", "0"),
                OPTION("", {RADIO("A").at(4, 32, 30, 10).value("A").name("?A"),
                            RADIO("B").at(40, 32, 30, 10).value("B").name("?B")})
                    .at(2, 30, 80, 14)
                    .name("?Choice")
                    .use(USE(choice)),
                LIST().at(4, 48, 80, 10).drop().format("80L(2)@s20@").from(rows).name("?Drop"),
                LIST().at(4, 62, 80, 30).format("80L(2)@s20@").from(rows).name("?List"),
                BUTTON("&Save").at(100, 100, 40, 14).name("?Save"),
                BUTTON("&Close").at(150, 100, 40, 14).name("?Close"),
            }));
            w.OPEN();
            ui::ShownFields shown(w);
            const ui::UnsavedChange unsaved(w, [&] { return shown.changed(); });
            while (w.ACCEPT()) {
                if (w.EVENT() != Event::Accepted) continue;
                if (w.FIELD() == w.FEQ("?Save")) shown.settle();
                if (w.FIELD() == w.FEQ("?Close")) w.POST(Event::CloseWindow);
            }
        });
        user.run();
        ASSERT_TRUE(user.hasWindow(title));
    }
};

TEST_F(UnsavedChanges, AChangeIsWhatTheFieldsShowAndNotWhatTheyShowedAtOpening)
{
    struct Case {
        const char* what;
        std::function<void(DriverWindow)> act;
        bool change;
    };
    const Case cases[] = {
        {"nothing done", [](DriverWindow) {}, false},
        {"a text typed and accepted", [](DriverWindow w) { w.type("?Text", "typed"); }, true},
        {"a text typed, not yet accepted",
         [](DriverWindow w) {
             w.focus("?Text");
             WindowInput(w.window()).text(w.feq("?Text"), "as stored, and more");
         },
         true},
        {"a text typed back to what it was",
         [](DriverWindow w) {
             w.type("?Text", "typed");
             w.type("?Text", "as stored");
         },
         false},
        {"a box ticked", [](DriverWindow w) { w.check("?On", true); }, true},
        {"another option chosen", [](DriverWindow w) { w.pickRadio("?B"); }, true},
        {"a drop list's choice", [](DriverWindow w) { w.pickRow("?Drop", 2); }, true},
        {"a list's row highlighted", [](DriverWindow w) { w.pickRow("?List", 2); }, false},
        {"a change saved",
         [](DriverWindow w) {
             w.type("?Text", "typed");
             w.press("?Save");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        openEditWindow("Edit");
        c.act(user.window("Edit"));
        user.run();
        EXPECT_EQ(ui::windowsHoldingChanges(), c.change ? std::vector<std::string>{"Edit"} : std::vector<std::string>{});
        user.window("Edit").press("?Close");
        user.run();
        ASSERT_FALSE(user.hasWindow("Edit"));
        EXPECT_TRUE(ui::windowsHoldingChanges().empty()) << "a closed window holds nothing";
    }
}

TEST_F(UnsavedChanges, OnlyTheOpenWindowsHoldingAChangeAreNamedInTheOrderTheyOpened)
{
    for (const char* title : {"First", "Second", "Third"}) openEditWindow(title);
    user.window("Third").type("?Text", "typed");
    user.window("First").check("?On", true);
    EXPECT_EQ(ui::windowsHoldingChanges(), (std::vector<std::string>{"First", "Third"}));
    user.window("First").press("?Close");
    user.run();
    EXPECT_EQ(ui::windowsHoldingChanges(), std::vector<std::string>{"Third"});
    for (const char* title : {"Second", "Third"}) user.window(title).press("?Close");
    user.run();
    EXPECT_TRUE(ui::windowsHoldingChanges().empty());
}

// Work under way (a print) is held beside the typed changes, in the order
// they registered, by its own name and only until it ends; the question
// about typed changes still names only those.
TEST_F(UnsavedChanges, WorkUnderWayIsHeldBesideTheChangesUntilItEnds)
{
    openEditWindow("Edit");
    bool ended = false;
    runtime.START([&] {
        Window w(WINDOW("Printing").at(0, 0, 100, 40).controls({BUTTON("Cancel").at(4, 4, 40, 14).name("?Cancel")}));
        w.OPEN();
        const ui::WorkHolder held(w, ui::HeldWork::UnderWay, [&] { return !ended; }, "Printing Asset Listing");
        while (w.ACCEPT())
            if (w.EVENT() == Event::Accepted) w.POST(Event::CloseWindow);
    });
    user.run();
    user.window("Edit").type("?Text", "typed");
    EXPECT_EQ(ui::workHeld(), (std::vector<ui::WorkHeld>{{ui::HeldWork::TypedChange, "Edit"},
                                                        {ui::HeldWork::UnderWay, "Printing Asset Listing"}}));
    EXPECT_EQ(ui::windowsHoldingChanges(), std::vector<std::string>{"Edit"});
    ended = true;
    EXPECT_EQ(ui::workHeld(), (std::vector<ui::WorkHeld>{{ui::HeldWork::TypedChange, "Edit"}}));
    ended = false;
    user.window("Printing").press("?Cancel");
    user.run();
    EXPECT_EQ(ui::workHeld(), (std::vector<ui::WorkHeld>{{ui::HeldWork::TypedChange, "Edit"}})) << "its window closed";
    user.window("Edit").press("?Close");
    user.run();
    EXPECT_TRUE(ui::workHeld().empty());
}

// A run held by no window (a reset followed by the register's
// recalculation) is named once, by its own name, through each of its
// windows on its thread, whatever name they hold their work under; work
// under way on another thread is named beside it.
TEST_F(UnsavedChanges, ARunIsNamedOnceThroughEveryWindowOfItsThread)
{
    const auto progressWindow = [](const char* title, const char* heldAs) {
        Window w(WINDOW(title).at(0, 0, 100, 40).controls({BUTTON("Cancel").at(4, 4, 40, 14).name("?Cancel")}));
        w.OPEN();
        const ui::WorkHolder held(w, ui::HeldWork::UnderWay, [] { return true; }, heldAs);
        while (w.ACCEPT())
            if (w.EVENT() == Event::Accepted) w.POST(Event::CloseWindow);
    };
    bool runEnded = false;
    runtime.START([&] {
        const ui::RunHeld run("Resetting Group values for Assets");
        progressWindow("Resetting", "Resetting Group values for Assets");
        progressWindow("Recalculating", "Recalculating Depreciation Values");
        runEnded = true;
    });
    runtime.START([&] { progressWindow("Printing", "Printing Asset Listing"); });
    user.run();
    const std::vector<ui::WorkHeld> both{{ui::HeldWork::UnderWay, "Resetting Group values for Assets"},
                                         {ui::HeldWork::UnderWay, "Printing Asset Listing"}};
    EXPECT_EQ(ui::workHeld(), both) << "the run's first window";
    user.window("Resetting").press("?Cancel");
    user.run();
    ASSERT_TRUE(user.hasWindow("Recalculating"));
    EXPECT_EQ(ui::workHeld(), both) << "the run's next window is the run";
    EXPECT_EQ(ui::heldWorkMessage(ui::workHeld(), "Backup closes this station's other windows."),
              "Work that has not ended is under way:|Resetting Group values for Assets|Printing Asset Listing|Let it "
              "end or cancel it there first: Backup closes this station's other windows.");
    user.window("Recalculating").press("?Cancel");
    user.run();
    ASSERT_TRUE(runEnded);
    EXPECT_EQ(ui::workHeld(), (std::vector<ui::WorkHeld>{{ui::HeldWork::UnderWay, "Printing Asset Listing"}}));
    user.window("Printing").press("?Cancel");
    user.run();
    EXPECT_TRUE(ui::workHeld().empty());
}

}  // namespace
