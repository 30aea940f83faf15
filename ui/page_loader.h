// The browse page loader: shows a file one page at a time.
//
// It holds one page of records (as many entries as the list shows rows),
// reads the file's view forward or backward from the saved position of an
// entry already on the page, positions on a key value or on one exact
// record, scrolls by a row, a page or to either end, keeps the record
// buffer in step with the highlighted row, moves by a typed first letter
// and maps the scroll-bar thumb onto 100 key values built in advance
// (scroll_steps.h). It never counts the records of the file.
//
//   PageLoader page(CostCentre(), {"COS:CC_DESC"});
//   page.attach(window, list, changeButton, deleteButton);
//   page.setOrder({key, "COS:CC_DESC", true, StepFlags::Letters});
//   page.reset();
//   page.refresh(PageLoader::OnTop);
//
// Guarantees:
//  1. The page never holds more entries than the list shows rows; an entry
//     keeps the display fields, the first key field and the view position.
//  2. A read error other than the end of the file shows warning 35 naming
//     the file's label and closes the window (the loader posts CloseWindow);
//     a view that cannot be opened or positioned shows warning 36 and the
//     browse goes on.
//  3. getHighlighted re-reads the highlighted record under WATCH, so a
//     later save of it meets 89 when another station changed it meanwhile.
//  4. The thumb position runs 0 to 101: the index of the first step not
//     below the highlighted key, 0 for the first and 101 past the last.
#pragma once

#include "platform/files/keyed_file.h"
#include "platform/files/view.h"
#include "ui/scroll_steps.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class Window;
class ListSource;
}  // namespace platform

namespace ui {

// One sort order of a browse: the key, its first key field (for the
// first-letter locator and the steps), and whether the steps are built.
struct PageOrder {
    platform::KeyId key;
    std::string keyField;
    bool locator = true;
    bool steps = true;
    int stepFlags = StepFlags::Letters;
};

class PageLoader {
public:
    enum Refresh { None = 0, OnPosition = 1, OnQueue = 2, OnTop = 3, OnBottom = 4, OnCurrent = 5 };
    enum Locate { NoLocate = 0, OnValue = 2, OnEdit = 3 };

    PageLoader(platform::KeyedFile& file, std::vector<std::string> displayFields);

    // The window and its list; the Change and Delete buttons (0 when none)
    // follow whether the page is empty.
    void attach(platform::Window& window, int list, int changeButton, int deleteButton);
    // The list's rows: the page, one field per display field.
    std::shared_ptr<platform::ListSource> rows();
    void setFilter(std::function<bool()> filter) { view_.setFilter(std::move(filter)); }
    // Rewrites a row's shown texts while its record is in the buffer.
    void setRowTexts(std::function<void(std::vector<std::string>& shown)> rowTexts) { rowTexts_ = std::move(rowTexts); }
    void setOrder(const PageOrder& order);
    const PageOrder& order() const { return order_; }

    void reset();
    void closeView() { view_.CLOSE(); }
    void emptyPage();
    void refresh(Refresh mode);
    void locate(Locate mode);
    // Positions on text the user typed for the first key field: the first
    // record whose key is not below it. On a key that tells the cases apart
    // a text typed exactly as stored always reaches its record; when no
    // record begins with the text as typed, its upper case and then its
    // lower case are tried, and when none begins with any of them the list
    // stands where the upper-cased text falls, among codes written in
    // capitals. On a key that ignores case the text is located as it is.
    void locateTyped(const std::string& text);
    void scroll(int event);
    void selectionSync();
    void firstLetter(char typed);
    void thumb();
    void buildSteps();
    // Re-reads the highlighted record under WATCH into the buffer; false
    // when the page is empty or the record is gone.
    bool getHighlighted();
    void removeHighlighted();
    // Copies the highlighted entry's display fields into the record buffer.
    void copyHighlighted();

    int count() const { return static_cast<int>(page_.size()); }
    int choice() const { return choice_; }
    int thumbPosition() const { return thumb_; }
    int rowsShown() const;
    bool stepsBuilt() const { return !steps_.empty(); }
    // The steps as text (numbers in their plain form), for tests.
    std::vector<std::string> stepTexts() const;
    void clearNewSelectionPosted() { newSelectionPosted_ = false; }
    platform::View& view() { return view_; }

private:
    struct Entry {
        std::vector<std::string> shown;    // display fields as text
        std::vector<std::string> bytes;    // display fields as stored
        std::string keyBytes;              // the first key field as stored
        // Its record as read and the order it was read in: its position.
        std::int64_t id = 0;
        int key = -1;
        std::string image;
        mutable std::string position;      // made when first asked for
    };
    struct Step {
        std::string text;
        double number = 0;
    };

    // The records added; readOn: the view reads on from where it is, the
    // page's last record being the last it read (else it starts again at
    // the page's edge).
    int fill(int items, int direction, bool readOn = false);
    // A locate in two halves: the view set by the mode and the first record
    // found put alone on the page; then the page built around it.
    void findFirst(Locate mode);
    void showFound();
    bool keyTellsCasesApart() const;
    void settle(Refresh mode, int direction);
    Entry entryFromBuffer();
    const std::string& positionOf(const Entry& e) const;
    void copyEntry(const Entry& e);
    void highlight();
    void postNewSelection();
    void readFailed();
    const platform::FieldInfo& keyInfo() const;
    int stepIndexFor(const std::string& keyBytes) const;

    platform::KeyedFile& file_;
    platform::View view_;
    std::vector<const platform::FieldInfo*> fields_;
    std::function<void(std::vector<std::string>&)> rowTexts_;
    platform::Window* window_ = nullptr;
    int list_ = 0, change_ = 0, delete_ = 0;
    PageOrder order_;
    std::vector<Entry> page_;
    std::vector<Step> steps_;
    int choice_ = 0;
    int thumb_ = 0;
    bool pageFull_ = true;
    bool newSelectionPosted_ = false;
    std::string highlighted_;
};

}  // namespace ui
