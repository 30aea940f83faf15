// The browse window frame: every list window that shows the records of one
// data file and lets the user add, change, remove or pick one of them.
//
// A browse is a declaration (BrowseDeclaration: title, procedure key and
// rights, files, columns, sort orders, buttons, the update form) plus its
// own procedure, which runs the frame:
//
//   void BrowseCostCentres() { runBrowse(costCentreBrowse()); }
//
// The frame shows the file through the page loader (page_loader.h), reads
// GLO:Request once at its start (4 = select: a picker with a Select button
// that answers 1 with the chosen record in the buffer; anything else:
// browse mode, which always answers 2), calls the update form on its own
// logical thread with the shared request code, and repositions the list on
// the saved record afterwards.
//
// Rights (the mask the access seam answers for the procedure key): bit 0
// opens the window, bits 1 to 4 Select, Insert, Change and Delete. A
// missing right disables its button and makes its events, keys and popup
// items do nothing. A browse without a procedure key has every right.
#pragma once

#include "platform/windows/control.h"
#include "ui/access.h"
#include "ui/page_loader.h"
#include "ui/window_dressing.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {
class KeyedFile;
class Window;
}  // namespace platform

namespace ui {

struct BrowseColumn {
    std::string heading;
    std::string field;     // "COS:CC_DESC"
    std::string picture;   // "@s25"
    int width = 100;       // dialog units
};

struct BrowseOrder {
    std::string tab;       // the tab's text
    std::string key;       // "COS:CC_NAME"; empty: file order
    std::string keyField;  // its first field, for the locator and the steps
    bool locator = true;
    bool steps = true;
    int stepFlags = StepFlags::Letters;
    std::vector<platform::ControlSpec> controls;   // shown on the tab (a locator entry)
};

class BrowseFrame;

struct BrowseDeclaration {
    std::string procedureName;
    std::string title;
    bool mdi = true;
    int width = 220;                          // dialog units
    int rows = 10;                            // list rows shown; the height follows
    int listTop = 22;                         // room above the list for the tabs' own controls
    Secured secured;                          // none: not secured; else ui::securedAs(procedureName)
    platform::KeyedFile& (*primary)() = nullptr;
    std::vector<platform::KeyedFile& (*)()> otherFiles;
    std::function<bool()> filter;             // none: every record
    std::vector<std::string> readAlso;        // fields read with each row, not shown
    // Rewrites a row's shown texts (the columns, then readAlso) while its
    // record is in the buffer: a column worked out from several fields.
    std::function<void(std::vector<std::string>& shown)> rowTexts;
    std::vector<BrowseColumn> columns;
    // The list's format when the columns' own will not do (grouped
    // headings, icon columns); the columns then only name the fields, in
    // the order the format takes them. Empty: one column per declared column.
    std::string listFormat;
    const char* insertName = "?Insert";       // the insert button's control name
    // The insert and delete buttons' texts, and their icons (empty: none).
    std::string insertText = "&Add", deleteText = "&Remove", insertIcon, deleteIcon;
    // The select and close buttons' texts (a picker may name its choice).
    std::string selectText = "&Select", closeText = "Cl&ose";
    std::vector<BrowseOrder> orders;
    bool selectButton = true, insertButton = true, changeButton = true, deleteButton = true;
    // The browse's own buttons, left of Close: their texts and names.
    std::vector<std::pair<std::string, std::string>> moreButtons;
    void (*form)() = nullptr;                 // the update form; none: no Add, Change, Remove,
                                              // and the popup offers Select only
    std::function<void()> primeInsert;        // fields set before an insert, after the clear
    std::vector<TipEntry> tips;
    // With a form, the list's popup menu offers Add, Change and Remove
    // before Select and What's This?; false: Select only.
    bool popupEditItems = true;
    // Whatever the browse does beyond the frame: called first for every
    // event; true when it handled the event.
    std::function<bool(BrowseFrame&)> onEvent;
};

// Runs a browse to its end and sets GLO:Response.
void runBrowse(const BrowseDeclaration& declaration);

// The running frame, for a browse's own event handler.
class BrowseFrame {
public:
    virtual ~BrowseFrame() = default;
    virtual platform::Window& window() = 0;
    virtual PageLoader& page() = 0;
    virtual long rights() const = 0;
    virtual int request() const = 0;    // LocalRequest
    virtual void showListTip() = 0;     // the list's help tip
};

// Rights bits of a browse.
namespace BrowseRight {
inline constexpr long Access = 1, Select = 2, Insert = 4, Change = 8, Delete = 16;
}

}  // namespace ui
