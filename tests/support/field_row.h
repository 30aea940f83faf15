// One row of a test file's field list: name, type, size and offset, with
// decimal places and a group's field count when given. A DECIMAL gets the
// 2 * size - 1 digits its packed bytes hold; other types get none.
#pragma once

#include "platform/files/file_declaration.h"

#include <cstdint>

namespace testsupport {

inline platform::FieldInfo row(const char* name, platform::FieldType t, std::uint32_t size, std::uint32_t offset,
                               std::uint8_t places = 0, std::uint32_t groupFields = 0)
{
    platform::FieldInfo f;
    f.name = name;
    f.type = t;
    f.size = size;
    f.offset = offset;
    f.places = places;
    f.digits = t == platform::FieldType::Decimal ? std::uint8_t(2 * size - 1) : 0;
    f.groupFields = groupFields;
    return f;
}

}  // namespace testsupport
