// The report preview driven as a user would: paging, the grid, zooms, the
// dialogs, the answer it gives, and reports it cannot show.
#include "reports/preview_pages.h"
#include "reports/print_pages.h"

#include "model/globals.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/reports/page_file.h"
#include "platform/reports/page_print_request.h"
#include "platform/reports/page_view.h"
#include "platform/windows/popup.h"
#include "platform/windows/window_input.h"
#include "platform/values/time_slice.h"
#include "tests/support/counted_print_job.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace reports {
namespace {

using namespace platform;

using testsupport::CountedPrintJob;

// A report of n A4 pages, each saying its number.
PageQueue writePages(int n)
{
    PageQueue queue;
    // With no pages, the queue comes back empty and no page directory is made; the "no pages" case
    // of the cannot-be-shown test hands exactly this empty queue to the preview.
    if (n == 0) return queue;
    std::string dir, error;
    // A failure to make the directory or write a page throws, so the test stops at once instead of
    // going on to preview a short or empty report.
    if (!makePageDirectory(dir, error)) throw std::runtime_error(error);
    for (int k = 1; k <= n; ++k) {
        Page page;
        // 21000 by 29700 is A4's 210 by 297 mm in hundredths of a millimetre.
        page.width = 21000;
        page.height = 29700;
        page.number = static_cast<std::uint32_t>(k);
        page.fonts.push_back(PageFont{});
        page.items.push_back(PageText{2000, 2000, 0, 0, TextAlign::Left, 0, {}, "Page " + std::to_string(k)});
        // Each page gets its own file, named from the directory and its number. The queue holds
        // the names in page order because k rises from 1 to n.
        std::string name = pageFileName(dir, page.number);
        if (!writePageFile(name, page, error)) throw std::runtime_error(error);
        queue.push_back(name);
    }
    return queue;
}

// Each test gets a headless display and a runtime that runs the preview. The Driver plays the
// user: it runs the runtime until the code waits for input, then presses, clicks and reads the
// windows.
struct PreviewTest : ::testing::Test {
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    PageQueue queue;
    // This is the preview's answer, copied from model::GLO_Response once PreviewPages returns. It
    // stays 0 until the preview closes.
    int answer = 0;

    // Only the queue held at the end is freed here. A test that opens a second report frees the
    // first queue itself before open replaces it.
    ~PreviewTest() override { freePageQueue(queue); }

    DriverWindow open(int pages)
    {
        // The pages are written before START, so the preview finds every file when it begins.
        // user.run() returns once the preview window waits for input, and only then can the window
        // be looked up by its title.
        queue = writePages(pages);
        runtime.START([this] {
            PreviewPages(queue);
            // GLO_Response is read right after PreviewPages returns. This is the value the caller
            // would use to decide whether to print.
            answer = model::GLO_Response;
        });
        user.run();
        return user.window("Report Preview");
    }
    static const PageView& view(DriverWindow& w)
    {
        // The ?Pages control is expected to carry a PageView as its custom data. This cast reaches
        // the view's cells, shown pages and zoom state, which the status bar does not show.
        return static_cast<const PageView&>(*w.window().control(w.feq("?Pages"))->d.custom);
    }
    // Status zone 2 holds the page text, such as "Page 2 of 3", and zone 3 holds the zoom text,
    // such as "No Zoom".
    static std::string zone(DriverWindow& w, int n) { return w.window().statusText(n); }
    static std::vector<std::size_t> shown(DriverWindow& w) { return view(w).shownPages(); }
    // A left click at the middle of a cell of the grid (1-based).
    void clickCell(DriverWindow& w, int cell)
    {
        // The cell number is 1-based and converted to the 0-based index. at() throws if the grid
        // has fewer cells.
        const Rect& at = view(w).cells().at(static_cast<std::size_t>(cell - 1)).at;
        // The click lands at the cell's centre. For a cell at x 1 with width 102, that is x 1 + 51
        // = 52.
        WindowInput(w.window()).mouse(Event::MouseDown, w.feq("?Pages"), at.x + at.width / 2, at.y + at.height / 2);
        user.run();
    }
    void clickZoomed(DriverWindow& w)
    {
        // This fixed point near the control's corner is clicked while zoomed. The test below shows
        // that a click there takes the view back to the grid.
        WindowInput(w.window()).mouse(Event::MouseDown, w.feq("?Pages"), 20, 20);
        user.run();
    }
    void grid(DriverWindow& w, int across, int down)
    {
        w.spin("?PagesAcross", std::to_string(across));
        w.spin("?PagesDown", std::to_string(down));
    }
};

TEST_F(PreviewTest, PagingZoomingAndJumpingThroughAThreePageReport)
{
    auto w = open(3);
    EXPECT_EQ(zone(w, 2), "Page 1 of 3");
    EXPECT_EQ(zone(w, 3), "No Zoom");
    EXPECT_EQ(shown(w), (std::vector<std::size_t>{1}));
    EXPECT_EQ(w.read("?CurrentPage"), "1");
    // The tip states the valid range, from 1 to the page count.
    EXPECT_EQ(w.window().prop(w.feq("?CurrentPage"), Prop::Tip), "Enter a page number from 1 to 3");
    EXPECT_EQ(w.window().prop(w.feq("?Pages"), Prop::Cursor), Cursor::Cross);
    // On page 1 Previous is disabled; Next stays enabled while later pages exist.
    EXPECT_FALSE(w.enabled("?PreviousPage"));
    EXPECT_TRUE(w.enabled("?NextPage"));

    // Next by menu and by key; the last page stops it.
    w.menu("?NextPage");
    EXPECT_EQ(zone(w, 2), "Page 2 of 3");
    EXPECT_EQ(w.read("?CurrentPage"), "2");
    w.key(Key::PgDn);
    EXPECT_EQ(shown(w), (std::vector<std::size_t>{3}));
    EXPECT_FALSE(w.enabled("?NextPage"));
    // PgDn on the last page is ignored and leaves page 3 in view.
    w.key(Key::PgDn);
    EXPECT_EQ(zone(w, 2), "Page 3 of 3");
    w.key(Key::PgUp);
    EXPECT_EQ(zone(w, 2), "Page 2 of 3");

    // A zoom shows the current page alone at its natural size times the factor.
    NaturalSize natural;
    std::string error;
    // Every page is written the same size, so page 1's natural size also serves for page 2, which
    // is zoomed next.
    ASSERT_TRUE(measureQueuedPage(queue, 1, natural, error));
    w.menu("?Zoom200");
    EXPECT_TRUE(view(w).zoomed());
    EXPECT_EQ(view(w).zoomPage(), 2u);
    // At 200% the zoomed rectangle is the natural size times 2, truncated to int.
    EXPECT_EQ(view(w).zoomRect().width, static_cast<int>(natural.width * 2));
    EXPECT_EQ(view(w).zoomRect().height, static_cast<int>(natural.height * 2));
    EXPECT_EQ(zone(w, 3), "Zoom (200%)");
    EXPECT_EQ(zone(w, 2), "Page 2 of 3");
    w.menu("?PageWidth");
    // Page Width makes the zoomed page as wide as the window, which is property 0's width.
    EXPECT_EQ(view(w).zoomRect().width, w.window().propInt(0, Prop::Width));
    EXPECT_EQ(zone(w, 3), "Zoom (Page Width)");

    // The zoom button offers every mode with the current one checked.
    w.press("?ZoomButton");
    ASSERT_TRUE(user.popupWaiting());
    std::vector<std::string> texts;
    for (const PopupItem& item : user.popup().items) {
        // Separators are recorded as "-", so the list below also checks where the separator falls;
        // only "Page Width" may be checked, since it is the zoom in force.
        texts.push_back(item.separator ? "-" : item.text);
        if (!item.separator) {
            EXPECT_EQ(item.checked, item.text == "Page Width") << item.text;
        }
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"No Zoom", "-", "Page Width", "50%", "75%", "100%", "200%", "300%"}));
    // choose counts the items from 1 and skips the separator: No Zoom 1, Page Width 2, 50% 3, 75%
    // 4. That is also why choose(1) below returns to No Zoom.
    user.choose(4);   // 75%
    EXPECT_EQ(zone(w, 3), "Zoom (75%)");
    w.press("?ZoomButton");
    user.choose(1);
    EXPECT_FALSE(view(w).zoomed());
    EXPECT_EQ(zone(w, 3), "No Zoom");

    // Jump: OK takes the chosen page, Cancel keeps the current one.
    w.menu("?JumpToPage");
    auto jump = user.window("Jump to a Report Page");
    // The jump dialog opens showing the current page.
    EXPECT_EQ(jump.read("?Page"), "2");
    jump.spin("?Page", "3");
    jump.press("?OK");
    EXPECT_EQ(zone(w, 2), "Page 3 of 3");
    w.menu("?JumpToPage");
    user.window("Jump to a Report Page").spin("?Page", "1");
    user.window("Jump to a Report Page").press("?Cancel");
    // Cancel discards the 1 typed into the dialog, so page 3 stays.
    EXPECT_EQ(zone(w, 2), "Page 3 of 3");

    // Change Display: a 2 x 2 grid from page 3 shows page 3 alone.
    w.menu("?ChangeDisplay");
    auto change = user.window("Change the Report Display");
    change.spin("?Across", "2");
    change.spin("?Down", "2");
    change.press("?OK");
    EXPECT_EQ(view(w).cells().size(), 4u);
    // The grid starts at the current page, 3. With only three pages, the other three cells stay
    // empty.
    EXPECT_EQ(shown(w), (std::vector<std::size_t>{3}));
    EXPECT_EQ(w.read("?PagesAcross"), "2");
    w.menu("?PreviousPage");
    // Previous steps back a screen of four from page 3, stops at page 1, and shows pages 1 to 3.
    EXPECT_EQ(zone(w, 2), "Pages 1-3 of 3");

    // Print closes the preview with the answer PreviewPrint. expectNothingWaiting confirms that no
    // message or popup was left behind.
    w.menu("?Print");
    EXPECT_FALSE(user.hasWindow("Report Preview"));
    EXPECT_EQ(answer, PreviewPrint);
    user.expectNothingWaiting();
}

TEST_F(PreviewTest, TwoByTwoGridOnFiveAndSixPages)
{
    auto w = open(5);
    grid(w, 2, 2);
    EXPECT_EQ(zone(w, 2), "Pages 1-4 of 5");
    EXPECT_EQ(shown(w), (std::vector<std::size_t>{1, 2, 3, 4}));
    w.menu("?NextPage");
    // Next moves a whole screen, from page 1 to page 5. Page 5 is the last, so it shows alone.
    EXPECT_EQ(zone(w, 2), "Page 5 of 5");
    ASSERT_EQ(view(w).cells().size(), 4u);
    EXPECT_EQ(shown(w), (std::vector<std::size_t>{5}));   // three hidden cells
    EXPECT_FALSE(w.enabled("?NextPage"));
    w.menu("?PreviousPage");
    EXPECT_EQ(zone(w, 2), "Pages 1-4 of 5");
    EXPECT_FALSE(w.enabled("?PreviousPage"));
    w.close();
    EXPECT_EQ(answer, PreviewNoPrint);
    // This queue is freed here because open(6) replaces it, and the destructor frees only the last
    // queue.
    freePageQueue(queue);

    auto six = open(6);
    grid(six, 2, 2);
    six.menu("?NextPage");
    EXPECT_EQ(zone(six, 2), "Pages 5-6 of 6");
    six.spin("?CurrentPage", "3");
    // A typed page number starts the screen there, giving pages 3 to 6. Page 6 is then visible, so
    // Next is disabled.
    EXPECT_EQ(zone(six, 2), "Pages 3-6 of 6");
    EXPECT_FALSE(six.enabled("?NextPage"));
    // A page past the end becomes the last page.
    six.spin("?CurrentPage", "99");
    EXPECT_EQ(six.read("?CurrentPage"), "6");
    six.menu("?Exit");
    EXPECT_EQ(answer, PreviewNoPrint);
}

TEST_F(PreviewTest, ClickingACellZoomsToItsPageAndClickingAgainReturnsToTheGrid)
{
    auto w = open(6);
    grid(w, 2, 2);
    // Cell 3 of the first 2 x 2 screen holds page 3. Clicking it zooms to that page at Page Width.
    clickCell(w, 3);
    EXPECT_TRUE(view(w).zoomed());
    EXPECT_EQ(view(w).zoomPage(), 3u);
    EXPECT_EQ(zone(w, 3), "Zoom (Page Width)");
    EXPECT_EQ(zone(w, 2), "Page 3 of 6");
    clickZoomed(w);
    EXPECT_FALSE(view(w).zoomed());
    EXPECT_EQ(zone(w, 3), "No Zoom");
    // Leaving the zoom rebuilds the grid from the zoomed page, so it starts at 3 and no longer at
    // 1.
    EXPECT_EQ(zone(w, 2), "Pages 3-6 of 6");
    // A new value across leaves a zoom for the grid.
    w.menu("?Zoom100");
    // A change to the across count ends the 100% zoom. The grid becomes 3 across by 2 down, which
    // is 6 cells.
    w.spin("?PagesAcross", "3");
    EXPECT_FALSE(view(w).zoomed());
    EXPECT_EQ(view(w).cells().size(), 6u);
    // The grid follows the window's size.
    int before = view(w).cells().front().at.height;
    w.resize(700, 500);
    EXPECT_GT(view(w).cells().front().at.height, before);
    // The toolbar's print button gives the same answer as the Print menu.
    w.press("?PrintButton");
    EXPECT_EQ(answer, PreviewPrint);
}

TEST_F(PreviewTest, OnePageReportHasNothingToPageThrough)
{
    auto w = open(1);
    EXPECT_EQ(zone(w, 2), "Page 1 of 1");
    EXPECT_FALSE(w.enabled("?ViewMenu"));
    EXPECT_FALSE(w.enabled("?NextPage"));
    EXPECT_FALSE(w.enabled("?CurrentPage"));
    EXPECT_FALSE(w.enabled("?PagesAcross"));
    EXPECT_FALSE(w.enabled("?PagesDown"));
    // With the View menu disabled, the jump item cannot be reached, and the driver throws instead
    // of doing nothing.
    EXPECT_THROW(w.menu("?JumpToPage"), DriverError);
    w.key(Key::PgDn);
    EXPECT_EQ(zone(w, 2), "Page 1 of 1");
    w.close();   // the close box answers "do not print"
    EXPECT_EQ(answer, PreviewNoPrint);
}

TEST_F(PreviewTest, AReportThatCannotBeShownSaysWhyAndIsNotPrinted)
{
    struct Case {
        const char* name;
        int pages;
        bool damage;
        const char* says;
    };
    const Case cases[] = {
        {"damaged first page", 2, true, "damaged page file"},
        {"no pages", 0, false, "The report has no pages."},
    };
    for (const Case& c : cases) {
        queue = writePages(c.pages);
        // The first page file is rewritten with bytes that are not a page, so the preview fails to
        // read it.
        if (c.damage) std::ofstream(queue.front(), std::ios::binary | std::ios::trunc) << "TVPG not a page at all";
        // The answer is reset so that the previous case's value cannot satisfy this case's check.
        answer = 0;
        runtime.START([this] {
            PreviewPages(queue);
            answer = model::GLO_Response;
        });
        user.run();
        // When the report cannot be shown, the preview gives a message box instead of its window
        // and answers "do not print".
        ASSERT_TRUE(user.messageWaiting()) << c.name;
        EXPECT_EQ(user.message().caption, "Report Preview") << c.name;
        EXPECT_EQ(user.message().icon, Icon::Exclamation) << c.name;
        EXPECT_NE(user.message().text.find(c.says), std::string::npos) << c.name << ": " << user.message().text;
        user.answer(Button::OK);
        EXPECT_FALSE(user.hasWindow("Report Preview")) << c.name;
        EXPECT_EQ(answer, PreviewNoPrint) << c.name;
        freePageQueue(queue);
    }
}

TEST_F(PreviewTest, TheCallerPrintsThePreviewedPagesThroughThePrinter)
{
    // The printer records each request and holds it until the test answers it with an outcome.
    RecordingPagePrinter printer;
    setPagePrinter(&printer);
    queue = writePages(2);
    struct Case {
        PrintOutcome outcome;
        bool printed;
        bool message;
    };
    const Case cases[] = {
        {PrintOutcome::Printed, true, false},
        {PrintOutcome::Cancelled, false, false},
        {PrintOutcome::Failed, false, true},
    };
    for (const Case& c : cases) {
        // printed starts as the opposite of the expected result, so a PrintPages call that never
        // happens would fail the check.
        bool printed = !c.printed;
        runtime.START([&] {
            PreviewPages(queue);
            // The caller prints only when the preview answers PreviewPrint. It passes the queue, a
            // title and 2 copies, which the request must show unchanged.
            if (model::GLO_Response == PreviewPrint) printed = PrintPages(queue, "Company Information", 2);
        });
        user.run();
        user.window("Report Preview").menu("?Print");
        ASSERT_EQ(printer.requests().size(), 1u);
        const PagePrintRequest& request = *printer.requests().front();
        EXPECT_EQ(request.pages, queue);
        EXPECT_EQ(request.title, "Company Information");
        EXPECT_EQ(request.copies, 2);
        // The error text reaches the user only for the Failed outcome. Printed and Cancelled end
        // silently.
        printer.requests().front()->answerWith(c.outcome, "damaged page file: bad checksum");
        user.run();
        EXPECT_EQ(user.messageWaiting(), c.message);
        if (c.message) {
            EXPECT_NE(user.message().text.find("bad checksum"), std::string::npos);
            user.answer(Button::OK);
        }
        EXPECT_EQ(printed, c.printed);
        // An answered request leaves the printer's list, so each case again finds exactly one
        // request.
        EXPECT_TRUE(printer.requests().empty());
    }
    // The page printer is set globally, so it is cleared before the no-printer check and before
    // the tests that follow.
    setPagePrinter(nullptr);

    // With no printer at all the user is told so.
    runtime.START([&] { PrintPages(queue, "Company Information"); });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_NE(user.message().text.find("no printer"), std::string::npos);
    user.answer(Button::OK);
}

// A print from the preview's caller to a file that holds an older print,
// the print dialog answered with the test's job: a page per timer tick,
// the first as the progress window opens.
struct PrintToFile : PreviewTest {
    RecordingPagePrinter printer;
    const FixedSliceSteps onePage{1};
    testsupport::ScratchDir dir{"tarvel-print"};
    const std::string file = dir.file("Company Information.pdf");
    bool printed = false;

    PrintToFile()
    {
        setPagePrinter(&printer);
        // The file is given earlier contents, so each test can check whether a print replaced it.
        std::ofstream(file) << "the last print";
        // The queue holds one page, but the pages that go out are counted by the test's job.
        queue = writePages(1);
    }
    ~PrintToFile() override { setPagePrinter(nullptr); }
    // start runs PrintPages, lets it reach the printer, and answers with Printed and the given
    // job. The job then drives the progress window. Its ASSERTs only end start itself, so callers
    // wrap it in ASSERT_NO_FATAL_FAILURE.
    void start(std::unique_ptr<PrintJob> job)
    {
        printed = false;
        runtime.START([this] { printed = PrintPages(queue, "Company Information"); });
        user.run();
        ASSERT_EQ(printer.requests().size(), 1u);
        printer.requests().front()->answerWith(PrintOutcome::Printed, {}, std::move(job));
        user.run();
    }
    std::string held() const
    {
        // The whole file is read back, to be compared with what it held before or with the job's
        // output.
        std::stringstream text;
        text << std::ifstream(file).rdbuf();
        return text.str();
    }
};

// A print that ends otherwise than by its own end is told, naming the
// report and the file, which is as it was: the user's Cancel, the window
// closed by anything else (its close box), a page that fails.
TEST_F(PrintToFile, APrintThatDidNotHappenIsToldAndItsFileIsAsItWas)
{
    const std::string asItWas = "Company Information was not printed; " + file + " is as it was.";
    struct Case {
        const char* what;
        std::size_t failAt;
        // Each case takes the Printing window and ends the print its own way. The page-failure
        // case instead fires the tick that sends page 3.
        std::function<void(DriverWindow)> end;
        std::string told;
    };
    const Case cases[] = {
        {"Cancel", 0, [](DriverWindow w) { w.press("?ProgressCancel"); }, asItWas},
        {"the window's close box", 0, [](DriverWindow w) { w.close(); }, asItWas},
        {"a page that fails", 3, [this](DriverWindow) { user.fireTimers(); },
         "The report could not be printed.|page 3 is damaged|" + asItWas},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NO_FATAL_FAILURE(start(std::make_unique<CountedPrintJob>(5, file, c.failAt)));
        // start already sent page 1 as the progress window opened, so this tick sends page 2 and
        // leaves the print running.
        user.fireTimers();   // page 2
        ASSERT_TRUE(user.hasWindow("Printing"));
        c.end(user.window("Printing"));
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "Print");
        EXPECT_EQ(user.message().text, c.told);
        user.answer(Button::OK);
        user.run();
        EXPECT_FALSE(user.hasWindow("Printing"));
        EXPECT_FALSE(printed);
        // However the print ends, PrintPages returns false and the file still holds the earlier
        // print.
        EXPECT_EQ(held(), "the last print");
    }
}

// A Cancel pressed as the last page goes out, with the tick that finishes
// the print already waiting before it, finds the file in place: the print
// is printed and nothing is told, as for a print that simply ended.
TEST_F(PrintToFile, ACancelAsThePrintEndsFindsItPrinted)
{
    auto pages = std::make_unique<CountedPrintJob>(3, file);
    // The reference keeps the job readable after ownership moves into start.
    const CountedPrintJob& job = *pages;
    ASSERT_NO_FATAL_FAILURE(start(std::move(pages)));
    // Page 1 went out with start, so ticks 2 and 3 send the remaining pages.
    for (int tick = 2; tick <= 3; ++tick) user.fireTimers();
    ASSERT_EQ(job.done(), 3u);
    ASSERT_EQ(job.state(), PrintJob::State::Going) << "every page out, the finish next";
    Window& progress = user.window("Printing").window();
    // The finishing tick is queued ahead of the Cancel press. It is handled first, so the print is
    // already complete when Cancel arrives.
    WindowInput(progress).raise(Event::Timer);
    WindowInput(progress).press(progress.FEQ("?ProgressCancel"));
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_FALSE(user.hasWindow("Printing"));
    EXPECT_TRUE(printed);
    // The file now holds the job's three-page output in place of the earlier print.
    EXPECT_EQ(held(), CountedPrintJob::printed(3));
}

}  // namespace
}  // namespace reports
