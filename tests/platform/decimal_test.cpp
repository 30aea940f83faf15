// Tests of Decimal: parsing, exact arithmetic, the two rounding directions,
// division by zero and the default number-to-text conversion.
#include "platform/decimal.h"

#include <gtest/gtest.h>

#include <limits>

using namespace platform;

namespace {

// A parse failure is reported as a test failure and yields a default Decimal, so the test goes on
// instead of stopping.
Decimal D(const char* text)
{
    auto d = Decimal::parse(text);
    EXPECT_TRUE(d.has_value()) << "not a number: " << text;
    return d.value_or(Decimal());
}

}  // namespace

TEST(Decimal, ParseAcceptsNumbersAndRejectsTheRest)
{
    struct Row { const char* text; const char* expected; };  // expected null: rejected
    // Blanks around the number are trimmed, "-0" prints "0" and leading zeros drop; an inner
    // blank, a lone point or sign, a second point, trailing letters or a huge exponent reject the
    // whole text.
    const Row rows[] = {
        {"123", "123"},       {"-0.005", "-0.005"}, {"+1.5", "1.5"},   {"1e3", "1000"},
        {" 12.50 ", "12.5"},  {".5", "0.5"},        {"5.", "5"},       {"-0", "0"},
        {"1.5E-2", "0.015"},  {"007", "7"},         {"", nullptr},     {"  ", nullptr},
        {"abc", nullptr},     {"1.2.3", nullptr},   {"12a", nullptr},  {".", nullptr},
        {"-", nullptr},       {"1 2", nullptr},     {"1e99999", nullptr},
    };
    for (const Row& r : rows) {
        auto d = Decimal::parse(r.text);
        if (!r.expected) {
            EXPECT_FALSE(d.has_value()) << "'" << r.text << "'";
        } else {
            // ASSERT stops here so the empty optional is never dereferenced below.
            ASSERT_TRUE(d.has_value()) << "'" << r.text << "'";
            EXPECT_EQ(d->toString(), r.expected) << "'" << r.text << "'";
        }
    }
}

TEST(Decimal, FromTextReadsAsFarAsANumberGoes)
{
    struct Row { const char* text; const char* expected; };
    // Reads the leading number and stops: "1,234" gives 1 at the comma, a dangling "e" or "e+" is
    // left off, and text with no number gives 0.
    const Row rows[] = {
        {"  42abc", "42"}, {"-3.25 kg", "-3.25"}, {"abc", "0"}, {"", "0"},
        {"1,234", "1"},    {"2e", "2"},           {"7e+", "7"}, {"1e2x", "100"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Decimal::fromText(r.text).toString(), r.expected) << "'" << r.text << "'";
}

TEST(Decimal, ArithmeticIsExact)
{
    // Equal exactly, which binary doubles would not be; 1/3 * 3 giving 1 shows the quotient is not
    // cut to a fixed number of places.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ(Decimal(1) / Decimal(3) * Decimal(3), Decimal(1));
    EXPECT_EQ(D("1000.00") * D("12.5") / Decimal(100) / Decimal(12), Decimal(125) / Decimal(12));
    EXPECT_EQ(D("2.5") - D("5"), D("-2.5"));
    EXPECT_EQ(-D("2.5"), D("-2.5"));
    EXPECT_EQ(D("-7.25").abs(), D("7.25"));
    EXPECT_LT(D("-1"), D("0.001"));
    // One third must exceed a nineteen-place 0.333…, so more digits than that are kept.
    EXPECT_GT(Decimal(1) / Decimal(3), D("0.3333333333333333333"));
    // 10^24 is beyond long long yet multiplies and prints exactly.
    Decimal big = Decimal(1'000'000'000'000LL) * Decimal(1'000'000'000'000LL);
    EXPECT_EQ(big.toFixed(0), "1000000000000000000000000");
}

TEST(Decimal, DivisionByZeroGivesZero)
{
    // Zero divisors, with or without places and through /=, give zero instead of an error.
    EXPECT_TRUE((D("123.45") / Decimal(0)).isZero());
    EXPECT_TRUE((D("-1") / D("0.000")).isZero());
    Decimal x = D("5");
    x /= Decimal();
    EXPECT_TRUE(x.isZero());
}

TEST(Decimal, RoundingByDirectionSignAndTie)
{
    struct Row { const char* value; int places; const char* rounded; const char* truncated; };
    // roundTo takes ties away from zero (2.5 to 3, -2.5 to -3) and truncateTo cuts toward zero;
    // negative places act left of the point, 1250 at -2 rounding to 1300 and cutting to 1200.
    const Row rows[] = {
        {"0.005", 2, "0.01", "0"},        {"-0.005", 2, "-0.01", "0"},
        {"0.0049999", 2, "0", "0"},       {"-0.0108", 2, "-0.01", "-0.01"},
        {"2.5", 0, "3", "2"},             {"-2.5", 0, "-3", "-2"},
        {"1.235", 2, "1.24", "1.23"},     {"-1.235", 2, "-1.24", "-1.23"},
        {"12.34", 2, "12.34", "12.34"},   {"7", 3, "7", "7"},
        {"999.995", 2, "1000", "999.99"}, {"1250", -2, "1300", "1200"},
        {"-1249", -2, "-1200", "-1200"},  {"0.1", 0, "0", "0"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(D(r.value).roundTo(r.places), D(r.rounded)) << r.value << " round " << r.places;
        EXPECT_EQ(D(r.value).truncateTo(r.places), D(r.truncated)) << r.value << " cut " << r.places;
    }
    // A third is not a finite decimal: rounding must still land exactly.
    EXPECT_EQ((Decimal(2) / Decimal(3)).roundTo(2), D("0.67"));
    // -2/3 is -0.666…, which truncation cuts to -0.66, not -0.67.
    EXPECT_EQ((Decimal(-2) / Decimal(3)).truncateTo(2), D("-0.66"));
}

TEST(Decimal, DefaultTextConversion)
{
    struct Row { const char* value; const char* text; };
    // toString keeps 14 significant digits and drops trailing zeros: 123456789012345678 rounds on
    // its fifteenth digit 5 to 12345678901235 and pads with zeros; 99999999999999.5 carries to
    // 100000000000000.
    const Row rows[] = {
        {"20.00", "20"},                 {"12.50", "12.5"},
        {"-0.5", "-0.5"},                {"0", "0"},
        {"123456789012345678", "123456789012350000"},
        {"1.23456789012345678", "1.2345678901235"},
        {"99999999999999.5", "100000000000000"},
        {"0.000012345678901234567", "0.000012345678901235"},
        {"-1234.5", "-1234.5"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(D(r.value).toString(), r.text) << r.value;
    // 1/3 shows fourteen 3s; -2/3 ends in 7 because the fifteenth 6 rounds up.
    EXPECT_EQ((Decimal(1) / Decimal(3)).toString(), "0.33333333333333");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toString(), "-0.66666666666667");
}

TEST(Decimal, FixedTextAndConversions)
{
    // toFixed pads to the places and rounds as roundTo does; -0.004 at two places rounds to zero
    // and prints with no minus sign.
    EXPECT_EQ(D("-1234.5").toFixed(2), "-1234.50");
    EXPECT_EQ(D("0.005").toFixed(2), "0.01");
    EXPECT_EQ(D("-0.004").toFixed(2), "0.00");
    EXPECT_EQ(D("5.5").toFixed(0), "6");
    // toInteger truncates toward zero and clamps at the long long limits.
    EXPECT_EQ(D("-9.99").toInteger(), -9);
    EXPECT_EQ(D("1e30").toInteger(), std::numeric_limits<long long>::max());
    EXPECT_EQ(Decimal(-9'000'000'000'000'000'000LL).toInteger(), -9'000'000'000'000'000'000LL);
    EXPECT_DOUBLE_EQ(D("0.25").toDouble(), 0.25);
    // fromDouble yields the short decimal 0.1, not the binary value's long expansion; NaN becomes
    // zero.
    EXPECT_EQ(Decimal::fromDouble(0.1), D("0.1"));
    EXPECT_EQ(Decimal::fromDouble(-1234.56), D("-1234.56"));
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isZero());
}
