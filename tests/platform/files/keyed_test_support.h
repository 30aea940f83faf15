// Helpers shared by the keyed-file tests: a scratch directory, a small
// declared file with every kind of key, and field setters over raw images.
#pragma once

#include "platform/values/errors.h"
#include "platform/files/file_declaration.h"
#include "platform/files/keyed_file.h"
#include "tests/support/field_row.h"
#include "tests/support/record_text.h"
#include "tests/support/scratch_dir.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace keyedtest {

using namespace platform;

// A scratch directory named for the keyed-file tests.
class TempDir : public testsupport::ScratchDir {
public:
    TempDir() : ScratchDir("tarvel-keyed") {}
};

using testsupport::row;

// Record layout (45 bytes):
//   TST:CODES  GROUP of CODE + SUB    0
//   TST:CODE   STRING(8)              0
//   TST:SUB    STRING(5)              8
//   TST:DESC   STRING(20)            13
//   TST:GROUP  SHORT                 33
//   TST:COST   DECIMAL 6/2           35
//   TST:DATE   LONG                  41
// Keys: BY_CODE (CODES; DUP OPT, case-sensitive), BY_DESC (DESC; DUP NOCASE
// OPT), BY_GROUP (GROUP, CODES; unique NOCASE), BY_COST (-COST; DUP),
// index BY_DATE (DATE, CODES). Memo TST:NOTES (200 bytes).
inline FileDeclaration testDeclaration()
{
    FileDeclaration d("Tests", "TST");
    d.version(1).create().reclaim().thread().oem();
    d.fields({row("TST:CODES", FieldType::Group, 13, 0, 0, 2), row("TST:CODE", FieldType::String, 8, 0),
              row("TST:SUB", FieldType::String, 5, 8), row("TST:DESC", FieldType::String, 20, 13),
              row("TST:GROUP", FieldType::Short, 2, 33), row("TST:COST", FieldType::Decimal, 6, 35, 2),
              row("TST:DATE", FieldType::Long, 4, 41), row("TST:NOTES", FieldType::Memo, 200, 0)});
    d.key("TST:BY_CODE", {"TST:CODES"}, KeyFlag::Dup | KeyFlag::Opt);
    d.key("TST:BY_DESC", {"TST:DESC"}, KeyFlag::Dup | KeyFlag::Nocase | KeyFlag::Opt);
    d.key("TST:BY_GROUP", {"TST:GROUP", "TST:CODES"}, KeyFlag::Nocase);
    d.key("TST:BY_COST", {"-TST:COST"}, KeyFlag::Dup);
    d.index("TST:BY_DATE", {"TST:DATE", "TST:CODES"}, KeyFlag::Nocase);
    return d;
}

using testsupport::getText;
using testsupport::putText;

inline void putShort(std::string& rec, std::uint32_t off, std::int16_t v) { std::memcpy(rec.data() + off, &v, 2); }
inline void putLong(std::string& rec, std::uint32_t off, std::int32_t v) { std::memcpy(rec.data() + off, &v, 4); }
inline std::int16_t getShort(const std::string& rec, std::uint32_t off)
{
    std::int16_t v;
    std::memcpy(&v, rec.data() + off, 2);
    return v;
}

// Packed decimal, sign nibble first, 2 * size - 1 digits, value in cents.
inline void putDecimal(std::string& rec, std::uint32_t off, std::uint32_t size, long long cents)
{
    const bool neg = cents < 0;
    unsigned long long v = neg ? static_cast<unsigned long long>(-cents) : static_cast<unsigned long long>(cents);
    const std::uint32_t nibbles = 2 * size;
    for (std::uint32_t k = nibbles; k-- > 1;) {
        const unsigned d = unsigned(v % 10);
        v /= 10;
        unsigned char& b = reinterpret_cast<unsigned char&>(rec[off + k / 2]);
        b = (k % 2) ? (b & 0xF0) | d : (b & 0x0F) | (d << 4);
    }
    unsigned char& first = reinterpret_cast<unsigned char&>(rec[off]);
    first = (first & 0x0F) | (neg ? 0x80 : 0x00);
}

// Fills the buffer of `f` with one test record.
inline void fill(KeyedFile& f, std::string_view code, std::string_view sub, std::string_view desc, int group,
                 long long cents = 0, int date = 0)
{
    f.CLEAR();
    std::string& r = f.record();
    putText(r, 0, 8, code);
    putText(r, 8, 5, sub);
    putText(r, 13, 20, desc);
    putShort(r, 33, std::int16_t(group));
    putDecimal(r, 35, 6, cents);
    putLong(r, 41, date);
}

inline std::string code(KeyedFile& f) { return getText(f.record(), 0, 8); }
inline std::string codeSub(KeyedFile& f) { return getText(f.record(), 0, 8) + "/" + getText(f.record(), 8, 5); }

// Reads the file through `key` from the start: the codes in order.
inline std::string readAll(KeyedFile& f, KeyId key, bool backward = false)
{
    if (key.index < 0) f.SET(); else f.SET(key);
    std::string out;
    for (backward ? f.PREVIOUS() : f.NEXT(); ERRORCODE() == 0; backward ? f.PREVIOUS() : f.NEXT())
        out += (out.empty() ? "" : " ") + codeSub(f);
    return out;
}

}  // namespace keyedtest
