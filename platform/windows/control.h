// Controls: their types, their declared data, the properties a program reads
// and writes, and the state of a control in an open window.
//
// A window's controls are declared as data (ControlSpec, built with the
// functions below and nested: a SHEET holds TABs, a TAB, GROUP or OPTION
// holds the controls inside it, a MENUBAR holds MENUs and ITEMs). Opening
// the window numbers them in declaration order, depth first, exactly once:
// body controls 1, 2, 3, ... and menu and toolbar controls -1, -2, ...;
// a declared number (.number(n)) takes precedence. The numbers are the
// field equates the program uses (FIELD(), SELECT(n), DISABLE(first, last)).
//
// Every property of a control is one row of the property table in
// control.cpp: a program reads and writes it by its Prop name, and the back
// end is told which property changed.
#pragma once

#include "platform/windows/control_list.h"
#include "platform/windows/control_value.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlType : int {
    None = 0,
    String = 1,
    Image = 3,
    Region = 4,
    Line = 5,
    Box = 6,
    Entry = 8,
    Button = 9,
    Prompt = 10,
    Option = 11,
    Check = 12,
    Group = 13,
    List = 14,
    Combo = 15,
    Spin = 16,
    Text = 17,
    Progress = 18,
    Radio = 21,
    Sheet = 37,
    Tab = 38,
    Menubar = 125,
    Menu = 126,
    Item = 127,
    Toolbar = 128,
    Custom = 200,   // drawn by a back-end extension (see CustomControl)
};

// "ENTRY", "LIST", ...: the type names help texts and styling use.
std::string controlTypeName(ControlType type);
// Controls whose value the user edits: these take part in the accept-all pass.
bool takesValue(ControlType type);
// Controls the keyboard focus can rest on.
bool takesFocus(ControlType type);

// Properties (the runtime's PROP:Text and so on). Control 0 is the window.
enum class Prop : int {
    Text, Xpos, Ypos, Width, Height, Hide, Disable, ReadOnly,
    FontName, FontSize, FontColor, FontStyle, Color, Tip, Msg,
    RangeLow, RangeHigh, Step, Selected, Items, Icon, Timer, Cursor,
    Wizard, Format, VScroll, VScrollPos, Type, Parent, Imm, Default,
    Required, Password, Picture, ScreenText, AcceptAll, Handle, Progress,
    Alrt, IconList, Column, Drop, Value, TrueValue, FalseValue, Stretch,
    MinWidth, MinHeight, Resize, StatusText, Active, Key, Flat, Transparent,
    Skip, Touched,
    // Wallpaper picture of a window or toolbar, drawn centred, tiled or
    // (neither) stretched; Palette: the colours a window asks for.
    Wallpaper, Centered, Tiled, Palette,
    // A window's status bar zones (index: the zone; a width in dialog units,
    // -1 takes the rest, 0 removes the zone and those after it). A list's
    // styles (index: the style number) and the style of a column (index:
    // the column); where the mouse was over a list (read only).
    Status, StyleFontColor, StyleFontStyle, ColumnStyle, MouseColumn, MouseRow,
};
std::string propName(Prop p);

// A control a back end draws itself (the extension point for owner-drawn
// controls such as a page view): the core keeps its number, position and
// properties; the back end finds its renderer by kind().
class CustomControl {
public:
    virtual ~CustomControl() = default;
    virtual std::string kind() const = 0;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;   // dialog units
};

// The declared and current properties of one control.
struct ControlData {
    ControlType type = ControlType::None;
    std::string name;            // "?ASS:ASSETNO"; empty: no name
    int number = 0;              // declared number; 0: numbered in order
    std::string text;            // caption, prompt text, image file, tab text
    Rect at;
    std::string picture;         // "@s8", "@n-15.2" (entries, spins, strings)
    Use use;                     // the variable shown and edited
    std::string format;          // LIST format string
    std::shared_ptr<ListSource> from;
    std::shared_ptr<CustomControl> custom;
    std::string icon, tip, msg, fontName, cursor, value, trueValue = "1", falseValue = "0";
    std::string wallpaper;       // a toolbar's picture
    int fontSize = 0, fontStyle = 0, fontColor = -1, color = -1;
    int rangeLow = 0, rangeHigh = 0, step = 1;
    int key = 0;                 // ITEM shortcut key code
    int timer = 0;
    bool hide = false, disable = false, readOnly = false, password = false, imm = false,
         drop = false, vscroll = false, isDefault = false, wizard = false, skip = false,
         flat = false, transparent = false, required = false, stretch = false, separator = false,
         centered = false, tiled = false;
    // An entry that edits a list's cell in place (list_cell_editor.h):
    // Enter accepts it alone, without pressing the window's default button.
    bool inPlace = false;
    // A button whose work uses what the window's fields show (Finish, a
    // page turn, a calendar's day): it is not pressed while a field shows
    // text it refused; that field's Rejected event comes instead
    // (Window::ACCEPT). The default button always does so (usesValues()).
    bool usesValues = false;
    // The window's Cancel: its work throws away what the window's fields
    // show. A click reaching it leaves the text typed in the field it came
    // from untaken, unchecked and unrefused, and a press of it goes on at
    // once, as Escape and the close box do (window.h, invariant 9).
    bool isCancel = false;
    std::vector<struct ControlSpec> children;
    // A LIST whose rows the user marks (several at once): a row's mark is
    // read and written through these, so it lives in the program's queue.
    std::function<bool(int row)> marked;
    std::function<void(int row, bool on)> mark;
};

// A control's declaration, built fluently:
//   ENTRY("@s8").at(60, 10, 40, 10).name("?ASS:ASSETNO").use(USE(assetNo))
struct ControlSpec {
    ControlData d;

    ControlSpec& name(std::string n) { d.name = std::move(n); return *this; }
    ControlSpec& number(int n) { d.number = n; return *this; }
    ControlSpec& at(int x, int y, int w, int h) { d.at = {x, y, w, h}; return *this; }
    ControlSpec& text(std::string t) { d.text = std::move(t); return *this; }
    ControlSpec& picture(std::string p) { d.picture = std::move(p); return *this; }
    ControlSpec& use(Use u) { d.use = std::move(u); return *this; }
    ControlSpec& format(std::string f) { d.format = std::move(f); return *this; }
    ControlSpec& from(std::shared_ptr<ListSource> s) { d.from = std::move(s); return *this; }
    ControlSpec& icon(std::string i) { d.icon = std::move(i); return *this; }
    ControlSpec& tip(std::string t) { d.tip = std::move(t); return *this; }
    ControlSpec& msg(std::string m) { d.msg = std::move(m); return *this; }
    ControlSpec& font(std::string name, int size = 0, int color = -1, int style = 0)
    {
        d.fontName = std::move(name); d.fontSize = size; d.fontColor = color; d.fontStyle = style;
        return *this;
    }
    ControlSpec& color(int c) { d.color = c; return *this; }
    ControlSpec& range(int low, int high) { d.rangeLow = low; d.rangeHigh = high; return *this; }
    ControlSpec& step(int s) { d.step = s; return *this; }
    ControlSpec& value(std::string v) { d.value = std::move(v); return *this; }
    ControlSpec& values(std::string on, std::string off) { d.trueValue = std::move(on); d.falseValue = std::move(off); return *this; }
    ControlSpec& key(int k) { d.key = k; return *this; }
    ControlSpec& cursor(std::string c) { d.cursor = std::move(c); return *this; }
    ControlSpec& custom(std::shared_ptr<CustomControl> c) { d.custom = std::move(c); return *this; }
    ControlSpec& hide() { d.hide = true; return *this; }
    ControlSpec& disable() { d.disable = true; return *this; }
    ControlSpec& readOnly() { d.readOnly = true; return *this; }
    ControlSpec& password() { d.password = true; return *this; }
    ControlSpec& imm() { d.imm = true; return *this; }
    ControlSpec& drop() { d.drop = true; return *this; }
    ControlSpec& vscroll() { d.vscroll = true; return *this; }
    ControlSpec& isDefault() { d.isDefault = true; return *this; }
    ControlSpec& wizard() { d.wizard = true; return *this; }
    ControlSpec& skip() { d.skip = true; return *this; }
    ControlSpec& flat() { d.flat = true; return *this; }
    ControlSpec& transparent() { d.transparent = true; return *this; }
    ControlSpec& required() { d.required = true; return *this; }
    ControlSpec& stretch() { d.stretch = true; return *this; }
    ControlSpec& inPlace() { d.inPlace = true; return *this; }
    ControlSpec& usesValues() { d.usesValues = true; return *this; }
    ControlSpec& isCancel() { d.isCancel = true; return *this; }
    ControlSpec& contains(std::vector<ControlSpec> c) { d.children = std::move(c); return *this; }
    // Multiple-row marking: a click marks its row alone, Ctrl+click toggles
    // a row's mark, Shift+click marks the rows from the selected one.
    ControlSpec& marks(std::function<bool(int row)> get, std::function<void(int row, bool on)> set)
    {
        d.marked = std::move(get); d.mark = std::move(set);
        return *this;
    }
};

// The declaration functions, one per control type.
ControlSpec STRING(std::string textOrPicture);
ControlSpec PROMPT(std::string text);
ControlSpec ENTRY(std::string picture);
ControlSpec TEXT();
ControlSpec SPIN(std::string picture);
ControlSpec CHECK(std::string text);
ControlSpec OPTION(std::string text, std::vector<ControlSpec> radios);
ControlSpec RADIO(std::string text);
ControlSpec BUTTON(std::string text);
ControlSpec LIST();
ControlSpec COMBO(std::string picture);
ControlSpec SHEET(std::vector<ControlSpec> tabs);
ControlSpec TAB(std::string text, std::vector<ControlSpec> controls);
ControlSpec GROUP(std::string text, std::vector<ControlSpec> controls);
ControlSpec IMAGE(std::string file);
ControlSpec BOX();
ControlSpec LINE();
ControlSpec REGION();
ControlSpec PROGRESS();
ControlSpec MENUBAR(std::vector<ControlSpec> menus);
ControlSpec MENU(std::string text, std::vector<ControlSpec> items);
ControlSpec ITEM(std::string text);
ControlSpec SEPARATOR();
ControlSpec TOOLBAR(std::vector<ControlSpec> controls);
ControlSpec CUSTOM(std::shared_ptr<CustomControl> custom);

// One control of an open window.
struct Control {
    int feq = 0;                 // its number
    int parent = 0;              // the enclosing control's number; 0: the window
    std::vector<int> children;   // in declaration order
    ControlData d;               // current properties (children moved out)
    ListFormat columns;          // parsed from d.format
    std::string screen;          // what the control shows now: entry text, "1"/"0" of a check, ...
    int selected = 0;            // LIST row, SHEET tab, OPTION radio (1-based; 0 none)
    int vscrollPos = 0;          // LIST thumb (0..100)
    int column = 0;              // LIST column clicked
    int progress = 0;
    bool changed = false;        // edited by the user since it was last accepted
    // The variable's value when the user began the edit not yet accepted:
    // a DISPLAY keeps the typed text while the variable still holds it.
    std::string typedOver;
    // Why the control refused the text typed into it (a message for the
    // user); empty once it takes a value. The refused text stays shown.
    // refusalHeard: the program has had the Rejected event for it, so
    // leaving the control again does not refuse the same text twice.
    // refusedOver: the variable's value when the text was refused; a
    // DISPLAY keeps the refused text while the variable still holds it.
    std::string refusal, refusedOver;
    bool refusalHeard = false;
    std::map<int, int> alerts;   // alert slot -> key code (PROP:Alrt)
    std::vector<std::string> iconList;   // LIST icons by number (PROP:IconList)
    // LIST styles by number, and the style each column is drawn in.
    struct Style { int fontColor = -1, fontStyle = 0; };
    std::map<int, Style> styles;
    std::map<int, int> columnStyles;
    // LIST: the column and shown row under the mouse at its last move over
    // the list (0: over no column, the header or no row).
    int mouseColumn = 0, mouseRow = 0;

    ControlType type() const { return d.type; }
};

// A button that goes on only with what its window's fields show: one
// declared so, or the window's default button, which Enter presses once
// the entry has taken its text (OK, Next), however it is pressed.
bool usesValues(const Control& c);
// The window's Cancel button (declared isCancel): it throws the window's
// values away, so nothing typed is taken or refused on its way.
bool isCancel(const Control& c);

// Property access through the table. A property that does not apply to the
// control reads as "" and ignores writes.
std::string readProp(const Control& c, Prop p, int index = 0);
// Returns false when the property is not writable on a control.
bool writeProp(Control& c, Prop p, const std::string& value, int index = 0);

}  // namespace platform

namespace platform {
// Every back end gives a list row and a list header this height in dialog
// units, so the rows a list shows (PROP:Items) are the same everywhere.
inline constexpr int ListRowHeight = 10;
int listRowsShown(const Control& c);
// Where a cell of a list lies in its window (dialog units): shown row
// (1-based, under the header) and column (1-based, of the format's
// columns); an empty rectangle when there is no such cell. An in-place
// editor is placed over it.
Rect listCellRect(const Control& list, int row, int column);
// The cell of a list under a point of its window (dialog units): its column
// and shown row, 1-based; 0 for a point beside every column, over the
// header, or below the rows the list holds.
struct ListCellAt { int row = 0, column = 0; };
ListCellAt listCellAt(const Control& list, int x, int y);
// The most characters an entry takes as typed: its text picture's width;
// 0 for no limit (a number or date picture, no picture, or a masked entry,
// whose picture is only its width on the screen: a password is kept whole).
int typedTextLimit(const Control& c);
}  // namespace platform
