// Record conversion: one record of a file's current structure built from one
// record of the structure it was written with.
//
// Fields are matched by label (case ignored; for an old data file's source
// also by the first 16 characters of the new label). Every byte of the new
// record and every new memo is written: a field or array element the old
// structure lacks gets its initial value (blanks for the text kinds and
// memos, zero bytes otherwise; a 16-byte STRING labelled <prefix>:GUID gets
// a generated value), and so does a field whose old type cannot be carried
// into its new type (a date into text, for instance). Values are converted
// through text where the types differ, pictures deformatting the old text
// and formatting the new; a CSTRING always ends in a NUL and a PSTRING
// source reads as its text.
//
// Values that do not fit their new field (characters, digits or integer
// bytes cut, a value of a type the new field cannot hold) are still
// converted as far as they go, and counted: the upgrade reports them.
#pragma once

#include "platform/files/file_declaration.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace upgrade {

// One field row of a structure (one per memo too), as the conversion needs it.
struct FieldRow {
    std::string NAME;            // the label with its prefix
    std::uint8_t TYPE = 0;       // stored type code; 200 for a memo
    std::uint32_t LEN = 0;       // bytes of one element (memo: its size)
    std::uint8_t CHARS = 0;      // DECIMAL / PDECIMAL digits
    std::uint8_t PLACES = 0;
    std::uint32_t OFFSET = 0;    // from the start of the record (memo: its number)
    std::array<std::uint32_t, 4> DIM{1, 1, 1, 1};
    std::string PICTURE;
};

inline constexpr std::uint8_t MemoRow = 200;

// The rows of a declaration in label order: overlaid fields and the members
// of an overlaying group have none; group rows are kept (and skipped by the
// conversion).
std::vector<FieldRow> loadFieldRows(const platform::FileDeclaration& decl);

// The 16 bytes of the next generated value: "Qv7C", today's day number, the
// clock and a process-wide counter raised before each use (little-endian).
std::array<char, 16> nextGuidValue();

// Texts of packed decimals (sign first, a "." before the places, leading
// zeros kept) and the reverse, as the conversion reads and writes them.
std::string DecimalToText(const std::uint8_t* p, int chars, int places);
std::string PackedToText(const std::uint8_t* p, std::uint32_t len, int chars, int places);
void TextToDecimal(std::string_view text, std::uint8_t* p, std::uint32_t len, int chars, int places);
void TextToPacked(std::string_view text, std::uint8_t* p, std::uint32_t len, int chars, int places);
// True when the text, trailing blanks aside, holds a character other than a
// digit, a blank, "." or "-".
bool IsFormattedText(std::string_view text);

class RecordConverter {
public:
    // prefix: the record prefix whose <prefix>:GUID field gets generated values.
    RecordConverter(const platform::FileDeclaration& source, const platform::FileDeclaration& destination,
                    std::string prefix, bool sourceIsDatFile = false);

    // Builds the destination record and memos from the source's; answers how
    // many values did not fit (see above).
    long CopyRec(const std::string& sourceRecord, const std::vector<std::string>& sourceMemos,
                 std::string& destinationRecord, std::vector<std::string>& destinationMemos);

private:
    struct Element {
        std::uint8_t* bytes;
        std::string* memo;   // memo rows: the memo's text
    };
    void initNewField(const FieldRow& dst, Element to);
    long convertField(const FieldRow& src, const std::uint8_t* from, const std::string* fromMemo,
                      const FieldRow& dst, Element to);

    std::vector<FieldRow> dst_, src_;
    std::vector<int> sourceOf_;  // per destination row: its source row, -1 none
    std::string guidLabel_;
};

}  // namespace upgrade
