// Facts about field types: sizes, stored-structure type codes and names, in
// one table so that the three can never disagree.
#include "platform/values/field.h"

namespace platform {

namespace {

// Each row ties one FieldType to its stored-structure code, the size of one element and its
// declaration name. A fixedSize of 0 marks a type whose size comes from its declaration instead.
struct TypeRow {
    FieldType type;
    std::uint8_t code;
    std::uint32_t fixedSize;  // 0: declared
    std::string_view name;
};

// Both lookups scan this table from the top and take the first match. A type or a code listed
// twice would therefore only ever find its first row.
constexpr TypeRow kTypes[] = {
    {FieldType::Byte, 0x01, 1, "BYTE"},
    {FieldType::Short, 0x02, 2, "SHORT"},
    {FieldType::UShort, 0x03, 2, "USHORT"},
    {FieldType::Date, 0x04, 4, "DATE"},
    {FieldType::Time, 0x05, 4, "TIME"},
    {FieldType::Long, 0x06, 4, "LONG"},
    {FieldType::ULong, 0x07, 4, "ULONG"},
    {FieldType::SReal, 0x08, 4, "SREAL"},
    {FieldType::Real, 0x09, 8, "REAL"},
    {FieldType::Decimal, 0x0A, 0, "DECIMAL"},
    {FieldType::PDecimal, 0x0B, 0, "PDECIMAL"},
    {FieldType::String, 0x12, 0, "STRING"},
    {FieldType::CString, 0x13, 0, "CSTRING"},
    {FieldType::PString, 0x14, 0, "PSTRING"},
    {FieldType::Group, 0x16, 0, "GROUP"},
    {FieldType::Memo, 200, 0, "MEMO"},
};

// Linear search by type; if no row matches, the first row (BYTE) is returned rather than failing.
const TypeRow& rowOf(FieldType type)
{
    for (const TypeRow& r : kTypes)
        if (r.type == type)
            return r;
    return kTypes[0];  // unreachable: every enumerator has a row
}

}  // namespace

// Zero dimensions are skipped rather than multiplied in: dims {3, 0, 4, 0} give 3 × 4 = 12
// elements, and a field with no dimensions gives 1.
std::uint32_t FieldInfo::elements() const
{
    std::uint32_t n = 1;
    for (std::uint16_t d : dims)
        if (d != 0)
            n *= d;
    return n;
}

int FieldInfo::dimensionCount() const
{
    int n = 0;
    for (std::uint16_t d : dims)
        if (d != 0)
            ++n;
    return n;
}

std::uint32_t fixedSizeOf(FieldType type) { return rowOf(type).fixedSize; }

// Integer division: 7 digits take 7 / 2 + 1 = 4 bytes, and 8 digits take 5.
std::uint32_t decimalSizeFor(int digits) { return static_cast<std::uint32_t>(digits / 2 + 1); }

bool isIntegerType(FieldType type)
{
    switch (type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
        return true;
    default:
        return false;
    }
}

bool isTextType(FieldType type)
{
    return type == FieldType::String || type == FieldType::CString || type == FieldType::PString;
}

std::uint8_t typeCodeOf(FieldType type) { return rowOf(type).code; }

// Reverse of typeCodeOf by the same linear scan. Unlike rowOf it has no fallback: a code in no row
// gives nullopt.
std::optional<FieldType> fieldTypeOfCode(std::uint8_t code)
{
    for (const TypeRow& r : kTypes)
        if (r.code == code)
            return r.type;
    return std::nullopt;
}

std::string_view fieldTypeName(FieldType type) { return rowOf(type).name; }

}  // namespace platform
