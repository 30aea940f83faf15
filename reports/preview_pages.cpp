// The report preview window (see preview_pages.h).
//
// State of an open preview:
//   1. 1 <= current <= total: current is the first page shown (the zoomed
//      page in a zoom mode) and the value of the "&Page:" spin box.
//   2. 1 <= across, down <= 10; perScreen = across x down of the grid last
//      built; lastAcross/lastDown are 0 while no grid is built (zoomed).
//   3. The view shows a grid exactly when zoom is None.
// Every command changes the state and then lays the window out again, so
// what is shown always follows from the state alone.
#include "reports/preview_pages.h"

#include "reports/preview_dialogs.h"
#include "reports/preview_layout.h"

#include "model/globals.h"
#include "platform/windows/message_box.h"
#include "platform/reports/page_view.h"
#include "platform/windows/popup.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <memory>
#include <string>

namespace reports {

using namespace platform;

namespace {

// Only the window's opening size; layout() reads the actual width and height each time.
constexpr int WindowWidth = 460, WindowHeight = 290;
constexpr int ToolbarHeight = 18;

// The zoom menu's items and the zoom popup's entries, in mode order.
constexpr std::array<PreviewZoom, 7> ZoomModes{PreviewZoom::None,      PreviewZoom::PageWidth,  PreviewZoom::Percent50,
                                               PreviewZoom::Percent75, PreviewZoom::Percent100, PreviewZoom::Percent200,
                                               PreviewZoom::Percent300};
// Index k means the same mode in all three arrays: zoomItem's k selects ZoomModes[k], and the
// popup's choice n selects ZoomModes[n - 1]. Their order must stay the same.
constexpr std::array<const char*, 7> ZoomItemNames{"?NoZoom", "?PageWidth", "?Zoom50", "?Zoom75",
                                                   "?Zoom100", "?Zoom200", "?Zoom300"};
constexpr std::array<const char*, 7> ZoomPopupTexts{"No Zoom", "Page Width", "50%", "75%", "100%", "200%", "300%"};

// The spins write straight into the ints passed here, and the custom view fills the whole client
// area below the toolbar's controls.
WindowSpec previewWindow(int& current, int& across, int& down, std::shared_ptr<PageView> view)
{
    const char* nextTip = "View the next page or pages of the report";
    return WINDOW("Report Preview")
        .at(0, 0, WindowWidth, WindowHeight)
        .center()
        .resize()
        .maxBox()
        .status({-1, 90, 80})
        .controls({
            MENUBAR({
                MENU("&File", {
                    ITEM("&Print").name("?Print").msg("Print the report").tip("Print the report"),
                    ITEM("E&xit").name("?Exit").msg("Exit without printing the report").tip("Exit without printing the report"),
                }),
                MENU("&View", {
                    ITEM("&Next Page(s)").name("?NextPage").msg(nextTip).tip(nextTip),
                    ITEM("&Previous Page(s)").name("?PreviousPage").msg(nextTip).tip(nextTip),
                    ITEM("&Jump to a page").name("?JumpToPage").msg("Jump to a specific page of the report").tip("Jump to a specific page of the report"),
                    ITEM("&Change Display").name("?ChangeDisplay").msg("Change the number of pages displayed").tip("Change the number of pages displayed"),
                }).name("?ViewMenu"),
                MENU("&Zoom", {
                    ITEM("No &Zoom").name(ZoomItemNames[0]),
                    ITEM("Page &Width").name(ZoomItemNames[1]),
                    ITEM("&50 Percent").name(ZoomItemNames[2]),
                    ITEM("&75 Percent").name(ZoomItemNames[3]),
                    ITEM("&100 Percent").name(ZoomItemNames[4]),
                    ITEM("&200 Percent").name(ZoomItemNames[5]),
                    ITEM("&300 Percent").name(ZoomItemNames[6]),
                }),
            }),
            TOOLBAR({
                BUTTON("Print").at(2, 2, 32, 14).name("?PrintButton").tip("Print this report"),
                BUTTON("Exit").at(36, 2, 32, 14).name("?ExitButton").tip("Exit without printing the report"),
                BUTTON("Zoom").at(74, 2, 32, 14).name("?ZoomButton").tip("Zoom in on a page of the report"),
                PROMPT("&Page:").at(114, 5, 22, 10),
                SPIN("@n4").at(138, 3, 40, 12).name("?CurrentPage").use(USE(current)),
                PROMPT("&Across:").at(186, 5, 28, 10),
                SPIN("@n2").at(216, 3, 30, 12).name("?PagesAcross").use(USE(across)).range(1, 10)
                    .tip("Select the number of thumbnails in a row"),
                PROMPT("&Down:").at(254, 5, 24, 10),
                SPIN("@n2").at(280, 3, 30, 12).name("?PagesDown").use(USE(down)).range(1, 10)
                    .tip("Select the number of thumbnails in a column"),
            }).at(0, 0, WindowWidth, ToolbarHeight),
            CUSTOM(std::move(view)).name("?Pages").at(0, 0, WindowWidth, WindowHeight).cursor(Cursor::Cross),
        });
}

class Preview {
public:
    // view_ is declared before w_, so it is built before the window spec takes it. The spins' and
    // view's FEQs are looked up once.
    explicit Preview(const PageQueue& pages)
        : total_(static_cast<int>(pages.size())), view_(std::make_shared<PageView>(pages)),
          w_(previewWindow(current_, across_, down_, view_))
    {
        pageSpin_ = w_.FEQ("?CurrentPage");
        acrossSpin_ = w_.FEQ("?PagesAcross");
        downSpin_ = w_.FEQ("?PagesDown");
        viewFeq_ = w_.FEQ("?Pages");
    }

    int run()
    {
        w_.OPEN();
        // A report that cannot be shown closes the window at once and returns PreviewNoPrint,
        // after open() has shown its message.
        if (!open()) {
            w_.CLOSE();
            return PreviewNoPrint;
        }
        while (w_.ACCEPT()) {
            // Each command is followed by layout(), so the window always matches the state.
            if (handle(w_.EVENT(), w_.FIELD())) layout();
        }
        w_.CLOSE();
        return print_ ? PreviewPrint : PreviewNoPrint;
    }

private:
    // Measures the first page and sets the window up; false (after telling
    // the user) when the report cannot be shown.
    bool open()
    {
        std::string error;
        if (total_ == 0) error = "The report has no pages.";
        else if (!measureQueuedPage(view_->pages(), 1, natural_, error))
            error = "Page 1 of the report cannot be shown.|" + error;
        if (!error.empty()) {
            MESSAGE(error, "Report Preview", Icon::Exclamation);
            return false;
        }
        // Page 1's shape sets the ratio of every grid cell.
        ratio_ = natural_.height / natural_.width;
        current_ = 1;
        across_ = down_ = 1;
        zoom_ = PreviewZoom::None;
        // With one page there is nothing to move through, so the View menu and all three spins are
        // disabled. Otherwise the page spin's range and tip name 1 to total.
        if (total_ == 1) {
            w_.DISABLE(w_.FEQ("?ViewMenu"));
            w_.DISABLE(pageSpin_);
            w_.DISABLE(acrossSpin_);
            w_.DISABLE(downSpin_);
        } else {
            w_.setProp(pageSpin_, Prop::RangeLow, 1);
            w_.setProp(pageSpin_, Prop::RangeHigh, total_);
            w_.setProp(pageSpin_, Prop::Tip, "Enter a page number from 1 to " + std::to_string(total_));
        }
        // Alerting PgUp and PgDn makes them arrive as AlertKey events, handled as Next and
        // Previous.
        w_.ALERT(Key::PgUp);
        w_.ALERT(Key::PgDn);
        layout();
        return true;
    }

    // One event; true when it was a command (the window is laid out again).
    bool handle(int event, int field)
    {
        switch (event) {
        // A resize changes no state but needs the grid recomputed for the new size.
        case Event::Sized: return true;
        case Event::AlertKey:
            if (KEYCODE() == Key::PgDn) next();
            else if (KEYCODE() == Key::PgUp) previous();
            else return false;
            return true;
        case Event::MouseDown:
            if (field != viewFeq_) return false;
            click(w_.MOUSEX(), w_.MOUSEY());
            return true;
        // A spin arrow (NewSelection) and a typed entry (Accepted) both go through spinChanged.
        case Event::NewSelection: return spinChanged(field);
        case Event::Accepted: break;
        default: return false;
        }
        if (spinChanged(field)) return true;
        if (field == w_.FEQ("?Print") || field == w_.FEQ("?PrintButton")) {
            print_ = true;
            w_.POST(Event::CloseWindow);
            // Print and Exit return false because the window is closing and needs no layout.
            return false;
        }
        if (field == w_.FEQ("?Exit") || field == w_.FEQ("?ExitButton")) {
            w_.POST(Event::CloseWindow);
            return false;
        }
        if (field == w_.FEQ("?NextPage")) next();
        else if (field == w_.FEQ("?PreviousPage")) previous();
        else if (field == w_.FEQ("?JumpToPage")) current_ = std::clamp(JumpToPage(current_, total_), 1, total_);
        else if (field == w_.FEQ("?ChangeDisplay")) ChangeDisplay(across_, down_);
        else if (field == w_.FEQ("?ZoomButton")) zoomPopup();
        else if (int item = zoomItem(field); item >= 0) zoom_ = ZoomModes[static_cast<std::size_t>(item)];
        else return false;
        return true;
    }

    bool spinChanged(int field)
    {
        if (field == pageSpin_) {
            current_ = std::clamp(current_, 1, total_);
        } else if (field == acrossSpin_ || field == downSpin_) {
            across_ = std::clamp(across_, 1, 10);
            down_ = std::clamp(down_, 1, 10);
            // A change to across or down returns to the grid, the only view these spins affect.
            zoom_ = PreviewZoom::None;
        } else {
            return false;
        }
        return true;
    }

    int zoomItem(int field) const
    {
        for (std::size_t k = 0; k < ZoomItemNames.size(); ++k)
            if (field == w_.FEQ(ZoomItemNames[k])) return static_cast<int>(k);
        return -1;
    }

    void next()
    {
        if (zoom_ == PreviewZoom::None) {
            // A whole screen is advanced only if the next screen's first page exists: with 4 per
            // screen and 6 pages, page 1 goes to 5, and 5 stays at 5.
            if (current_ + perScreen_ <= total_) current_ += perScreen_;
        } else if (current_ < total_) {
            ++current_;
        }
    }

    void previous()
    {
        // From 5 with 4 per screen goes to 1, and so does 3, so the grid can realign on page 1.
        if (zoom_ == PreviewZoom::None) current_ = std::max(1, current_ - perScreen_);
        else if (current_ > 1) --current_;
    }

    void zoomPopup()
    {
        // "-" offers a mode unchecked, "+" shows the current one checked.
        std::string menu;
        for (std::size_t k = 0; k < ZoomModes.size(); ++k) {
            // A separator follows the first entry, setting No Zoom apart. The result of POPUP is
            // taken as the 1-based position among the seven entries, and any other value leaves
            // the zoom unchanged.
            if (k) menu += k == 1 ? "|-|" : "|";
            menu += (ZoomModes[k] == zoom_ ? "+" : "-") + std::string(ZoomPopupTexts[k]);
        }
        int chosen = POPUP(menu);
        if (chosen >= 1 && chosen <= static_cast<int>(ZoomModes.size()))
            zoom_ = ZoomModes[static_cast<std::size_t>(chosen - 1)];
    }

    void click(int x, int y)
    {
        // A click on a zoomed page returns to the grid. In the grid, cellAt gives a 1-based cell
        // or 0 for none, and the hit cell's page is shown at page width.
        if (zoom_ != PreviewZoom::None) {
            zoom_ = PreviewZoom::None;
            return;
        }
        if (int cell = view_->cellAt(x, y)) {
            current_ = static_cast<int>(view_->cells()[static_cast<std::size_t>(cell - 1)].page);
            zoom_ = PreviewZoom::PageWidth;
        }
    }

    void layout()
    {
        const int width = w_.propInt(0, Prop::Width), height = w_.propInt(0, Prop::Height);
        if (zoom_ == PreviewZoom::None) {
            // perScreen_ and the third status zone are set only when the grid's size changes.
            // Zeroing lastAcross_ and lastDown_ while zoomed forces this on return to the grid, so
            // "No Zoom" replaces the zoom text.
            if (across_ != lastAcross_ || down_ != lastDown_) {
                lastAcross_ = across_;
                lastDown_ = down_;
                perScreen_ = across_ * down_;
                w_.setProp(0, Prop::StatusText, "No Zoom", 3);
            }
            view_->showGrid(gridCells(width, height, across_, down_, ratio_, current_, total_));
            if (total_ > 1) {
                setEnabled(w_.FEQ("?PreviousPage"), current_ > 1);
                // The same test next() uses, so Next is enabled exactly when it would move.
                setEnabled(w_.FEQ("?NextPage"), current_ + perScreen_ <= total_);
            }
            w_.setProp(0, Prop::StatusText, pageStatusText(current_, perScreen_, total_), 2);
        } else {
            // The grid is gone: the next grid layout builds it afresh.
            lastAcross_ = lastDown_ = 0;
            double factor = zoomFactor(zoom_, width, natural_.width);
            view_->showZoomed(static_cast<std::size_t>(current_),
                              Rect{0, 0, static_cast<int>(natural_.width * factor), static_cast<int>(natural_.height * factor)});
            w_.setProp(0, Prop::StatusText, zoomStatusText(zoom_), 3);
            // One page at a time: Next and Previous step one page.
            if (total_ > 1) {
                setEnabled(w_.FEQ("?PreviousPage"), current_ > 1);
                setEnabled(w_.FEQ("?NextPage"), current_ < total_);
            }
            w_.setProp(0, Prop::StatusText, pageStatusText(current_, 1, total_), 2);
        }
        // The spins are redisplayed because commands change their variables in code.
        w_.DISPLAY(pageSpin_);
        w_.DISPLAY(acrossSpin_);
        w_.DISPLAY(downSpin_);
        assertState();
    }

    void setEnabled(int feq, bool on)
    {
        if (on) w_.ENABLE(feq);
        else w_.DISABLE(feq);
    }

    void assertState() const
    {
        assert(current_ >= 1 && current_ <= total_);
        assert(across_ >= 1 && across_ <= 10 && down_ >= 1 && down_ <= 10);
        // The view is zoomed exactly when zoom_ is not None; every layout() path shows one or the
        // other.
        assert(view_->zoomed() == (zoom_ != PreviewZoom::None));
    }

    int total_;
    int current_ = 1, across_ = 1, down_ = 1;
    int perScreen_ = 1, lastAcross_ = 0, lastDown_ = 0;
    PreviewZoom zoom_ = PreviewZoom::None;
    NaturalSize natural_;
    double ratio_ = 1;
    bool print_ = false;
    std::shared_ptr<PageView> view_;
    Window w_;
    int pageSpin_ = 0, acrossSpin_ = 0, downSpin_ = 0, viewFeq_ = 0;
};

}  // namespace

void PreviewPages(const PageQueue& pages)
{
    // GLO_Response reads 0 while the preview is open, then whatever run() returns.
    model::GLO_Response = 0;
    Preview preview(pages);
    model::GLO_Response = preview.run();
}

}  // namespace reports
