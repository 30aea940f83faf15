// What a LIST shows: its rows (through a small source interface) and its
// columns (from the list's format string).
//
// A ListSource hands out rows by number (1-based) and fields by number
// (1-based), exactly as a queue's record and fields number them; the list
// never copies rows, so a list over a changed queue shows the change at its
// next DISPLAY.
//
// The format string describes the columns, one after another:
//   width align [ (indent) ] [flags] [ ~header~ [align (indent)] ] [ @picture@ ]
// align is L, R, C or D; flags are letters (I: the next field is an icon
// number for this column's cell). Columns may be grouped under one heading:
//   [ columns... ] (width) ~header~
// Example: "10CI@n-6@41L(2)~Asset Code~@s8@0C@n1@". A width of 0 hides the
// column. Each column takes the next field of the row; a column with flag I
// takes one more for its icon.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class ListSource {
public:
    virtual ~ListSource() = default;
    virtual int rowCount() const = 0;
    // The raw value of a field of a row (numbers as plain digits).
    virtual std::string cell(int row, int field) const = 0;
};

// Rows held by value: for tests, popup-like lists and small fixed lists.
class VectorListSource final : public ListSource {
public:
    VectorListSource() = default;
    explicit VectorListSource(std::vector<std::vector<std::string>> rows) : rows(std::move(rows)) {}
    int rowCount() const override { return static_cast<int>(rows.size()); }
    std::string cell(int row, int field) const override;

    std::vector<std::vector<std::string>> rows;
};

// Rows reached through two functions: how to show a queue or a page of
// records without this layer knowing their types.
//   auto rows = std::make_shared<FunctionListSource>(
//       [&] { return int(pageQueue.RECORDS()); },
//       [&](int row, int field) { return cellOf(pageQueue, row, field); });
class FunctionListSource final : public ListSource {
public:
    FunctionListSource(std::function<int()> count, std::function<std::string(int row, int field)> cell)
        : count_(std::move(count)), cell_(std::move(cell)) {}
    int rowCount() const override { return count_(); }
    std::string cell(int row, int field) const override { return row >= 1 && row <= count_() ? cell_(row, field) : std::string(); }
private:
    std::function<int()> count_;
    std::function<std::string(int, int)> cell_;
};

struct ListColumn {
    int width = 0;             // dialog units; 0 hides the column
    char align = 'L';          // L, R, C, D
    int indent = 0;
    std::string flags;         // letters such as "I"
    std::string header;
    char headerAlign = 'L';
    std::string picture;       // without the @ signs; empty: the raw text
    int field = 1;             // the row field this column shows
    int iconField = 0;         // flag I: the field holding the icon number
    int group = 0;             // 1-based index into ListFormat::groups; 0 none
    bool hasFlag(char f) const { return flags.find(f) != std::string::npos; }
};

struct ListGroup {
    int width = 0;
    std::string header;
    int firstColumn = 0;       // 0-based column indices
    int lastColumn = 0;
};

struct ListFormat {
    std::vector<ListColumn> columns;
    std::vector<ListGroup> groups;
    bool hasHeaders() const;
};

// Parses a format string. Text it cannot read ends the parse: the columns
// read so far are kept and ok is false (a window still opens).
ListFormat parseListFormat(std::string_view format, bool* ok = nullptr);
// The text a cell shows: the field through the column's picture.
std::string listCellText(const ListSource& source, const ListColumn& column, int row);

}  // namespace platform
