// Tests of the field-type facts: stored-structure codes, fixed sizes and the
// element count of dimensioned fields.
#include "platform/values/field.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Field, TypeCodesSizesAndNamesAgree)
{
    // Each row pairs a type with its one-byte stored code, its fixed byte size and its upper-case
    // name; a size of 0 marks the types whose byte count is not fixed by the type alone.
    struct Row { FieldType type; std::uint8_t code; std::uint32_t size; const char* name; };
    const Row rows[] = {
        {FieldType::Byte, 0x01, 1, "BYTE"},       {FieldType::Short, 0x02, 2, "SHORT"},
        {FieldType::UShort, 0x03, 2, "USHORT"},   {FieldType::Date, 0x04, 4, "DATE"},
        {FieldType::Time, 0x05, 4, "TIME"},       {FieldType::Long, 0x06, 4, "LONG"},
        {FieldType::ULong, 0x07, 4, "ULONG"},     {FieldType::SReal, 0x08, 4, "SREAL"},
        {FieldType::Real, 0x09, 8, "REAL"},       {FieldType::Decimal, 0x0A, 0, "DECIMAL"},
        {FieldType::PDecimal, 0x0B, 0, "PDECIMAL"}, {FieldType::String, 0x12, 0, "STRING"},
        {FieldType::CString, 0x13, 0, "CSTRING"}, {FieldType::PString, 0x14, 0, "PSTRING"},
        {FieldType::Group, 0x16, 0, "GROUP"},     {FieldType::Memo, 200, 0, "MEMO"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(typeCodeOf(r.type), r.code) << r.name;
        EXPECT_EQ(fieldTypeOfCode(r.code), r.type) << r.name;
        EXPECT_EQ(fixedSizeOf(r.type), r.size) << r.name;
        EXPECT_EQ(fieldTypeName(r.type), r.name);
    }
    // Codes in the gaps between known ones, and the ends 0x00 and 0xFF, map to no type:
    // fieldTypeOfCode gives an empty optional instead of a guess.
    for (std::uint8_t unknown : {0x00, 0x0C, 0x0D, 0x0E, 0x15, 0x17, 0xFF})
        EXPECT_FALSE(fieldTypeOfCode(unknown).has_value()) << int(unknown);
}

TEST(Field, PackedSizesAndElementCounts)
{
    struct Row { int digits; std::uint32_t bytes; };
    // The byte counts match one sign nibble plus one nibble per digit, rounded up to whole bytes:
    // 5 digits need 6 nibbles, so 3 bytes; 10 and 11 digits both need 6 bytes.
    for (Row r : {Row{1, 1}, Row{3, 2}, Row{5, 3}, Row{6, 4}, Row{10, 6}, Row{11, 6}, Row{31, 16}})
        EXPECT_EQ(decimalSizeFor(r.digits), r.bytes) << r.digits;

    // A default row has no dimensions and counts as one element; dims {12,0,0,0} give 12 elements
    // of 6 bytes, so totalSize is 72.
    FieldInfo f;
    f.size = 6;
    EXPECT_EQ(f.elements(), 1u);
    EXPECT_EQ(f.dimensionCount(), 0);
    f.dims = {12, 0, 0, 0};
    EXPECT_EQ(f.elements(), 12u);
    EXPECT_EQ(f.totalSize(), 72u);
    // The element count is the product of all four dimensions, 2×3×4×5 = 120.
    f.dims = {2, 3, 4, 5};
    EXPECT_EQ(f.elements(), 120u);
    EXPECT_EQ(f.dimensionCount(), 4);
}
