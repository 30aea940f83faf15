// Tests of pictures: one table for FORMAT, one for DEFORMAT, then parsing,
// widths, malformed pictures and the cache.
#include "platform/values/picture.h"

#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <cstdio>

#include <gtest/gtest.h>

using namespace platform;

namespace {

// An unparsable literal becomes -999999 instead of throwing, so a typo in a table row shows up as
// a wrong result for that row.
Decimal D(const char* text) { return Decimal::parse(text).value_or(Decimal(-999999)); }

// Every test runs against a fixed clock, which DEFORMAT uses for two-digit years, and with the
// error state cleared, because several tests check ERRORCODE after formatting.
class PictureTest : public ::testing::Test {
protected:
    // Two-digit years are read relative to this day.
    void SetUp() override { setTestClock(DATE(6, 1, 2026), 0); clearError(); }
    // Sets the test clock back to zero after each test, the counterpart of the fixed day set in
    // SetUp.
    void TearDown() override { setTestClock(0, 0); }
};

}  // namespace

// Rounding is half away from zero at the picture's places: 2.5 under "n-7" gives 3 and -2.5 gives
// -3, while -0.004 under "n-7.2" rounds to zero and loses its sign. When even a number without
// separators is too wide, the whole field is '#', as 10000 under "n-7.2" shows.
TEST_F(PictureTest, FormatTable)
{
    struct Row { const char* value; const char* picture; const char* expected; };
    // value: a number, or "d:m/d/y" for a date, "t:h:m:s" for a time.
    const Row rows[] = {
        // numbers: width, places, sign, thousands, rounding
        {"1234.5", "@n-15.2", "       1,234.50"},
        {"-1234.5", "n-15.2", "      -1,234.50"},
        {"-1234567.891", "N-15.2", "  -1,234,567.89"},
        {"0", "n-15.2", "           0.00"},
        {"0.5", "n-15.2", "           0.50"},
        {"0.005", "n-7.2", "   0.01"},
        {"-0.005", "n-7.2", "  -0.01"},
        {"-0.004", "n-7.2", "   0.00"},
        {"2.5", "n-7", "      3"},
        {"-2.5", "n-7.0", "     -3"},
        {"999.99", "n-7.2", " 999.99"},
        {"-999.99", "n-7.2", "-999.99"},
        {"1000", "n-7.2", "1000.00"},      // fits once the separator gives way
        {"10000", "n-7.2", "#######"},
        {"999.995", "n6.2", "######"},
        {"1234567.5", "n_12.2", "  1234567.50"},
        {"-1234567.5", "n_12.2", " -1234567.50"},
        {"12", "N3", " 12"},
        {"100", "n3", "100"},
        {"1000", "N3", "###"},
        {"0", "N3", "  0"},
        {"0", "N3B", "   "},
        {"0.001", "n-7.2B", "       "},
        {"7", "N3B", "  7"},
        {"0", "N7.2B", "       "},
        {"12.5", "N7.2B", "  12.50"},
        {"42", "N_5B", "   42"},
        {"0", "N_5B", "     "},
        {"12345", "n_5", "12345"},
        {"123456", "n_5", "#####"},
        {"1234", "n09", "000001234"},
        {"123456789", "n09", "123456789"},
        {"1234567890", "n09", "#########"},
        {"-12", "n-05", "-0012"},
        {"32767", "n-14", "        32,767"},
        {"-32768", "n-14", "       -32,768"},
        {"1.5", "n6.2", "  1.50"},
        {"-5", "n4", "  -5"},          // no sign in the picture: the minus still shows
        {"2100", "n4", "2100"},        // separators give way before digits
        {"12345", "n5", "12345"},
        {"123456", "n6.0", "123456"},
        {"123456", "n5", "#####"},
        {"-12.5", "n8.2-", "  12.50-"},
        {"12.5", "n8.2-", "  12.50 "},
        {"-12.5", "n(9.2)", "  (12.50)"},
        {"12.5", "n(9.2)", "   12.50 "},
        {"123456789012.345", "n-18.2", "123,456,789,012.35"},
        {"1e25", "n-40.2", "   10,000,000,000,000,000,000,000,000.00"},
        {"0.125", "n-5.2", " 0.13"},
        // dates
        {"d:3/5/2024", "@D6", " 5/03/2024"},
        {"d:12/25/2024", "d6", "25/12/2024"},
        {"d:3/5/2024", "d06", "05/03/2024"},
        {"d:3/5/2024", "D5", " 5/03/24"},
        {"d:11/30/1999", "D5", "30/11/99"},
        {"d:3/5/2024", "D14", "03/2024"},
        {"d:3/5/2024", "D14B", "03/2024"},
        {"d:9/5/2024", "D4", "September 5, 2024"},
        {"d:9/5/2024", "D04", "September 05, 2024"},
        {"d:1/31/2024", "D4B", "January 31, 2024"},
        {"0", "D6", "          "},
        {"0", "d6B", "          "},
        {"0", "D14B", "       "},
        {"-5", "D6", "          "},
        {"9999999", "D6", "          "},
        // times
        {"t:9:05:07", "T1", " 9:05"},
        {"t:9:05:07", "t4", " 9:05:07"},
        {"t:9:05:07", "t04", "09:05:07"},
        {"t:23:59:59", "T1", "23:59"},
        {"t:0:0:0", "T1", " 0:00"},
        {"0", "T1", "     "},
        {"0", "t4B", "        "},
        // numbers through string and pattern pictures
        {"12.5", "@s8", "12.5    "},
        {"-1234.567", "s5", "-1234"},
        {"5551234", "P###-####P", "555-1234"},
        {"123456", "P###-####P", "012-3456"},
        {"123456", "p<<#-####p", " 12-3456"},
        {"12345678", "P###-####P", "########"},
        {"-42.9", "P####P", "0042"},
    };
    // A "d:" or "t:" prefix turns the row into a date or time number built with DATE or makeTime;
    // any other value is parsed as a decimal.
    for (const Row& r : rows) {
        std::string v = r.value;
        std::string actual;
        if (v.rfind("d:", 0) == 0) {
            int m = 0, d = 0, y = 0;
            std::sscanf(v.c_str() + 2, "%d/%d/%d", &m, &d, &y);
            actual = FORMAT(Decimal(DATE(m, d, y)), r.picture);
            // Dates go through both the Decimal and the long long overload, and both must give the
            // same text.
            EXPECT_EQ(FORMAT(static_cast<long long>(DATE(m, d, y)), r.picture), actual) << r.picture;
        } else if (v.rfind("t:", 0) == 0) {
            int h = 0, m = 0, s = 0;
            std::sscanf(v.c_str() + 2, "%d:%d:%d", &h, &m, &s);
            actual = FORMAT(makeTime(h, m, s), r.picture);
        } else {
            actual = FORMAT(D(r.value), r.picture);
            // Whole values agree through the integer overload.
            Decimal value = D(r.value);
            // Only whole values below 10^12 in magnitude are cross-checked through the integer
            // overload, since toInteger would drop a fraction and change the expected text.
            if (value.truncateTo(0) == value && value.abs() < Decimal(1'000'000'000'000LL)) {
                EXPECT_EQ(FORMAT(value.toInteger(), r.picture), actual) << r.value << " " << r.picture;
            }
        }
        EXPECT_EQ(actual, r.expected) << "value " << r.value << ", picture " << r.picture;
        // Every picture in the table is well formed, so formatting must leave the error code at
        // zero; the malformed-picture test below expects BadPicture instead.
        EXPECT_EQ(ERRORCODE(), 0) << r.picture;
    }
}

// Text input: string pictures cut or blank-pad to the width, pattern pictures fill their digit
// slots from the text's digits (empty text gives all zeros), and numeric pictures read the text as
// a number, with "abc" read as 0.
TEST_F(PictureTest, FormatText)
{
    struct Row { const char* text; const char* picture; const char* expected; };
    const Row rows[] = {
        {"Office chairs", "@s8", "Office c"},
        {"Desk", "S8", "Desk    "},
        {"", "s3", "   "},
        {"5551234", "P###-####P", "555-1234"},
        {"0123456", "P###-####P", "012-3456"},
        {"555-1234", "P###-####P", "555-1234"},
        {"", "P###-####P", "000-0000"},
        {" 1234.5", "n-15.2", "       1,234.50"},   // text read as a number
        {"abc", "n-7.2", "   0.00"},
        {"12", "N3B", " 12"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(FORMAT(std::string_view(r.text), r.picture), r.expected)
            << "text '" << r.text << "', picture " << r.picture;
}

// Each row is checked through both entry points. Two-digit years are read against the fixed day in
// SetUp: "46" becomes 2046 and "47" becomes 1947. Impossible days and months, too many or too few
// parts and text that does not fit the picture are all rejected.
TEST_F(PictureTest, DeformatTable)
{
    struct Row { const char* text; const char* picture; const char* expected; };
    // expected: a number, "d:m/d/y" a date, "t:h:m:s" a time, null: rejected.
    const Row rows[] = {
        // numbers
        {"       1,234.50", "n-15.2", "1234.5"},
        {"-1,234,567.89", "n-15.2", "-1234567.89"},
        {"1234.5", "n-15.2", "1234.5"},
        {"  -12  ", "n-7", "-12"},
        {"- 12", "n-7", "-12"},
        {"12.50-", "n8.2-", "-12.5"},
        {"(12.50)", "n(9.2)", "-12.5"},
        {"+7", "n3", "7"},
        {"", "N3B", "0"},
        {"   ", "n-15.2", "0"},
        {".5", "n-7.2", "0.5"},
        {"1.239", "n-7.2", "1.239"},
        {"000001234", "n09", "1234"},
        {"12345", "N_5B", "12345"},
        {"1000", "N3", nullptr},            // does not fit the field
        {"2100", "n4", "2100"},             // a year in a four-place spin
        {"10000", "n-7.2", nullptr},
        {"12a", "n-7.2", nullptr},
        {"1.2.3", "n-15.2", nullptr},
        {"1,234.5,0", "n-15.2", nullptr},
        {"-", "n-7", nullptr},
        {"1e3", "n-7", nullptr},
        {"--5", "n-7", nullptr},
        // dates: day, month, year in the picture's order
        {" 5/03/2024", "@D6", "d:3/5/2024"},
        {"05/03/2024", "d6", "d:3/5/2024"},
        {"5/3/2024", "D6", "d:3/5/2024"},
        {"5-3-2024", "D6", "d:3/5/2024"},
        {"5.3.24", "D6", "d:3/5/2024"},
        {"5/3/46", "D6", "d:3/5/2046"},     // two-digit years: 80 back, 20 ahead
        {"5/3/47", "D5", "d:3/5/1947"},
        {"29/02/2024", "d6", "d:2/29/2024"},
        {"", "D6", "0"},
        {"29/02/2023", "d6", nullptr},      // no such day
        {"31/04/2024", "D6", nullptr},
        {"5/13/2024", "D6", nullptr},
        {"5/3", "D6", nullptr},
        {"5/3/2024/1", "D6", nullptr},
        {"ab/03/2024", "D6", nullptr},
        {"5/3/202", "D6", nullptr},
        {"5/3/1800", "D6", nullptr},
        {"003/03/2024", "D6", nullptr},
        {"03/2024", "D14", "d:3/1/2024"},
        {"3/24", "D14B", "d:3/1/2024"},
        {"13/2024", "D14", nullptr},
        {"September 5, 2024", "D4", "d:9/5/2024"},
        {"sep 05 2024", "D4", "d:9/5/2024"},
        {"Septembre 5, 2024", "D4", nullptr},
        {"Ju 5, 2024", "D4", nullptr},
        // times
        {" 9:05", "T1", "t:9:05:00"},
        {"09:05:07", "t04", "t:9:05:07"},
        {"23:59", "T1", "t:23:59:00"},
        {"7", "T1", "t:7:00:00"},
        {"", "T1", "0"},
        {"24:00", "T1", nullptr},
        {"9:60", "T1", nullptr},
        {"9:05:07:01", "t4", nullptr},
        {"9h05", "T1", nullptr},
        // strings read as numbers, patterns as their digits
        {"12.5 units", "s20", "12.5"},
        {"555-1234", "P###-####P", "5551234"},
        {"5551234", "P###-####P", "5551234"},
        {"", "P###-####P", "0"},
        {"555-12345", "P###-####P", nullptr},
        {"555x1234", "P###-####P", nullptr},
    };
    for (const Row& r : rows) {
        // deformatChecked reports a rejection as an empty optional; DEFORMAT gives a plain
        // Decimal, which must be zero on rejection and equal to the checked value otherwise.
        std::optional<Decimal> actual = deformatChecked(r.text, r.picture);
        Decimal plain = DEFORMAT(r.text, r.picture);
        if (!r.expected) {
            EXPECT_FALSE(actual.has_value()) << "'" << r.text << "' with " << r.picture << " gave "
                                             << actual.value_or(Decimal()).toString();
            EXPECT_TRUE(plain.isZero()) << "'" << r.text << "' with " << r.picture;
            continue;
        }
        std::string e = r.expected;
        Decimal expected;
        // Dates and times are compared as the same Decimal day or time numbers that FORMAT takes,
        // so the expected column uses the same DATE and makeTime builders.
        if (e.rfind("d:", 0) == 0) {
            int m = 0, d = 0, y = 0;
            std::sscanf(e.c_str() + 2, "%d/%d/%d", &m, &d, &y);
            expected = Decimal(DATE(m, d, y));
        } else if (e.rfind("t:", 0) == 0) {
            int h = 0, m = 0, s = 0;
            std::sscanf(e.c_str() + 2, "%d:%d:%d", &h, &m, &s);
            expected = Decimal(makeTime(h, m, s));
        } else {
            expected = D(r.expected);
        }
        ASSERT_TRUE(actual.has_value()) << "'" << r.text << "' with " << r.picture << " was rejected";
        EXPECT_EQ(*actual, expected) << "'" << r.text << "' with " << r.picture << " gave " << actual->toString();
        EXPECT_EQ(plain, expected) << "'" << r.text << "' with " << r.picture;
    }
}

// Round trip: whatever a picture shows for a value must read back to a value that shows as the
// same text again.
TEST_F(PictureTest, FormattedValuesReadBack)
{
    const char* pictures[] = {"n-15.2", "n_12.2", "N3", "n09", "n8.2-", "n(9.2)", "D6", "d06", "D5", "D4", "T4"};
    const Decimal values[] = {D("1234.56"), D("-0.5"), Decimal(7), Decimal(DATE(2, 29, 2024)), Decimal(makeTime(13, 4, 5))};
    for (const char* picture : pictures)
        for (const Decimal& v : values) {
            std::string shown = FORMAT(v, picture);
            // Overflowed ('#') and all-blank outputs have lost the value, so they cannot be read
            // back and are skipped.
            if (shown.find('#') != std::string::npos || CLIP(shown).empty())
                continue;
            auto back = deformatChecked(shown, picture);
            ASSERT_TRUE(back.has_value()) << shown << " with " << picture;
            // The re-formatted text is compared, not the value, because formatting rounds to the
            // picture's places and the value read back can differ from v even though its text
            // matches.
            EXPECT_EQ(FORMAT(*back, picture), shown) << picture;
        }
}

// Widths come from the picture: D6 is 10 characters (" 5/03/2024"), D5 is 8, D14 is 7 ("03/2024"),
// D4 is 18 ("September 05, 2024"), T1 is 5 and t04 is 8; a pattern's width is the length of the
// text between its P markers, 8 for "###-####".
TEST_F(PictureTest, ParsedPictureAttributes)
{
    struct Row { const char* text; PictureKind kind; int width; int places; bool thousands; bool blank; };
    const Row rows[] = {
        {"@n-15.2", PictureKind::Number, 15, 2, true, false},
        {"N_5B", PictureKind::Number, 5, 0, false, true},
        {"n09", PictureKind::Number, 9, 0, false, false},
        {"@D6", PictureKind::Date, 10, 0, false, false},
        {"d6B", PictureKind::Date, 10, 0, false, true},
        {"D5", PictureKind::Date, 8, 0, false, false},
        {"D14B", PictureKind::Date, 7, 0, false, true},
        {"D4B", PictureKind::Date, 18, 0, false, true},
        {"T1", PictureKind::Time, 5, 0, false, false},
        {"t04", PictureKind::Time, 8, 0, false, false},
        {"@S35", PictureKind::String, 35, 0, false, false},
        {"P###-####P", PictureKind::Pattern, 8, 0, false, false},
    };
    for (const Row& r : rows) {
        Picture p(r.text);
        EXPECT_EQ(p.kind(), r.kind) << r.text;
        EXPECT_EQ(p.width(), r.width) << r.text;
        EXPECT_EQ(p.places(), r.places) << r.text;
        EXPECT_EQ(p.thousands(), r.thousands) << r.text;
        EXPECT_EQ(p.blankWhenZero(), r.blank) << r.text;
    }
    // A '-' after the width puts the sign last; "n-15.2" leads with it.
    EXPECT_EQ(Picture("n-15.2").sign(), Picture::Sign::Leading);
    EXPECT_EQ(Picture("n8.2-").sign(), Picture::Sign::Trailing);
    EXPECT_TRUE(Picture("n3").rightAligned());
    EXPECT_FALSE(Picture("s3").rightAligned());
}

// For each malformed picture, valid() is false, FORMAT returns the value's plain text ("12.5", or
// the text unchanged) and sets BadPicture, and DEFORMAT rejects even "12". clearError runs between
// calls so each check sees only the error of its own call.
TEST_F(PictureTest, MalformedPicturesSetBadPictureAndNeverCrash)
{
    const char* bad[] = {"", "@", "x12", "n", "n-", "n-.2", "n5.", "n5.2x", "n1000", "n(5.2", "n5.2)",
                         "n-5.2-", "D", "D7", "D6X", "D99", "T2", "T", "s", "s0", "s999999", "s5x",
                         "P", "PP", "P###", "n5.99", "@@n5"};
    for (const char* text : bad) {
        EXPECT_FALSE(Picture(text).valid()) << "'" << text << "'";
        clearError();
        EXPECT_EQ(FORMAT(D("12.5"), text), "12.5") << "'" << text << "'";
        EXPECT_EQ(ERRORCODE(), err::BadPicture) << "'" << text << "'";
        clearError();
        EXPECT_EQ(FORMAT(std::string_view("abc"), text), "abc") << "'" << text << "'";
        EXPECT_EQ(ERRORCODE(), err::BadPicture);
        clearError();
        EXPECT_FALSE(deformatChecked("12", text).has_value());
        EXPECT_TRUE(DEFORMAT("12", text).isZero());
        EXPECT_EQ(ERRORCODE(), err::BadPicture);
    }
}

// The cache is keyed by the exact picture text: "N-15.2" gets its own entry although it means the
// same as "n-15.2". After 3000 more distinct texts the first reference still points to the same
// object and still formats correctly, so references handed out stay valid as the cache grows.
TEST_F(PictureTest, CacheKeepsEachPictureAndSurvivesManyTexts)
{
    const Picture& first = Picture::cached("n-15.2");
    EXPECT_EQ(&Picture::cached("n-15.2"), &first);
    EXPECT_NE(&Picture::cached("N-15.2"), &first);  // another text, the same meaning
    for (int i = 1; i <= 3000; ++i) {
        std::string text = "s" + std::to_string(i);
        ASSERT_EQ(Picture::cached(text).width(), i);
        ASSERT_EQ(FORMAT(std::string_view("x"), text).size(), static_cast<std::size_t>(i));
    }
    EXPECT_EQ(&Picture::cached("n-15.2"), &first);
    EXPECT_EQ(first.format(D("1")), "           1.00");
}
