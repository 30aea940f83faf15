// Tests of records: the byte encodings of every field type (both ways), the
// rounding and wrapping of stores, layouts built from declarations (offsets,
// groups, overlays, reflection rows), typed and by-name access, CLEAR in its
// three modes, copying and comparing, and views over bytes kept elsewhere.
#include "platform/values/record.h"
#include "platform/values/record_codec.h"
#include "platform/values/dates.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <stdexcept>
#include <type_traits>

using namespace platform;

namespace {

// value() on the parse result is used without a fallback, so every literal in this file must
// parse.
Decimal D(const char* text) { return Decimal::parse(text).value(); }

// Each byte is written as two upper-case hex digits, with a single space before every byte except
// the first: {0x80, 0x12, 0x34} gives "80 12 34". Four chars hold " XX" and the terminating NUL.
std::string hex(const std::uint8_t* p, std::size_t n)
{
    std::string out;
    char buf[4];
    for (std::size_t i = 0; i < n; ++i) {
        std::snprintf(buf, sizeof buf, i ? " %02X" : "%02X", p[i]);
        out += buf;
    }
    return out;
}

// Covers the field's whole byte count, so a group or an array prints every member byte.
std::string hex(const FieldRef& f) { return hex(f.bytes(), f.byteCount()); }

// Builds a bare field row under a fixed name; digits and places are narrowed to the row's 8-bit
// members.
FieldInfo info(FieldType type, std::uint32_t size, int digits = 0, int places = 0)
{
    FieldInfo f;
    f.name = "T:F";
    f.type = type;
    f.size = size;
    f.digits = static_cast<std::uint8_t>(digits);
    f.places = static_cast<std::uint8_t>(places);
    return f;
}

// Both the DECIMAL and the PDECIMAL row take their size from the digit count: dec(5,2) is 3 bytes
// and dec(11,2) is 6.
FieldInfo dec(int digits, int places) { return info(FieldType::Decimal, decimalSizeFor(digits), digits, places); }
FieldInfo pdec(int digits, int places) { return info(FieldType::PDecimal, decimalSizeFor(digits), digits, places); }

// A small record with every kind of line: an array, nested groups, a field
// over another, a group over a field, and a memo.
#define SAMPLE_FIELDS(F)                 \
    F(GROUP, KEYS)                       \
      F(STRING, CODE, 4)                 \
      F(GROUP, SUB)                      \
        F(BYTE, KIND)                    \
        F(SHORT, SEQ)                    \
      F(END)                             \
    F(END)                               \
    F(DECIMAL, AMOUNT, 5, 2)             \
    F(DECIMAL, MONTHS, 7, 2, dim(3))     \
    F(LONG, WHEN)                        \
    F(ULONG, RAW, over("WHEN"))          \
    F(STRING, PAIR, 6)                   \
    F(GROUP, HALVES, over("PAIR"))       \
      F(STRING, LEFT_HALF, 3)            \
      F(STRING, RIGHT_HALF, 3)           \
    F(END)                               \
    F(SHORT, GRID, dim(2, 3))            \
    F(PDECIMAL, RATE, 5, 2)              \
    F(MEMO, NOTES, 10)
// The layout test below shows how SAMPLE_FIELDS lays out: KEYS covers bytes 0–6 (CODE 4, KIND 1,
// SEQ 2), AMOUNT 7–9, MONTHS 3×4 bytes from 10, WHEN 22, RAW over WHEN, PAIR 26, HALVES over PAIR,
// GRID 2×3 shorts from 32, RATE 44, for 47 bytes in all. The memo NOTES takes no bytes in the
// image.
TARVEL_RECORD(SampleRecord, "SMP", SAMPLE_FIELDS)

}  // namespace

// ---- encodings ---------------------------------------------------------------------------

TEST(RecordCodec, NumbersEncodeAndDecodeByTable)
{
    // Integers keep their low bits in little-endian order: 300 in a BYTE keeps 300−256 = 44
    // (0x2C), and 40000 in a SHORT is stored as 40 9C and reads back as 40000−65536 = −25536. A
    // DECIMAL puts its sign in the first nibble (8 for negative), and a PDECIMAL puts it in the
    // last (D negative, F positive).
    struct Row { FieldInfo f; const char* stored; const char* bytes; const char* reads; };
    const Row rows[] = {
        {info(FieldType::Byte, 1), "200", "C8", "200"},
        {info(FieldType::Byte, 1), "300", "2C", "44"},              // low 8 bits kept
        {info(FieldType::Byte, 1), "-1", "FF", "255"},
        {info(FieldType::Short, 2), "-2", "FE FF", "-2"},
        {info(FieldType::Short, 2), "40000", "40 9C", "-25536"},
        {info(FieldType::UShort, 2), "-1", "FF FF", "65535"},
        {info(FieldType::Long, 4), "-123456", "C0 1D FE FF", "-123456"},
        {info(FieldType::Long, 4), "12.99", "0C 00 00 00", "12"},  // whole part toward zero
        {info(FieldType::Long, 4), "-12.99", "F4 FF FF FF", "-12"},
        {info(FieldType::Long, 4), "4294967297", "01 00 00 00", "1"},
        {info(FieldType::ULong, 4), "4294967295", "FF FF FF FF", "4294967295"},
        {info(FieldType::Real, 8), "1.5", "00 00 00 00 00 00 F8 3F", "1.5"},
        {info(FieldType::SReal, 4), "0.1", "CD CC CC 3D", "0.1"},
        {dec(5, 2), "-12.34", "80 12 34", "-12.34"},
        {dec(7, 2), "12.5", "00 00 12 50", "12.5"},
        {dec(11, 2), "1234567.89", "00 01 23 45 67 89", "1234567.89"},
        {dec(11, 2), "-0.01", "80 00 00 00 00 01", "-0.01"},
        {dec(11, 2), "0", "00 00 00 00 00 00", "0"},
        {dec(5, 0), "99999", "09 99 99", "99999"},
        {dec(5, 5), "-0.12345", "81 23 45", "-0.12345"},
        {pdec(5, 2), "-12.34", "01 23 4D", "-12.34"},
        {pdec(5, 2), "12.34", "01 23 4F", "12.34"},
        {pdec(5, 2), "-0.001", "00 00 0F", "0"},                    // rounds to zero: no sign
    };
    for (const Row& r : rows) {
        // The buffer is prefilled with 0xAA, so any byte the writer left untouched would show in
        // the hex.
        std::vector<std::uint8_t> buf(r.f.size, 0xAA);
        writeNumber(r.f, buf.data(), D(r.stored));
        EXPECT_EQ(hex(buf.data(), buf.size()), r.bytes) << fieldTypeName(r.f.type) << " " << r.stored;
        EXPECT_EQ(readNumber(r.f, buf.data()).toString(), r.reads) << fieldTypeName(r.f.type) << " " << r.stored;
    }
}

TEST(RecordCodec, DecimalStoreRoundsHalfAwayFromZero)
{
    // Rounding works on decimal digits, so 2.675 goes up to 2.68 and 1.125 to 1.13, and negative
    // halves round down to −0.01 and −1.13.
    struct Row { const char* value; const char* stored; };
    const Row rows[] = {
        {"0.005", "0.01"},   {"-0.005", "-0.01"}, {"0.0049999", "0"},  {"1.125", "1.13"},
        {"-1.125", "-1.13"}, {"2.675", "2.68"},   {"-0.0049", "0"},    {"999.994", "999.99"},
    };
    const FieldInfo f = dec(11, 2);
    for (const Row& r : rows) {
        std::uint8_t buf[6];
        writeNumber(f, buf, D(r.value));
        EXPECT_EQ(readNumber(f, buf), D(r.stored)) << r.value;
    }
    // A third, inexact in any binary form, stores as 0.33.
    std::uint8_t buf[6];
    // 1/3 has more digits than two places, and the six bytes hold sign nibble 0 and the digits
    // 0…033.
    writeNumber(f, buf, Decimal(1) / Decimal(3));
    EXPECT_EQ(hex(buf, 6), "00 00 00 00 00 33");
}

TEST(RecordCodec, DecimalTooLargeKeepsItsLowDigits)
{
    // With 5 digits and 2 places only 3 whole digits fit: 12345.678 rounds to 12345.68 and keeps
    // 345.68. 999.995 first rounds to 1000.00, whose low digits are all zero.
    struct Row { FieldInfo f; const char* value; const char* stored; };
    const Row rows[] = {
        {dec(5, 2), "12345.678", "345.68"},   {dec(5, 2), "-12345.6", "-345.6"},
        {dec(5, 2), "1000", "0"},             {dec(5, 2), "999.995", "0"},  // rounds up, then wraps
        {dec(3, 0), "1234", "234"},           {pdec(5, 2), "-98765.4", "-765.4"},
        {dec(10, 2), "123456789.12", "23456789.12"},  // 6 bytes, but ten digits declared
    };
    for (const Row& r : rows) {
        std::vector<std::uint8_t> buf(r.f.size);
        writeNumber(r.f, buf.data(), D(r.value));
        EXPECT_EQ(readNumber(r.f, buf.data()), D(r.stored)) << r.value;
    }
}

// The 64-bit packers (packDecimal, packPDecimal) and their unpackers must produce exactly what the
// exact path does. The loops cover both sign layouts, digits 1, 4, … 31 and places 0, 2, 4 and 7,
// with rows where places exceed digits skipped.
TEST(RecordCodec, PackingOn64BitIntegersGivesTheBytesOfTheExactPath)
{
    // Values that fit 64 bits once scaled, values that do not (the exact
    // path then), fractions that round, and the wrap of too many digits.
    std::vector<Decimal> values;
    for (const char* t : {"0", "-0.004", "0.005", "-0.005", "12.345", "-12.345", "999.995", "123456789.12",
                          "-92233720368547758.07", "92233720368547758.08", "9223372036854775807",
                          "-9223372036854775808", "18446744073709551616.5", "-123456789012345678901234.56",
                          "99999999999999999999", "0.0000000000000000001"})
        values.push_back(D(t));
    values.push_back(Decimal(1) / Decimal(3));
    values.push_back(Decimal(-2) / Decimal(3));
    std::mt19937_64 random(20261212);
    for (int i = 0; i < 3000; ++i) {
        // Shifting a random 64-bit value right by a random amount spreads magnitudes from huge to
        // tiny, and fromScaled then places the point 0 to 6 digits in.
        const std::int64_t whole = std::int64_t(random() >> (random() % 64));
        Decimal v = Decimal::fromScaled(random() % 2 ? -whole : whole, int(random() % 7));
        // Squaring every tenth value pushes it past 64 bits, and dividing every seventh by 7
        // leaves digits beyond any places used, so the rounding path is exercised too.
        if (i % 10 == 0) v = v * v;              // past 64 bits now and then
        if (i % 7 == 0) v = v / Decimal(7);      // a fraction to round
        values.push_back(v);
    }
    for (const bool signLast : {false, true}) {
        for (int digits = 1; digits <= 31; digits += 3) {
            for (int places : {0, 2, 4, 7}) {
                if (places > digits) continue;
                const std::uint32_t size = decimalSizeFor(digits);
                for (const Decimal& v : values) {
                    // 16 bytes is the largest size used: 31 digits need 16 bytes.
                    std::uint8_t fast[16] = {}, exact[16] = {};
                    if (signLast) packPDecimal(fast, size, digits, places, v);
                    else packDecimal(fast, size, digits, places, v);
                    packDecimalExact(exact, size, digits, places, v, signLast);
                    ASSERT_EQ(hex(fast, size), hex(exact, size))
                        << v.toString() << (signLast ? " PDECIMAL(" : " DECIMAL(") << digits << "," << places << ")";
                    const Decimal back = signLast ? unpackPDecimal(fast, size, places) : unpackDecimal(fast, size, places);
                    ASSERT_EQ(back, unpackDecimalExact(fast, size, places, signLast)) << hex(fast, size);
                }
            }
        }
        // Any bytes at all (damaged nibbles above 9 too) read alike both ways.
        for (int i = 0; i < 2000; ++i) {
            // Random bytes, a size of 1 to 16 and 0 to 7 places: the fast and exact unpackers must
            // agree even on nibbles above 9 and on any sign nibble.
            std::uint8_t bytes[16];
            for (std::uint8_t& b : bytes) b = std::uint8_t(random());
            const std::uint32_t size = 1 + std::uint32_t(random() % 16);
            const int places = int(random() % 8);
            const Decimal fast = signLast ? unpackPDecimal(bytes, size, places) : unpackDecimal(bytes, size, places);
            ASSERT_EQ(fast, unpackDecimalExact(bytes, size, places, signLast)) << hex(bytes, size);
        }
    }
}

TEST(RecordCodec, TextKindsDatesAndTimes)
{
    // A STRING blank-pads or cuts to its size. A CSTRING keeps a NUL inside its size, so 4 bytes
    // hold 3 characters. A PSTRING starts with a length byte, so 4 bytes hold at most 3
    // characters. Text written to a LONG is read as its leading number.
    struct Row { FieldInfo f; std::string stored; const char* bytes; std::string reads; };
    const Row rows[] = {
        {info(FieldType::String, 5), "ab", "61 62 20 20 20", "ab   "},
        {info(FieldType::String, 3), "abcdef", "61 62 63", "abc"},
        {info(FieldType::CString, 4), "abcdef", "61 62 63 00", "abc"},
        {info(FieldType::CString, 4), "a", "61 00 00 00", "a"},
        {info(FieldType::PString, 4), "ab", "02 61 62 00", "ab"},
        {info(FieldType::PString, 4), "abcdef", "03 61 62 63", "abc"},
        {info(FieldType::Long, 4), "  42 units", "2A 00 00 00", "42"},     // text read as a number
        {info(FieldType::String, 6), "", "20 20 20 20 20 20", "      "},
    };
    for (const Row& r : rows) {
        std::vector<std::uint8_t> buf(r.f.size, 0xAA);
        writeText(r.f, buf.data(), r.stored);
        EXPECT_EQ(hex(buf.data(), buf.size()), r.bytes) << fieldTypeName(r.f.type) << " '" << r.stored << "'";
        EXPECT_EQ(readText(r.f, buf.data()), r.reads) << fieldTypeName(r.f.type) << " '" << r.stored << "'";
    }

    const FieldInfo date = info(FieldType::Date, 4), time = info(FieldType::Time, 4);
    std::uint8_t buf[4];
    writeNumber(date, buf, Decimal(DATE(12, 31, 1999)));
    EXPECT_EQ(hex(buf, 4), "1F 0C CF 07");
    EXPECT_EQ(readNumber(date, buf), Decimal(DATE(12, 31, 1999)));
    // Day 0 and a negative day both store as four zero bytes.
    writeNumber(date, buf, Decimal(0));
    EXPECT_EQ(hex(buf, 4), "00 00 00 00");
    writeNumber(date, buf, Decimal(-5));                 // no such day: no date
    EXPECT_EQ(hex(buf, 4), "00 00 00 00");
    writeNumber(time, buf, Decimal(makeTime(13, 45, 30, 25)));
    EXPECT_EQ(hex(buf, 4), "19 1E 2D 0D");
    EXPECT_EQ(readNumber(time, buf), Decimal(makeTime(13, 45, 30, 25)));
}

TEST(RecordCodec, SignNibblesAsOtherWritersLeaveThem)
{
    // A SHORT with the high bit set reads as negative (−32768), while a ULONG with the high bit
    // set stays positive (2147483648).
    struct Row { FieldInfo f; std::vector<std::uint8_t> bytes; const char* reads; };
    const Row rows[] = {
        {dec(5, 2), {0xD0, 0x12, 0x34}, "-12.34"},   // any sign nibble but 0 is negative
        {dec(5, 2), {0x10, 0x12, 0x34}, "-12.34"},
        {dec(5, 2), {0x00, 0x12, 0x34}, "12.34"},
        {pdec(5, 2), {0x01, 0x23, 0x4C}, "12.34"},   // only 0xD is negative
        {pdec(5, 2), {0x01, 0x23, 0x40}, "12.34"},
        {pdec(5, 2), {0x01, 0x23, 0x4D}, "-12.34"},
        {info(FieldType::Short, 2), {0x00, 0x80}, "-32768"},
        {info(FieldType::ULong, 4), {0x00, 0x00, 0x00, 0x80}, "2147483648"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(readNumber(r.f, r.bytes.data()).toString(), r.reads) << hex(r.bytes.data(), r.bytes.size());
}

TEST(RecordCodec, DamagedBytesReadWithoutHarm)
{
    // Nibbles above 9, a PSTRING length past its size, a CSTRING without its
    // NUL, an impossible date, a NaN: each reads as some value, none crashes.
    const std::uint8_t junk[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    // With all bytes 0xFF, a DECIMAL's sign nibble is nonzero, so it reads as negative. The
    // PSTRING length of 255 is capped at size−1 = 3, the CSTRING without a NUL reads all 4 bytes,
    // and the impossible date, time and NaN REAL read as 0.
    EXPECT_TRUE(readNumber(dec(5, 2), junk).sign() < 0);
    EXPECT_EQ(readText(info(FieldType::PString, 4), junk).size(), 3u);
    EXPECT_EQ(readText(info(FieldType::CString, 4), junk).size(), 4u);
    EXPECT_EQ(readNumber(info(FieldType::Date, 4), junk), Decimal(0));
    EXPECT_EQ(readNumber(info(FieldType::Time, 4), junk), Decimal(0));
    EXPECT_EQ(readNumber(info(FieldType::Real, 8), junk), Decimal(0));  // NaN
}

// ---- layout ------------------------------------------------------------------------------

TEST(RecordLayout, OffsetsGroupsAndOverlaysFollowTheDeclaration)
{
    // The fields are listed in declaration order, and NOTES is missing from them because memos are
    // kept apart in memos(). The size of an array row is that of one element: MONTHS is 4, so WHEN
    // lands at 10 + 3×4 = 22. Overlays do not advance the offset: RAW sits at 22 and PAIR at 26.
    // groupFields counts every nested field, 4 for KEYS, and overEntry is the 1-based place of the
    // overlaid field (WHEN is 8th, PAIR 10th).
    const RecordLayout& l = SampleRecord::LAYOUT();
    struct Row {
        const char* name; FieldType type; std::uint32_t size, offset; int digits, places;
        std::uint16_t d1, d2; std::uint32_t groupFields; bool overlay; std::uint32_t overEntry;
    };
    const Row rows[] = {
        {"SMP:KEYS", FieldType::Group, 7, 0, 0, 0, 0, 0, 4, false, 0},
        {"SMP:CODE", FieldType::String, 4, 0, 0, 0, 0, 0, 0, false, 0},
        {"SMP:SUB", FieldType::Group, 3, 4, 0, 0, 0, 0, 2, false, 0},
        {"SMP:KIND", FieldType::Byte, 1, 4, 0, 0, 0, 0, 0, false, 0},
        {"SMP:SEQ", FieldType::Short, 2, 5, 0, 0, 0, 0, 0, false, 0},
        {"SMP:AMOUNT", FieldType::Decimal, 3, 7, 5, 2, 0, 0, 0, false, 0},
        {"SMP:MONTHS", FieldType::Decimal, 4, 10, 7, 2, 3, 0, 0, false, 0},
        {"SMP:WHEN", FieldType::Long, 4, 22, 0, 0, 0, 0, 0, false, 0},
        {"SMP:RAW", FieldType::ULong, 4, 22, 0, 0, 0, 0, 0, true, 8},
        {"SMP:PAIR", FieldType::String, 6, 26, 0, 0, 0, 0, 0, false, 0},
        {"SMP:HALVES", FieldType::Group, 6, 26, 0, 0, 0, 0, 2, true, 10},
        {"SMP:LEFT_HALF", FieldType::String, 3, 26, 0, 0, 0, 0, 0, false, 0},
        {"SMP:RIGHT_HALF", FieldType::String, 3, 29, 0, 0, 0, 0, 0, false, 0},
        {"SMP:GRID", FieldType::Short, 2, 32, 0, 0, 2, 3, 0, false, 0},
        {"SMP:RATE", FieldType::PDecimal, 3, 44, 5, 2, 0, 0, 0, false, 0},
    };
    ASSERT_EQ(l.fields().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const FieldInfo& f = l.fields()[i];
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(f.name, r.name);
        EXPECT_EQ(f.type, r.type);
        EXPECT_EQ(f.size, r.size);
        EXPECT_EQ(f.offset, r.offset);
        EXPECT_EQ(f.digits, r.digits);
        EXPECT_EQ(f.places, r.places);
        EXPECT_EQ(f.dims[0], r.d1);
        EXPECT_EQ(f.dims[1], r.d2);
        EXPECT_EQ(f.groupFields, r.groupFields);
        EXPECT_EQ(f.overlay, r.overlay);
        EXPECT_EQ(f.overEntry, r.overEntry);
    }
    // 47 = RATE's offset 44 plus its 3 bytes.
    EXPECT_EQ(l.size(), 47u);
    ASSERT_EQ(l.memos().size(), 1u);
    EXPECT_EQ(l.memos()[0].name, "SMP:NOTES");
    EXPECT_EQ(l.memos()[0].size, 10u);
    EXPECT_EQ(SampleRecord().size(), 47u);
}

TEST(RecordLayout, FindsFieldsWithoutRegardToCase)
{
    // find ignores case, the "SMP:" prefix and trailing blanks; a wrong prefix, a longer name or
    // an empty name gives nullptr.
    const RecordLayout& l = SampleRecord::LAYOUT();
    struct Row { const char* name; const char* found; };
    const Row rows[] = {
        {"SMP:AMOUNT", "SMP:AMOUNT"}, {"smp:amount", "SMP:AMOUNT"}, {"Amount", "SMP:AMOUNT"},
        {"amount  ", "SMP:AMOUNT"},   {"notes", "SMP:NOTES"},      {"SMP:HALVES", "SMP:HALVES"},
        {"XYZ:AMOUNT", nullptr},      {"AMOUNTS", nullptr},        {"", nullptr},
    };
    for (const Row& r : rows) {
        const FieldInfo* f = l.find(r.name);
        if (!r.found)
            EXPECT_EQ(f, nullptr) << r.name;
        else
            EXPECT_TRUE(f && f->name == r.found) << r.name;
    }
}

TEST(RecordLayout, BrokenDeclarationsAreRefused)
{
    using S = FieldSpec;
    // Building the layout is the whole check: the constructor must throw, and the object is
    // discarded.
    auto build = [](std::initializer_list<FieldSpec> d) { RecordLayout l("BAD", d); };
    EXPECT_THROW(build({S::group("G"), S::string("A", 2)}), std::invalid_argument);        // open group
    EXPECT_THROW(build({S::string("A", 2), S::end()}), std::invalid_argument);             // stray end
    EXPECT_THROW(build({S::string("A", 2), S::string("a", 3)}), std::invalid_argument);    // twice
    // A 4-byte LONG laid over a 2-byte string does not fit inside it.
    EXPECT_THROW(build({S::string("A", 2), S::scalar("L", FieldType::Long).with({over("A")})}),
                 std::invalid_argument);                                                   // too big
    EXPECT_THROW(build({S::scalar("L", FieldType::Long).with({over("NONE")})}), std::invalid_argument);
    EXPECT_THROW(build({S::string("A", 0)}), std::invalid_argument);
    EXPECT_THROW(build({S::pstring("P", 300)}), std::invalid_argument);
    // Places larger than digits, 32 digits, a zero dimension and a dimensioned group are all
    // refused, as is a STRING declared through scalar with no size.
    EXPECT_THROW(build({S::decimal("D", 5, 6)}), std::invalid_argument);
    EXPECT_THROW(build({S::decimal("D", 32, 0)}), std::invalid_argument);
    EXPECT_THROW(build({S::string("A", 1).with({dim(0)})}), std::invalid_argument);
    EXPECT_THROW(build({S::group("G").with({dim(2)}), S::end()}), std::invalid_argument);
    EXPECT_THROW(build({S::scalar("S", FieldType::String)}), std::invalid_argument);       // needs a size

    // Rows taken from elsewhere must lie inside the record.
    FieldInfo row = info(FieldType::String, 8);
    // Offset 4 plus size 8 ends at byte 12, which fits a 12-byte record but not a 10-byte one.
    row.offset = 4;
    EXPECT_THROW(RecordLayout("T", {row}, 10), std::invalid_argument);
    EXPECT_NO_THROW(RecordLayout("T", {row}, 12));
}

// ---- typed access ------------------------------------------------------------------------

TEST(Record, TypedAccessorsReadAndWriteTheImage)
{
    SampleRecord r;
    r.CODE() = "AB";
    r.KIND() = 7;
    r.SEQ() = -2;
    // Stored at two places, half away from zero: −12.345 becomes −12.35.
    r.AMOUNT() = D("-12.345");                 // rounds on store
    r.MONTHS(1) = D("1.5");
    // Subscripts are 1-based: MONTHS(3) and MONTHS()[3] both address the last of the three
    // elements.
    r.MONTHS()[3] = Decimal(1) / Decimal(3);
    r.WHEN() = 0x01020304;
    r.GRID(2, 3) = 99;
    r.GRID()[1][2] = -1;
    r.RATE() = D("1.25");

    EXPECT_EQ(r.CODE().str(), "AB  ");
    EXPECT_TRUE(r.CODE() == "AB");             // trailing blanks ignored
    EXPECT_EQ(r.KIND(), 7);
    EXPECT_EQ(r.SEQ(), -2);
    EXPECT_EQ(r.AMOUNT().value(), D("-12.35"));
    EXPECT_EQ(Decimal(r.MONTHS(3)), D("0.33"));
    EXPECT_EQ(r.MONTHS(2).value(), Decimal(0));
    EXPECT_EQ(r.MONTHS(1) + r.MONTHS(3), D("1.83"));
    EXPECT_EQ(r.GRID(2, 3), 99);
    EXPECT_EQ(r.GRID(1, 2), -1);

    // KEYS shows its members' bytes in order: "AB" blank-padded to 4, KIND 07, then SEQ −2 as
    // little-endian FE FF.
    EXPECT_EQ(hex(r.KEYS()), "41 42 20 20 07 FE FF");
    EXPECT_EQ(hex(r.AMOUNT()), "80 12 35");
    // Three 4-byte elements: 1.50, zero, then 0.33.
    EXPECT_EQ(hex(r.MONTHS()), "00 00 01 50 00 00 00 00 00 00 00 33");
    // GRID is row-major, so (r,c) is element (r−1)×3+(c−1): (1,2) is element 1 at bytes 2–3 and
    // (2,3) is element 5 at bytes 10–11.
    EXPECT_EQ(hex(r.GRID()), "00 00 FF FF 00 00 00 00 00 00 63 00");
    // A 5-digit PDECIMAL holds the digits 0 0 1 2 5 followed by the positive sign nibble F.
    EXPECT_EQ(hex(r.RATE()), "00 12 5F");

    // Compound assignment reads, adds and stores again, so each store rounds to two places.
    r.MONTHS(3) += D("0.004");                 // 0.334 stores as 0.33 again
    EXPECT_EQ(r.MONTHS(3).value(), D("0.33"));
    r.MONTHS(3) -= D("1");
    EXPECT_EQ(r.MONTHS(3).value(), D("-0.67"));
    // Assigning one element reference to another copies the stored value, so clearing MONTHS(3)
    // afterwards leaves MONTHS(2) as it was.
    r.MONTHS(2) = r.MONTHS(3);                 // copies the value, not the reference
    EXPECT_EQ(r.MONTHS(2).value(), D("-0.67"));
    r.MONTHS(3) = 0;
    EXPECT_EQ(r.MONTHS(2).value(), D("-0.67"));
}

TEST(Record, GroupsAndOverlaysShareBytes)
{
    SampleRecord r;
    // The seven bytes spread over KEYS's members: CODE takes "WXYZ", KIND 5, and SEQ the
    // little-endian 01 00, which is 1.
    r.KEYS() = std::string("WXYZ\x05\x01\x00", 7);
    EXPECT_EQ(r.CODE().str(), "WXYZ");
    EXPECT_EQ(r.KIND(), 5);
    EXPECT_EQ(r.SEQ(), 1);
    // Padding reaches KIND too, which then holds the blank byte 0x20.
    r.KEYS() = "AB";                           // a group takes text blank-padded
    EXPECT_EQ(r.KIND(), ' ');
    EXPECT_EQ(r.KEYS().str(), "AB     ");

    // −1 fills WHEN with FF bytes, and RAW over the same bytes reads them as unsigned.
    r.WHEN() = -1;
    EXPECT_EQ(r.RAW(), 4294967295LL);
    r.PAIR() = "abcdef";
    EXPECT_EQ(r.LEFT_HALF().str(), "abc");
    EXPECT_EQ(r.RIGHT_HALF().str(), "def");
    // "XY" pads to "XY ", and the change shows through PAIR and HALVES because all three share
    // bytes 26–31.
    r.RIGHT_HALF() = "XY";
    EXPECT_EQ(r.PAIR().str(), "abcXY ");
    EXPECT_EQ(r.HALVES().str(), "abcXY ");
}

TEST(Record, SubscriptsOutsideTheBoundsThrow)
{
    SampleRecord r;
    EXPECT_THROW(r.MONTHS(0), std::out_of_range);
    EXPECT_THROW(r.MONTHS(4), std::out_of_range);
    EXPECT_THROW(r.GRID(3, 1), std::out_of_range);
    EXPECT_THROW(r.GRID(1, 4), std::out_of_range);
    EXPECT_THROW(r.AMOUNT(1), std::out_of_range);          // not an array
    EXPECT_THROW(r.MONTHS(1)[1], std::out_of_range);       // one subscript too many
    // A single subscript on the two-dimensional GRID selects a row, and the second subscript then
    // picks within that row.
    EXPECT_NO_THROW(r.GRID(2)[3] = 5);
    EXPECT_EQ(r.GRID(2, 3), 5);
    // A whole array reads as its bytes, like a group.
    EXPECT_EQ(r.GRID(2).byteCount(), 6u);
    EXPECT_TRUE(r.GRID().isWholeArray());
}

// These concepts only test whether an assignment compiles, and the static_asserts below then pin
// const records to reading.
template <class R> concept CanStoreAmount = requires(R& x) { x.AMOUNT() = Decimal(1); };
template <class R> concept CanStoreMonth = requires(R& x) { x.MONTHS()[1] = Decimal(1); };
template <class R> concept CanSetByName = requires(R& x) { x.field("AMOUNT").set(Decimal(1)); };

TEST(Record, ConstRecordsOnlyRead)
{
    SampleRecord r;
    r.AMOUNT() = 5;
    const SampleRecord& c = r;
    EXPECT_EQ(c.AMOUNT().value(), Decimal(5));
    EXPECT_EQ(c.MONTHS()[1].value(), Decimal(0));
    static_assert(!CanStoreAmount<const SampleRecord>);
    static_assert(!CanStoreMonth<const SampleRecord>);
    static_assert(!CanSetByName<const SampleRecord>);
    static_assert(CanStoreAmount<SampleRecord> && CanStoreMonth<SampleRecord> && CanSetByName<SampleRecord>);
}

// ---- by name -----------------------------------------------------------------------------

TEST(Record, FieldsByNameReadAndWriteAsNumbersOrText)
{
    SampleRecord r;
    // Set by name from text: numeric fields take the leading number and round it (12.345 becomes
    // 12.35 and −1.004 becomes −1 at two places). Text fields cut or blank-pad, and text that is
    // not a number reads as 0. The memo is cut to its 10 characters, and the group takes
    // blank-padded text.
    struct Row { const char* name; const char* text; const char* readsText; const char* readsNumber; };
    const Row rows[] = {
        {"smp:amount", "12.345", "12.35", "12.35"},
        {"SEQ", "  -7x", "-7", "-7"},
        {"CODE", "abcdefg", "abcd", "0"},
        {"Code", "12", "12  ", "12"},
        {"RATE", "-1.004", "-1", "-1"},
        {"NOTES", "a long memo text", "a long mem", "0"},
        {"KEYS", "K", "K      ", "0"},
    };
    for (const Row& row : rows) {
        FieldRef f = r.field(row.name);
        ASSERT_TRUE(f.valid()) << row.name;
        f.set(row.text);
        EXPECT_EQ(f.toText(), row.readsText) << row.name;
        EXPECT_EQ(f.toDecimal().toString(), row.readsNumber) << row.name;
    }
    r.field("SEQ").set(std::size_t{12});
    EXPECT_EQ(r.SEQ(), 12);
    r.field("AMOUNT").set(D("2.5"));
    EXPECT_EQ(r.AMOUNT().value(), D("2.5"));
    EXPECT_EQ(r.field("AMOUNT").info().name, "SMP:AMOUNT");
    // An element taken by subscript from a by-name reference still reports the array's row,
    // including its places.
    EXPECT_EQ(r.field("MONTHS")[2].info().places, 2);

    FieldRef none = r.field("NOPE");
    EXPECT_FALSE(none.valid());
    // A reference to an unknown name is invalid, and both reading and writing through it throw
    // logic_error.
    EXPECT_THROW(none.toText(), std::logic_error);
    EXPECT_THROW(none.set("x"), std::logic_error);
}

TEST(Record, RecordsBuiltFromRowsWorkLikeDeclaredOnes)
{
    // A declaration read from a stored structure: rows with offsets.
    FieldInfo code = info(FieldType::String, 4);
    code.name = "OLD:CODE";
    FieldInfo amount = dec(7, 2);
    amount.name = "OLD:AMOUNT";
    amount.offset = 4;
    amount.dims = {2, 0, 0, 0};
    // With a record size of 12, CODE takes bytes 0–3 and AMOUNT's two 4-byte elements sit at 4 and
    // 8. A new record starts with the string blank and the decimals zero.
    const RecordLayout layout("OLD", {code, amount}, 12);
    Record r(layout);
    EXPECT_EQ(hex(r.data(), r.size()), "20 20 20 20 00 00 00 00 00 00 00 00");
    r.field("old:amount")[2].set(D("-3.5"));
    r.field("CODE").set("Z");
    // −3.5 goes to the second element at offset 8 as 80 00 03 50, and "Z" is blank-padded in the
    // first four bytes.
    EXPECT_EQ(hex(r.data(), r.size()), "5A 20 20 20 00 00 00 00 80 00 03 50");
}

// ---- CLEAR, copy, compare ------------------------------------------------------------------

TEST(Record, ClearModesGiveBlankLowestAndHighest)
{
    SampleRecord r;
    struct Row { int mode; const char* bytes; };
    // Mode 0 blanks strings and zeros numbers; a PDECIMAL zero still carries its positive sign
    // nibble (00 00 0F). Mode −1 gives each field its lowest value: zero bytes for strings, and
    // sign nibble 8 with all nines for a DECIMAL, so AMOUNT is 89 99 99, which is −999.99. Mode 1
    // gives the highest: FF bytes for strings and 09 99 99 for AMOUNT. Every mode empties the
    // memo.
    const Row rows[] = {
        {0,
         "20 20 20 20 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 20 20 20 20 20 20 "
         "00 00 00 00 00 00 00 00 00 00 00 00 00 00 0F"},
        {-1,
         "00 00 00 00 00 00 80 89 99 99 89 99 99 99 89 99 99 99 89 99 99 99 00 00 00 80 00 00 00 00 00 00 "
         "00 80 00 80 00 80 00 80 00 80 00 80 99 99 9D"},
        {1,
         "FF FF FF FF FF FF 7F 09 99 99 09 99 99 99 09 99 99 99 09 99 99 99 FF FF FF 7F FF FF FF FF FF FF "
         "FF 7F FF 7F FF 7F FF 7F FF 7F FF 7F 99 99 9F"},
    };
    for (const Row& row : rows) {
        r.NOTES() = "text";
        r.CLEAR(row.mode);
        EXPECT_EQ(hex(r.data(), r.size()), row.bytes) << "mode " << row.mode;
        EXPECT_EQ(r.NOTES().str(), "") << "mode " << row.mode;
    }
    r.CLEAR(-1);
    EXPECT_EQ(r.AMOUNT().value(), D("-999.99"));
    EXPECT_EQ(r.SEQ(), -32768);
    r.CLEAR(1);
    EXPECT_EQ(r.MONTHS(2).value(), D("99999.99"));
    EXPECT_EQ(r.WHEN(), 2147483647);
}

TEST(Record, ClearOfOneFieldOrGroup)
{
    SampleRecord r;
    r.CODE() = "ABCD";
    r.KIND() = 1;
    r.SEQ() = 2;
    r.AMOUNT() = 3;
    // Clearing a group touches only its own 7 bytes, so AMOUNT after it keeps 3.
    r.KEYS().CLEAR(1);                         // every member, nothing after the group
    EXPECT_EQ(hex(r.KEYS()), "FF FF FF FF FF FF 7F");
    EXPECT_EQ(r.AMOUNT().value(), Decimal(3));
    // SUB covers KIND and SEQ only, so CODE keeps the FF bytes from the group clear.
    r.SUB().CLEAR();
    EXPECT_EQ(hex(r.KEYS()), "FF FF FF FF 00 00 00");
    r.MONTHS().CLEAR(-1);
    EXPECT_EQ(r.MONTHS(3).value(), D("-99999.99"));
    // Clearing one element leaves its neighbours at their lowest value.
    r.MONTHS(2).CLEAR();
    EXPECT_EQ(r.MONTHS(2).value(), Decimal(0));
    EXPECT_EQ(r.MONTHS(1).value(), D("-99999.99"));
}

// == compares the image and the memo texts; sameImage compares the image bytes only, so a
// differing memo breaks == but not sameImage.
TEST(Record, CopiesAreIndependentAndCompareByBytes)
{
    SampleRecord a;
    a.CODE() = "AAAA";
    a.NOTES() = "memo";
    SampleRecord b = a;
    EXPECT_TRUE(a == b);
    EXPECT_TRUE(a.sameImage(b));
    b.CODE() = "BBBB";
    EXPECT_EQ(a.CODE().str(), "AAAA");
    EXPECT_FALSE(a == b);
    b = a;
    EXPECT_TRUE(a == b);
    b.NOTES() = "other";
    EXPECT_TRUE(a.sameImage(b));
    EXPECT_FALSE(a == b);

    const std::vector<std::uint8_t> bytes = a.image();
    SampleRecord c;
    EXPECT_TRUE(c.loadImage(bytes.data(), bytes.size()));
    EXPECT_TRUE(c.sameImage(a));
    // loadImage refuses a byte count different from the layout's size, returns false and leaves
    // the record as it was.
    EXPECT_FALSE(c.loadImage(bytes.data(), bytes.size() - 1));  // wrong length: unchanged
    EXPECT_TRUE(c.sameImage(a));
    const std::string stored(a.imageBytes());
    SampleRecord d;
    EXPECT_TRUE(d.loadImage(stored));
    EXPECT_TRUE(d.sameImage(a));
    EXPECT_FALSE(d.loadImage(stored + "x"));

    // Bytes of another layout never land in this one, nor do its rows.
    FieldInfo wide = info(FieldType::String, 60);
    const RecordLayout other("OTH", {wide}, 60);
    Record o(other);
    Record& base = c;
    // Assigning through a base Record& a record of another layout throws and leaves c unchanged.
    EXPECT_THROW(base = o, std::invalid_argument);
    EXPECT_TRUE(c.sameImage(a));
    // A row from another layout is refused by field() even though it is a valid row there.
    EXPECT_THROW(c.field(other.fields()[0]), std::out_of_range);
}

// ---- views over an external buffer ------------------------------------------------------

namespace {

// A buffer the way a file keeps one: a cleared image and one text per memo.
struct Buffer {
    // Starts from a cleared image held as a string, with one empty text per memo of the layout;
    // SampleRecord has one memo.
    std::string record = std::string(SampleRecord().imageBytes());
    std::vector<std::string> memos = std::vector<std::string>(1);
};

// Returns the bytes of a field's whole extent, all elements of an array included, taken from its
// layout offset.
std::string bytesAt(const std::string& image, const char* field)
{
    const FieldInfo& f = *SampleRecord::LAYOUT().find(field);
    return image.substr(f.offset, f.totalSize());
}

}  // namespace

TEST(RecordView, WritesAndReadsTheExternalBytesInPlace)
{
    Buffer b;
    // The view writes straight into the caller's string and vector instead of keeping an image of
    // its own, so data() is the string's own storage.
    SampleRecord::View v(b.record, b.memos);
    EXPECT_TRUE(v.isView());
    EXPECT_EQ(v.data(), reinterpret_cast<std::uint8_t*>(b.record.data()));
    v.CODE() = "AB";
    v.AMOUNT() = D("1.5");
    v.GRID(2, 3) = -2;
    v.NOTES() = "memo";
    EXPECT_EQ(bytesAt(b.record, "SMP:CODE"), "AB  ");
    SampleRecord expected;
    expected.CODE() = "AB";
    expected.AMOUNT() = D("1.5");
    expected.GRID(2, 3) = -2;
    // A record written through its own accessors gives the same bytes, so the view changed nothing
    // else in the buffer.
    EXPECT_EQ(b.record, expected.imageBytes());   // every other byte untouched
    EXPECT_EQ(b.memos[0], "memo");

    // Someone else writes the buffer: the view reads what is there now.
    b.record[0] = 'Z';                            // CODE's first byte
    EXPECT_EQ(v.CODE().str(), "ZB  ");
    v.CLEAR();
    EXPECT_EQ(b.record, SampleRecord().imageBytes());
    EXPECT_EQ(b.memos[0], "");
}

// The view reaches the string and the vector themselves, not a pointer taken at construction, so
// after an assignment moves the storage it reads and writes the new contents.
TEST(RecordView, FollowsAReplacedStringAndMemoVector)
{
    Buffer b;
    SampleRecord::View v(b.record, b.memos);
    SampleRecord read;
    read.CODE() = "READ";
    read.MONTHS(2) = D("12.34");
    const char* before = b.record.data();
    b.record = std::string(read.imageBytes());    // a read assigns a new image
    b.memos = std::vector<std::string>{"fresh"};
    ASSERT_NE(b.record.data(), before);
    EXPECT_EQ(v.CODE().str(), "READ");
    EXPECT_EQ(v.MONTHS(2).value(), D("12.34"));
    EXPECT_EQ(v.NOTES().str(), "fresh");
    v.AMOUNT() = 7;                               // written into the new string
    read.AMOUNT() = 7;
    EXPECT_EQ(b.record, read.imageBytes());

    // A field reference outlives the view it came from: it holds the buffer.
    DecimalRef amount = SampleRecord::View(b.record, b.memos).AMOUNT();
    MemoRef notes = SampleRecord::View(b.record, b.memos).NOTES();
    b.record = std::string(SampleRecord().imageBytes());
    b.memos = std::vector<std::string>{"later"};
    EXPECT_EQ(amount.value(), Decimal(0));
    amount = D("2.5");
    EXPECT_EQ(v.AMOUNT().value(), D("2.5"));
    EXPECT_EQ(notes.str(), "later");
}

TEST(RecordView, CopiesAreSnapshotsTakenByNameAndAssignmentWritesBack)
{
    Buffer b;
    SampleRecord::View v(b.record, b.memos);
    v.CODE() = "KEEP";
    v.NOTES() = "kept";
    auto viewOf = [&b] { return SampleRecord::View(b.record, b.memos); };

    // snapshot() copies the bytes and memos into an independent record.
    SampleRecord saved = v.snapshot();            // a copy
    auto fromCall = viewOf().snapshot();          // a copy too, though returned by value
    auto again = viewOf();                        // a View: the same bytes
    static_assert(std::is_same_v<decltype(fromCall), SampleRecord>);
    static_assert(std::is_same_v<decltype(again), SampleRecord::View>);
    // A record is never made from a view by its declaration alone.
    static_assert(!std::is_convertible_v<SampleRecord::View, SampleRecord>);
    static_assert(!std::is_constructible_v<SampleRecord, SampleRecord::View>);
    static_assert(!std::is_constructible_v<Record, SampleRecord::View>);
    EXPECT_FALSE(saved.isView());
    EXPECT_FALSE(fromCall.isView());
    EXPECT_TRUE(again.isView());
    EXPECT_TRUE(saved == v);
    EXPECT_TRUE(fromCall == v);

    v.CODE() = "LOST";
    v.NOTES() = "lost";
    EXPECT_EQ(saved.CODE().str(), "KEEP");       // untouched by the buffer
    saved.AMOUNT() = 9;
    EXPECT_EQ(v.AMOUNT().value(), Decimal(0));   // nor does the snapshot write into it
    EXPECT_EQ(again.CODE().str(), "LOST");       // another view sees the write

    // Assigning a record to a view writes its image and memo texts into the buffer.
    v = saved;                                    // the snapshot written back
    EXPECT_EQ(b.record, saved.imageBytes());
    EXPECT_EQ(b.memos, saved.memoTexts());
    EXPECT_EQ(v.AMOUNT().value(), Decimal(9));

    // Assigning a view of the same buffer leaves the bytes as they were.
    again = v;                                    // a view assigned a view of its own bytes
    EXPECT_EQ(b.record, saved.imageBytes());
    SampleRecord::View copy = again;              // a View copy stays a view
    copy.CODE() = "COPY";
    EXPECT_EQ(b.record.substr(0, 4), "COPY");

    // Bytes of another layout are refused; the buffer stays as it was.
    const std::string unchanged = b.record;
    const RecordLayout other("OTH", {info(FieldType::String, 60)}, 60);
    Record o(other);
    Record& base = v;
    EXPECT_THROW(base = o, std::invalid_argument);
    EXPECT_EQ(b.record, unchanged);
}

TEST(RecordView, RefusesABufferOfTheWrongShape)
{
    const std::size_t size = SampleRecord::LAYOUT().size();
    struct Row { std::size_t bytes; std::size_t memos; };
    // Image sizes one short, one long and empty are refused, and so are memo vectors with 0 or 2
    // texts when the layout has one memo.
    const Row rows[] = {{size - 1, 1}, {size + 1, 1}, {0, 1}, {size, 0}, {size, 2}};
    for (const Row& row : rows) {
        std::string image(row.bytes, '\0');
        std::vector<std::string> memos(row.memos);
        EXPECT_THROW(SampleRecord::View(image, memos), std::invalid_argument) << row.bytes << " " << row.memos;
        EXPECT_THROW(Record(SampleRecord::LAYOUT(), image, memos), std::invalid_argument);
    }

    // A buffer cut short after the view was made is never written past.
    Buffer b;
    SampleRecord::View v(b.record, b.memos);
    // The buffer is shrunk after the view was made: writing RATE at offset 44 and taking a
    // snapshot both throw logic_error, and the string is not grown back.
    b.record.resize(4);
    EXPECT_THROW(v.RATE() = 1, std::logic_error);
    EXPECT_THROW(v.snapshot(), std::logic_error);
    EXPECT_EQ(b.record.size(), 4u);
}

// ---- a record of real size -------------------------------------------------------------------

namespace {

// The asset master's shape: 376 bytes with nested groups, packed decimals of
// 6 and 3 bytes, and two arrays of twelve.
#define ASSET_SHAPE_FIELDS(F)                                                    \
    F(GROUP, ASSETS)                                                             \
      F(GROUP, ASSET_NUM)                                                        \
        F(STRING, ASSETNO, 8)                                                    \
        F(STRING, SUBCODE, 5)                                                    \
      F(END)                                                                     \
      F(STRING, INDICATOR, 1)                                                    \
    F(END)                                                                       \
    F(GROUP, ASS_DATA)                                                           \
      F(STRING, SAL_IND, 1)     F(BYTE, TRANSFER)          F(STRING, DESC, 35)    \
      F(SHORT, GROUP)           F(SHORT, COSTCNTRNO)       F(SHORT, DEPTNO)       \
      F(STRING, SERNO, 20)      F(STRING, REFERENCE, 10)   F(STRING, SUPPLIER, 20) \
      F(STRING, CAPAUTHNO, 20)  F(STRING, LOCATION, 20)                          \
      F(LONG, DEPBEGDT)         F(LONG, TAXBEGDT)          F(LONG, BUYDATE)       \
      F(BYTE, DEP_TYPE)         F(DECIMAL, DEP_RATE, 5, 2) F(DECIMAL, TAX_RATE, 5, 2) \
      F(BYTE, TAX_TYPE)         F(DECIMAL, INITRATE, 5, 2) F(DECIMAL, INVSTRATE, 5, 2) \
      F(DECIMAL, INSINDEX, 5, 2) F(DECIMAL, INS_VAL, 11, 2) F(DECIMAL, REPINDEX, 5, 2) \
      F(DECIMAL, REP_VAL, 11, 2) F(DECIMAL, RES_VALUE, 11, 2) F(DECIMAL, TAX_RVAL, 11, 2) \
      F(DECIMAL, TAX_COST, 11, 2) F(DECIMAL, PR_YR_DEPR, 11, 2) F(DECIMAL, PR_YR_TAX, 11, 2) \
      F(DECIMAL, QTY, 5, 0)     F(DECIMAL, COST_PRICE, 11, 2)                    \
      F(BYTE, NO_YEARS)         F(BYTE, CUR_YR)                                  \
      F(DECIMAL, DEPREC, 11, 2, dim(12))                                         \
      F(DECIMAL, TAX, 11, 2, dim(12))                                            \
    F(END)                                                                       \
    F(MEMO, NOTES, 2000)
// ASSETS covers 8 + 5 + 1 = 14 bytes, and ASS_DATA runs from 14 to 376. DEPREC has 12 elements of
// 6 bytes from offset 232, which ends at 304, where TAX starts; TAX's 72 bytes end at 376.
TARVEL_RECORD(AssetShapeRecord, "ASS", ASSET_SHAPE_FIELDS)

}  // namespace

TEST(Record, AssetSizedDeclarationHasTheExpectedShape)
{
    const RecordLayout& l = AssetShapeRecord::LAYOUT();
    EXPECT_EQ(l.size(), 376u);
    EXPECT_EQ(l.fields().size(), 41u);
    EXPECT_EQ(l.find("ASS:ASSETS")->size, 14u);
    EXPECT_EQ(l.find("ASS:ASSETS")->groupFields, 4u);
    EXPECT_EQ(l.find("ASS:ASS_DATA")->offset, 14u);
    EXPECT_EQ(l.find("ASS:ASS_DATA")->size, 362u);
    EXPECT_EQ(l.find("ASS:DEPREC")->offset, 232u);
    EXPECT_EQ(l.find("ASS:TAX")->offset, 304u);

    AssetShapeRecord a;
    a.ASSETNO() = "1001";
    a.SUBCODE() = "A";
    // 1234.565 rounds to 1234.57 at two places.
    a.DEPREC(12) = D("1234.565");
    a.GROUP() = 3;
    // ASSETS reads all 14 bytes: "1001" padded to 8, "A" padded to 5, and the blank INDICATOR.
    EXPECT_EQ(a.ASSETS().str(), "1001    A     ");
    EXPECT_EQ(a.DEPREC(12).value(), D("1234.57"));
    // DEPREC(12) is the last element, at 232 + 11×6 = 298.
    EXPECT_EQ(hex(a.data() + 298, 6), "00 00 00 12 34 57");
}
