// Field types and the reflection table of a record.
//
// A record is one contiguous byte image of its declared length, with every
// field in the runtime's own encoding (see record.h for the table of
// encodings). A FieldInfo row describes one field: the declarations of the
// data files are tables of these rows, and record layouts, keys and stored
// structures are all generated from them.
#pragma once

#include <array>
#include <cstdint>
#include <string>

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
    std::uint32_t size = 0;    // bytes of one element (Decimal: digits / 2 + 1)
    std::uint8_t digits = 0;   // Decimal/PDecimal: total digits
    std::uint8_t places = 0;   // Decimal/PDecimal: digits after the point
    std::array<std::uint16_t, 4> dims{0, 0, 0, 0};  // array dimensions, 0 = none
    std::uint32_t offset = 0;  // from the start of the record image
    bool overlay = false;      // OVER another field: shares its bytes
    std::uint32_t groupFields = 0;  // Group: how many following rows it covers

    std::uint32_t elements() const;       // product of the dimensions (1 if none)
    std::uint32_t totalSize() const { return size * elements(); }
};

}  // namespace platform
