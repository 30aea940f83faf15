// Control declarations, type names and the property table.
#include "platform/windows/control.h"

#include "platform/values/picture.h"
#include "platform/values/record_codec.h"
#include "platform/values/text.h"

#include <algorithm>
#include <array>
#include <variant>

namespace platform {

namespace {
enum class Holds { Nothing, Value };   // a USE variable the control updates
enum class Focus { Never, Takes };
struct TypeName { ControlType type; const char* name; Holds holds; Focus focus; };
constexpr std::array<TypeName, 24> kTypes{{
    {ControlType::String, "STRING", Holds::Nothing, Focus::Never},
    {ControlType::Image, "IMAGE", Holds::Nothing, Focus::Never},
    {ControlType::Region, "REGION", Holds::Nothing, Focus::Never},
    {ControlType::Line, "LINE", Holds::Nothing, Focus::Never},
    {ControlType::Box, "BOX", Holds::Nothing, Focus::Never},
    {ControlType::Entry, "ENTRY", Holds::Value, Focus::Takes},
    {ControlType::Button, "BUTTON", Holds::Nothing, Focus::Takes},
    {ControlType::Prompt, "PROMPT", Holds::Nothing, Focus::Never},
    {ControlType::Option, "OPTION", Holds::Value, Focus::Never},
    {ControlType::Check, "CHECK", Holds::Value, Focus::Takes},
    {ControlType::Group, "GROUP", Holds::Nothing, Focus::Never},
    {ControlType::List, "LIST", Holds::Value, Focus::Takes},
    {ControlType::Combo, "COMBO", Holds::Value, Focus::Takes},
    {ControlType::Spin, "SPIN", Holds::Value, Focus::Takes},
    {ControlType::Text, "TEXT", Holds::Value, Focus::Takes},
    {ControlType::Progress, "PROGRESS", Holds::Nothing, Focus::Never},
    {ControlType::Radio, "RADIO", Holds::Nothing, Focus::Takes},
    {ControlType::Sheet, "SHEET", Holds::Value, Focus::Takes},
    {ControlType::Tab, "TAB", Holds::Nothing, Focus::Never},
    {ControlType::Menubar, "MENUBAR", Holds::Nothing, Focus::Never},
    {ControlType::Menu, "MENU", Holds::Nothing, Focus::Never},
    {ControlType::Item, "ITEM", Holds::Nothing, Focus::Never},
    {ControlType::Toolbar, "TOOLBAR", Holds::Nothing, Focus::Never},
    {ControlType::Custom, "CUSTOM", Holds::Nothing, Focus::Takes},
}};

const TypeName* findType(ControlType t)
{
    for (auto& row : kTypes)
        if (row.type == t) return &row;
    return nullptr;
}

ControlSpec make(ControlType t, std::string text = {})
{
    ControlSpec s;
    s.d.type = t;
    s.d.text = std::move(text);
    return s;
}
}  // namespace

// Builds the refusal message for a number that falls outside the field's storable range, with each
// bound formatted by numberToText. The "|" is part of the text the caller receives.
std::string outsideRange(const std::string& value, const Decimal& lowest, const Decimal& highest)
{
    return "\"" + value + "\" is more than this field holds:|it takes numbers from " + numberToText(lowest) + " to " +
           numberToText(highest) + ".";
}

// Returns an empty string when the field can store the value, otherwise the message to show. Text
// fields are judged on the length of the CLIPped value. Number fields are judged by storesWhole,
// and the value is taken as text and converted with textToNumber.
std::string fieldRefuses(const FieldInfo& field, const std::string& value)
{
    // Example: a field that is neither String nor Group, with size 10, has room 9. A 10-character
    // value is refused with "The text is longer than the 9 characters this field holds." A size of
    // 0 gives room 0 rather than wrapping below zero.
    if (isTextType(field.type)) {
        // CSTRING and PSTRING keep a byte for their end or their length.
        const std::size_t room = field.type == FieldType::String || field.type == FieldType::Group
                                     ? field.size
                                     : (field.size > 0 ? field.size - 1 : 0);
        const std::size_t length = CLIP(value).size();
        return length > room ? "The text is longer than the " + std::to_string(room) + " characters this field holds."
                             : std::string();
    }
    const Decimal v = textToNumber(value);
    if (storesWhole(field, v)) return {};
    // The range is read only after storesWhole has refused the value. This relies on storableRange
    // returning a range for every number field it refuses.
    const std::optional<StorableRange> range = storableRange(field);
    return outsideRange(value, range->lowest, range->highest);
}

// A password entry, or one with no picture, has no limit (0). Otherwise the picture is fetched
// through Picture::cached. Only a String-kind picture limits typing, to its width but never below
// 1; every other kind gives 0.
int typedTextLimit(const Control& c)
{
    if (c.d.password || c.d.picture.empty()) return 0;
    const Picture& p = Picture::cached(c.d.picture);
    return p.kind() == PictureKind::String ? std::max(1, p.width()) : 0;
}

// A type with no row in kTypes, such as ControlType::None, has the empty name. takesValue and
// takesFocus answer false for such a type.
std::string controlTypeName(ControlType type)
{
    auto* row = findType(type);
    return row ? row->name : "";
}
bool takesValue(ControlType type) { auto* row = findType(type); return row && row->holds == Holds::Value; }
bool takesFocus(ControlType type) { auto* row = findType(type); return row && row->focus == Focus::Takes; }

// Only a Button answers true. It does so when it was declared usesValues or is the default button,
// so isDefault alone is enough.
bool usesValues(const Control& c)
{
    return c.type() == ControlType::Button && (c.d.usesValues || c.d.isDefault);
}

bool isCancel(const Control& c) { return c.type() == ControlType::Button && c.d.isCancel; }

// An empty argument leaves both text and picture empty. A leading "@" moves the whole argument,
// "@" included, into the picture and leaves the text empty.
ControlSpec STRING(std::string textOrPicture)
{
    // A text starting with "@" is a picture: the string shows its USE variable.
    ControlSpec s = make(ControlType::String);
    if (!textOrPicture.empty() && textOrPicture[0] == '@') s.d.picture = std::move(textOrPicture);
    else s.d.text = std::move(textOrPicture);
    return s;
}
ControlSpec PROMPT(std::string text) { return make(ControlType::Prompt, std::move(text)); }
ControlSpec ENTRY(std::string picture) { auto s = make(ControlType::Entry); s.d.picture = std::move(picture); return s; }
ControlSpec TEXT() { return make(ControlType::Text); }
ControlSpec SPIN(std::string picture) { auto s = make(ControlType::Spin); s.d.picture = std::move(picture); return s; }
ControlSpec CHECK(std::string text) { return make(ControlType::Check, std::move(text)); }
// The container functions store their list as children through contains, which replaces any
// children already set on the spec.
ControlSpec OPTION(std::string text, std::vector<ControlSpec> radios) { return make(ControlType::Option, std::move(text)).contains(std::move(radios)); }
ControlSpec RADIO(std::string text) { return make(ControlType::Radio, std::move(text)); }
ControlSpec BUTTON(std::string text) { return make(ControlType::Button, std::move(text)); }
ControlSpec LIST() { return make(ControlType::List); }
ControlSpec COMBO(std::string picture) { auto s = make(ControlType::Combo); s.d.picture = std::move(picture); return s; }
ControlSpec SHEET(std::vector<ControlSpec> tabs) { return make(ControlType::Sheet).contains(std::move(tabs)); }
ControlSpec TAB(std::string text, std::vector<ControlSpec> controls) { return make(ControlType::Tab, std::move(text)).contains(std::move(controls)); }
ControlSpec GROUP(std::string text, std::vector<ControlSpec> controls) { return make(ControlType::Group, std::move(text)).contains(std::move(controls)); }
ControlSpec IMAGE(std::string file) { return make(ControlType::Image, std::move(file)); }
ControlSpec BOX() { return make(ControlType::Box); }
ControlSpec LINE() { return make(ControlType::Line); }
ControlSpec REGION() { return make(ControlType::Region); }
// Only PROGRESS gets a range of 0 to 100 by default. Every other control keeps the 0 to 0 range of
// ControlData.
ControlSpec PROGRESS() { auto s = make(ControlType::Progress); s.d.rangeHigh = 100; return s; }
ControlSpec MENUBAR(std::vector<ControlSpec> menus) { return make(ControlType::Menubar).contains(std::move(menus)); }
ControlSpec MENU(std::string text, std::vector<ControlSpec> items) { return make(ControlType::Menu, std::move(text)).contains(std::move(items)); }
ControlSpec ITEM(std::string text) { return make(ControlType::Item, std::move(text)); }
// A separator is an ITEM with no text and the separator flag set, so it counts as an Item in the
// type table.
ControlSpec SEPARATOR() { auto s = make(ControlType::Item); s.d.separator = true; return s; }
ControlSpec TOOLBAR(std::vector<ControlSpec> controls) { return make(ControlType::Toolbar).contains(std::move(controls)); }
ControlSpec CUSTOM(std::shared_ptr<CustomControl> custom) { return make(ControlType::Custom).custom(std::move(custom)); }

// Rows are whole ListRowHeight bands below the header band, with any remainder dropped. Example: a
// height of 55 with headers leaves 45, which is 4 rows; without headers it is 5 rows. A height no
// larger than the header gives 0.
int listRowsShown(const Control& c)
{
    int h = c.d.at.height - (c.columns.hasHeaders() ? ListRowHeight : 0);
    return h > 0 ? h / ListRowHeight : 0;
}

// An out-of-range row or column returns Rect{} with all zeros. The row is checked against the rows
// that fit, not the rows the source holds.
Rect listCellRect(const Control& list, int row, int column)
{
    const auto& columns = list.columns.columns;
    if (row < 1 || row > listRowsShown(list) || column < 1 || column > static_cast<int>(columns.size())) return {};
    Rect cell = list.d.at;
    // The cell's left edge is the list's x plus the widths of the columns before it. Example: with
    // widths 30 and 40 and a list at x=10 of width 100, column 2 starts at x=40.
    for (int i = 0; i < column - 1; ++i) cell.x += columns[static_cast<std::size_t>(i)].width;
    cell.y += (list.columns.hasHeaders() ? ListRowHeight : 0) + (row - 1) * ListRowHeight;
    cell.width = columns[static_cast<std::size_t>(column - 1)].width;
    // The last column takes the rest of the list's width.
    if (column == static_cast<int>(columns.size())) cell.width = std::max(cell.width, list.d.at.x + list.d.at.width - cell.x);
    cell.height = ListRowHeight;
    return cell;
}

// A point outside the list's rectangle, or a list with no format columns, gives {0, 0}. Inside the
// rectangle, the last column reaches the right edge, so every point there finds a column.
ListCellAt listCellAt(const Control& list, int x, int y)
{
    ListCellAt at;
    const auto& columns = list.columns.columns;
    const Rect& r = list.d.at;
    if (columns.empty() || x < r.x || x >= r.x + r.width || y < r.y || y >= r.y + r.height) return at;
    int left = r.x;
    for (std::size_t i = 0; i < columns.size() && !at.column; ++i) {
        const bool last = i + 1 == columns.size();
        const int right = last ? std::max(left + columns[i].width, r.x + r.width) : left + columns[i].width;
        if (x >= left && x < right) at.column = static_cast<int>(i) + 1;
        left = right;
    }
    const int top = r.y + (list.columns.hasHeaders() ? ListRowHeight : 0);
    // Rows are capped both by the rows that fit and by the source's rowCount, and a list with no
    // source has 0 rows. Example: with headers, a y of 27 below the list's top is 17 below the
    // header, which is row 2 if at least 2 rows exist. A point in the header band gives row 0.
    const int rows = std::min(listRowsShown(list), list.d.from ? list.d.from->rowCount() : 0);
    if (y >= top && (y - top) / ListRowHeight < rows) at.row = (y - top) / ListRowHeight + 1;
    return at;
}

// The property table: each row names where a property lives in ControlData.
namespace {
using Member = std::variant<std::string ControlData::*, int ControlData::*, bool ControlData::*>;
// Each row stores a pointer to a string, int or bool member of ControlData. readProp and writeProp
// visit that pointer to convert between the member and the property's text.
struct PropRow { Prop prop; const char* name; Member member; };

// These properties live directly in ControlData, and a new one needs only a row here. Format has a
// row, but writeProp catches it first so that the list columns are parsed again.
const std::array<PropRow, 37> kDataProps{{
    {Prop::Text, "Text", &ControlData::text},
    {Prop::Hide, "Hide", &ControlData::hide},
    {Prop::Disable, "Disable", &ControlData::disable},
    {Prop::ReadOnly, "ReadOnly", &ControlData::readOnly},
    {Prop::FontName, "FontName", &ControlData::fontName},
    {Prop::FontSize, "FontSize", &ControlData::fontSize},
    {Prop::FontColor, "FontColor", &ControlData::fontColor},
    {Prop::FontStyle, "FontStyle", &ControlData::fontStyle},
    {Prop::Color, "Color", &ControlData::color},
    {Prop::Tip, "Tip", &ControlData::tip},
    {Prop::Msg, "Msg", &ControlData::msg},
    {Prop::RangeLow, "RangeLow", &ControlData::rangeLow},
    {Prop::RangeHigh, "RangeHigh", &ControlData::rangeHigh},
    {Prop::Step, "Step", &ControlData::step},
    {Prop::Icon, "Icon", &ControlData::icon},
    {Prop::Timer, "Timer", &ControlData::timer},
    {Prop::Cursor, "Cursor", &ControlData::cursor},
    {Prop::Wizard, "Wizard", &ControlData::wizard},
    {Prop::Format, "Format", &ControlData::format},
    {Prop::VScroll, "VScroll", &ControlData::vscroll},
    {Prop::Imm, "Imm", &ControlData::imm},
    {Prop::Default, "Default", &ControlData::isDefault},
    {Prop::Required, "Required", &ControlData::required},
    {Prop::Password, "Password", &ControlData::password},
    {Prop::Picture, "Picture", &ControlData::picture},
    {Prop::Drop, "Drop", &ControlData::drop},
    {Prop::Value, "Value", &ControlData::value},
    {Prop::TrueValue, "TrueValue", &ControlData::trueValue},
    {Prop::FalseValue, "FalseValue", &ControlData::falseValue},
    {Prop::Stretch, "Stretch", &ControlData::stretch},
    {Prop::Key, "Key", &ControlData::key},
    {Prop::Flat, "Flat", &ControlData::flat},
    {Prop::Transparent, "Transparent", &ControlData::transparent},
    {Prop::Skip, "Skip", &ControlData::skip},
    {Prop::Wallpaper, "Wallpaper", &ControlData::wallpaper},
    {Prop::Centered, "Centered", &ControlData::centered},
    {Prop::Tiled, "Tiled", &ControlData::tiled},
}};

const PropRow* findDataProp(Prop p)
{
    for (auto& row : kDataProps)
        if (row.prop == p) return &row;
    return nullptr;
}

// Text is converted through textToNumber and then narrowed to int, so for example "12.7" becomes
// whatever Decimal::toInteger yields for 12.7.
int toInt(const std::string& v) { return static_cast<int>(textToNumber(v).toInteger()); }
std::string fromInt(int v) { return numberToText(static_cast<long long>(v)); }
// Text that is empty after CLIP, or exactly "0", is false, and any other text is true. fromBool
// writes false as "", not "0", so a false property reads back as the empty string.
bool toBool(const std::string& v) { return !CLIP(v).empty() && v != "0"; }
std::string fromBool(bool v) { return v ? "1" : ""; }

struct NamedProp { Prop prop; const char* name; };
// These names cover properties that do not sit in ControlData fields. Those with no case in
// readProp read as "" and make writeProp return false: AcceptAll, Handle, Resize, StatusText,
// Active, MinWidth, MinHeight, Palette and Status.
constexpr std::array<NamedProp, 29> kOtherNames{{
    {Prop::Xpos, "Xpos"}, {Prop::Ypos, "Ypos"}, {Prop::Width, "Width"}, {Prop::Height, "Height"},
    {Prop::Selected, "Selected"}, {Prop::Items, "Items"}, {Prop::VScrollPos, "VScrollPos"},
    {Prop::Type, "Type"}, {Prop::Parent, "Parent"}, {Prop::ScreenText, "ScreenText"},
    {Prop::AcceptAll, "AcceptAll"}, {Prop::Handle, "Handle"}, {Prop::Progress, "Progress"},
    {Prop::Alrt, "Alrt"}, {Prop::IconList, "IconList"}, {Prop::Column, "Column"},
    {Prop::Resize, "Resize"}, {Prop::StatusText, "StatusText"}, {Prop::Active, "Active"},
    {Prop::Touched, "Touched"}, {Prop::MinWidth, "MinWidth"}, {Prop::MinHeight, "MinHeight"},
    {Prop::Palette, "Palette"}, {Prop::Status, "Status"}, {Prop::StyleFontColor, "StyleFontColor"},
    {Prop::StyleFontStyle, "StyleFontStyle"}, {Prop::ColumnStyle, "ColumnStyle"},
    {Prop::MouseColumn, "MouseColumn"}, {Prop::MouseRow, "MouseRow"},
}};
}  // namespace

// The data table is searched before kOtherNames. A Prop found in neither is named "?".
std::string propName(Prop p)
{
    if (auto* row = findDataProp(p)) return row->name;
    for (auto& n : kOtherNames)
        if (n.prop == p) return n.name;
    return "?";
}

// The switch covers state held in Control itself, or worked out from it. Every other property is
// looked up in kDataProps, and one found in neither reads as "".
std::string readProp(const Control& c, Prop p, int index)
{
    switch (p) {
    case Prop::Xpos: return fromInt(c.d.at.x);
    case Prop::Ypos: return fromInt(c.d.at.y);
    case Prop::Width: return fromInt(c.d.at.width);
    case Prop::Height: return fromInt(c.d.at.height);
    case Prop::Selected: return fromInt(c.selected);
    // Items is the number of rows that fit in the list (listRowsShown), not the number of rows its
    // source holds.
    case Prop::Items: return fromInt(listRowsShown(c));
    case Prop::VScrollPos: return fromInt(c.vscrollPos);
    // Type reads as the enum's number, so for example an ENTRY reads "8" and a LIST reads "14".
    case Prop::Type: return fromInt(static_cast<int>(c.d.type));
    case Prop::Parent: return fromInt(c.parent);
    case Prop::ScreenText: return c.screen;
    case Prop::Progress: return fromInt(c.progress);
    case Prop::Column: return fromInt(c.column);
    case Prop::Touched: return fromBool(c.changed);
    case Prop::Alrt: {
        auto it = c.alerts.find(index);
        // An alert slot never written reads as "0".
        return it == c.alerts.end() ? fromInt(0) : fromInt(it->second);
    }
    case Prop::IconList:
        if (index >= 1 && index <= static_cast<int>(c.iconList.size())) return c.iconList[static_cast<std::size_t>(index - 1)];
        return {};
    // On a control other than a List these read "". A style number never set reads with the Style
    // defaults: a font colour of -1 and a font style of 0.
    case Prop::StyleFontColor: case Prop::StyleFontStyle: {
        if (c.type() != ControlType::List) return {};
        auto it = c.styles.find(index);
        const Control::Style s = it == c.styles.end() ? Control::Style{} : it->second;
        return fromInt(p == Prop::StyleFontColor ? s.fontColor : s.fontStyle);
    }
    case Prop::ColumnStyle: {
        if (c.type() != ControlType::List) return {};
        auto it = c.columnStyles.find(index);
        return fromInt(it == c.columnStyles.end() ? 0 : it->second);
    }
    case Prop::MouseColumn: return c.type() == ControlType::List ? fromInt(c.mouseColumn) : std::string();
    case Prop::MouseRow: return c.type() == ControlType::List ? fromInt(c.mouseRow) : std::string();
    default: break;
    }
    auto* row = findDataProp(p);
    if (!row) return {};
    return std::visit([&](auto member) -> std::string {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::string ControlData::*>) return c.d.*member;
        else if constexpr (std::is_same_v<M, int ControlData::*>) return fromInt(c.d.*member);
        else return fromBool(c.d.*member);
    }, row->member);
}

// Returns true once the value is stored. It returns false for properties with no case here and no
// table row, which includes read-only ones such as Items, Type, Parent, MouseColumn and MouseRow.
bool writeProp(Control& c, Prop p, const std::string& value, int index)
{
    switch (p) {
    case Prop::Xpos: c.d.at.x = toInt(value); return true;
    case Prop::Ypos: c.d.at.y = toInt(value); return true;
    case Prop::Width: c.d.at.width = toInt(value); return true;
    case Prop::Height: c.d.at.height = toInt(value); return true;
    case Prop::Selected: c.selected = toInt(value); return true;
    case Prop::VScrollPos: c.vscrollPos = toInt(value); return true;
    case Prop::ScreenText: c.screen = value; return true;
    case Prop::Progress: c.progress = toInt(value); return true;
    case Prop::Column: c.column = toInt(value); return true;
    case Prop::Touched: c.changed = toBool(value); return true;
    // Writing to any index creates that alert slot, including 0 and negative numbers.
    case Prop::Alrt: c.alerts[index] = toInt(value); return true;
    case Prop::IconList:
        if (index < 1) return false;
        // Writing past the end grows the list with empty strings. Example: writing icon 5 into a
        // 2-entry list leaves entries 3 and 4 empty.
        if (static_cast<int>(c.iconList.size()) < index) c.iconList.resize(static_cast<std::size_t>(index));
        c.iconList[static_cast<std::size_t>(index - 1)] = value;
        return true;
    case Prop::StyleFontColor: case Prop::StyleFontStyle: case Prop::ColumnStyle:
        if (c.type() != ControlType::List || index < 1) return false;
        // Writing one style field creates the style with its defaults first, so the other field
        // keeps -1 or 0. A column style of 0 removes the entry, and since it then reads as 0 the
        // result is the same as storing it.
        if (p == Prop::StyleFontColor) c.styles[index].fontColor = toInt(value);
        else if (p == Prop::StyleFontStyle) c.styles[index].fontStyle = toInt(value);
        else if (toInt(value) == 0) c.columnStyles.erase(index);
        else c.columnStyles[index] = toInt(value);
        return true;
    case Prop::Format:
        c.d.format = value;
        // The format is parsed again at once, so listRowsShown, listCellRect and listCellAt see
        // the new columns and header on their next call.
        c.columns = parseListFormat(value);
        return true;
    default: break;
    }
    auto* row = findDataProp(p);
    if (!row) return false;
    return std::visit([&](auto member) -> bool {
        using M = decltype(member);
        if constexpr (std::is_same_v<M, std::string ControlData::*>) c.d.*member = value;
        else if constexpr (std::is_same_v<M, int ControlData::*>) c.d.*member = toInt(value);
        else c.d.*member = toBool(value);
        return true;
    }, row->member);
}

}  // namespace platform
