// Field types and the reflection table of a record.
//
// A record is one contiguous byte image of its declared length, with every
// field in the runtime's own encoding (see record_codec.h for the table of
// encodings). A FieldInfo row describes one field: the declarations of the
// data files are tables of these rows, and record layouts, keys and stored
// structures are all generated from them.
//
// Rows come in declaration order; a GROUP row is followed by the rows it
// covers (groupFields of them, nested groups and their members included), so
// the 1-based position of a row is the field's entry number in a stored
// structure. Memos are described by rows of their own, kept apart from the
// image's rows (RecordLayout::memos()).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class FieldType : std::uint8_t {
    Byte,      // 1 byte unsigned
    Short,     // 2 bytes signed, little-endian
    UShort,    // 2 bytes unsigned
    Long,      // 4 bytes signed
    ULong,     // 4 bytes unsigned
    SReal,     // 4-byte IEEE float
    Real,      // 8-byte IEEE double
    Decimal,   // packed BCD, sign nibble first; size = digits / 2 + 1
    PDecimal,  // packed BCD, sign nibble last (0xD negative, 0xF positive)
    String,    // fixed, blank-padded
    CString,   // zero-terminated within its size
    PString,   // length byte first
    Date,      // 4 bytes: day, month, 16-bit year
    Time,      // 4 bytes: hundredths, seconds, minutes, hours
    Group,     // a run of the fields that follow it (size covers them)
    Memo,      // kept beside the record, not in its image
};

struct FieldInfo {
    std::string name;          // with prefix: "ASS:ASSETNO"
    FieldType type = FieldType::String;
    std::uint32_t size = 0;    // bytes of one element (Decimal: digits / 2 + 1; Memo: most bytes held)
    std::uint8_t digits = 0;   // Decimal/PDecimal: total digits
    std::uint8_t places = 0;   // Decimal/PDecimal: digits after the point
    std::array<std::uint16_t, 4> dims{0, 0, 0, 0};  // array dimensions, 0 = none
    std::uint32_t offset = 0;  // from the start of the record image (Memo: its number among the memos, from 0)
    bool overlay = false;      // OVER another field: shares its bytes
    std::uint32_t groupFields = 0;  // Group: how many following rows it covers
    std::uint32_t overEntry = 0;    // OVER: 1-based row number of the field overlaid

    std::uint32_t elements() const;       // product of the dimensions (1 if none)
    std::uint32_t totalSize() const { return size * elements(); }
    int dimensionCount() const;           // 0 for a field that is not an array
};

// The size of one element of a type with a fixed size (0 for String, CString,
// PString, Decimal, PDecimal, Group and Memo, whose size is declared).
std::uint32_t fixedSizeOf(FieldType type);
// Bytes of a packed decimal of the given digits: digits / 2 + 1.
std::uint32_t decimalSizeFor(int digits);
// True for the integer-like types read as whole numbers (Byte..ULong).
bool isIntegerType(FieldType type);
// True for String, CString and PString.
bool isTextType(FieldType type);

// The type codes of a stored structure: 0x01 BYTE, 0x02 SHORT, 0x03 USHORT,
// 0x04 DATE, 0x05 TIME, 0x06 LONG, 0x07 ULONG, 0x08 SREAL, 0x09 REAL,
// 0x0A DECIMAL, 0x0B PDECIMAL, 0x12 STRING, 0x13 CSTRING, 0x14 PSTRING,
// 0x16 GROUP; a memo row is 200.
std::uint8_t typeCodeOf(FieldType type);
// The type of a stored-structure code; nothing for an unknown code (0x0D and
// 0x0E, the other float layouts, are not types of this program).
std::optional<FieldType> fieldTypeOfCode(std::uint8_t code);
// "BYTE", "DECIMAL", "STRING", ...: the type's name in declarations.
std::string_view fieldTypeName(FieldType type);

}  // namespace platform
