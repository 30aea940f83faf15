// Tests of Decimal: parsing, exact arithmetic, the two rounding directions,
// division by zero, the default number-to-text conversion, and agreement of
// every operation with plain GMP rationals whatever form a value is held in.
#include "platform/values/decimal.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Reads a literal for a test; text that does not parse fails the test and gives the default
// Decimal, so the test can go on.
Decimal D(const char* text)
{
    auto d = Decimal::parse(text);
    EXPECT_TRUE(d.has_value()) << "not a number: " << text;
    return d.value_or(Decimal());
}

}  // namespace

// parse takes outer blanks, a sign, a bare leading or trailing point and an exponent, but refuses
// the whole text for anything left over, an inner blank, a second point or an exponent as large as
// 1e99999; toString drops leading and trailing zeros, and -0 reads as 0.
TEST(Decimal, ParseAcceptsNumbersAndRejectsTheRest)
{
    struct Row { const char* text; const char* expected; };  // expected null: rejected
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
            ASSERT_TRUE(d.has_value()) << "'" << r.text << "'";
            EXPECT_EQ(d->toString(), r.expected) << "'" << r.text << "'";
        }
    }
}

// fromText reads the longest leading number and never refuses: no number gives 0, a comma ends the
// number, and an exponent with no digits, as in "2e" or "7e+", is left off.
TEST(Decimal, FromTextReadsAsFarAsANumberGoes)
{
    struct Row { const char* text; const char* expected; };
    const Row rows[] = {
        {"  42abc", "42"}, {"-3.25 kg", "-3.25"}, {"abc", "0"}, {"", "0"},
        {"1,234", "1"},    {"2e", "2"},           {"7e+", "7"}, {"1e2x", "100"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(Decimal::fromText(r.text).toString(), r.expected) << "'" << r.text << "'";
}

TEST(Decimal, ArithmeticIsExact)
{
    // Sums, products and quotients are exact: 0.1 + 0.2 equals 0.3 itself, and a third times three
    // is 1 again.
    EXPECT_EQ(D("0.1") + D("0.2"), D("0.3"));
    EXPECT_EQ(Decimal(1) / Decimal(3) * Decimal(3), Decimal(1));
    // 1000 * 12.5 / 100 / 12 is 125/12, a fraction with no ending decimal, held exactly.
    EXPECT_EQ(D("1000.00") * D("12.5") / Decimal(100) / Decimal(12), Decimal(125) / Decimal(12));
    EXPECT_EQ(D("2.5") - D("5"), D("-2.5"));
    EXPECT_EQ(-D("2.5"), D("-2.5"));
    EXPECT_EQ(D("-7.25").abs(), D("7.25"));
    EXPECT_LT(D("-1"), D("0.001"));
    EXPECT_GT(Decimal(1) / Decimal(3), D("0.3333333333333333333"));
    // 10^12 * 10^12 = 10^24, well past 64 bits, still prints in full.
    Decimal big = Decimal(1'000'000'000'000LL) * Decimal(1'000'000'000'000LL);
    EXPECT_EQ(big.toFixed(0), "1000000000000000000000000");
}

TEST(Decimal, DivisionByZeroGivesZero)
{
    // Division by zero gives zero rather than failing, whether the zero is written "0", "0.000" or
    // is the default Decimal, and in the compound form too.
    EXPECT_TRUE((D("123.45") / Decimal(0)).isZero());
    EXPECT_TRUE((D("-1") / D("0.000")).isZero());
    Decimal x = D("5");
    x /= Decimal();
    EXPECT_TRUE(x.isZero());
}

// roundTo rounds half away from zero and truncateTo cuts toward zero; negative places work on tens
// and hundreds, so 1250 at -2 is 1300 rounded and 1200 cut, and 999.995 carries up to 1000.
TEST(Decimal, RoundingByDirectionSignAndTie)
{
    struct Row { const char* value; int places; const char* rounded; const char* truncated; };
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
    // -2/3 is -0.666..., so the cut keeps -0.66 while rounding would give -0.67.
    EXPECT_EQ((Decimal(-2) / Decimal(3)).truncateTo(2), D("-0.66"));
}

// toString keeps at most 14 significant digits, rounding half away: 123456789012345678 keeps
// 12345678901235 and zeros to hold its size, and 99999999999999.5, with 15 digits, carries to
// 100000000000000.
TEST(Decimal, DefaultTextConversion)
{
    struct Row { const char* value; const char* text; };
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
    EXPECT_EQ((Decimal(1) / Decimal(3)).toString(), "0.33333333333333");
    EXPECT_EQ((Decimal(-2) / Decimal(3)).toString(), "-0.66666666666667");
}

TEST(Decimal, FixedTextAndConversions)
{
    // toFixed rounds half away and pads to the places; -0.004 rounds to zero and prints without a
    // minus.
    EXPECT_EQ(D("-1234.5").toFixed(2), "-1234.50");
    EXPECT_EQ(D("0.005").toFixed(2), "0.01");
    EXPECT_EQ(D("-0.004").toFixed(2), "0.00");
    EXPECT_EQ(D("5.5").toFixed(0), "6");
    // toInteger cuts toward zero, so -9.99 gives -9, and a value past the long long range gives
    // its limit.
    EXPECT_EQ(D("-9.99").toInteger(), -9);
    EXPECT_EQ(D("1e30").toInteger(), std::numeric_limits<long long>::max());
    EXPECT_EQ(Decimal(-9'000'000'000'000'000'000LL).toInteger(), -9'000'000'000'000'000'000LL);
    EXPECT_DOUBLE_EQ(D("0.25").toDouble(), 0.25);
    // fromDouble gives 0.1 itself, not the longer exact value of the binary double, and NaN gives
    // zero.
    EXPECT_EQ(Decimal::fromDouble(0.1), D("0.1"));
    EXPECT_EQ(Decimal::fromDouble(-1234.56), D("-1234.56"));
    EXPECT_TRUE(Decimal::fromDouble(std::numeric_limits<double>::quiet_NaN()).isZero());
}

// ---- Forms: a value's machine-integer or GMP form never shows. ----

TEST(Decimal, EqualValuesAreEqualWhateverTheirForm)
{
    // Each row builds two values by different paths (text, a GMP fraction, a quotient, a sum past
    // an int64 limit) and checks <=>, == and rational() agree; 1/2^18 ends after 18 places, while
    // 1/2^19 needs 19.
    const Decimal int64Max(std::numeric_limits<long long>::max());
    const Decimal int64Min(std::numeric_limits<long long>::min());
    struct Row { Decimal a; Decimal b; std::strong_ordering order; };
    const Row rows[] = {
        {D("1.50"), D("1.5"), std::strong_ordering::equal},
        {D("1.5"), Decimal(mpq_class(3, 2)), std::strong_ordering::equal},
        {D("0.000000000000000001"), Decimal(mpq_class(1, 1'000'000'000'000'000'000UL)), std::strong_ordering::equal},
        {Decimal(1) / Decimal(3), Decimal(mpq_class(1, 3)), std::strong_ordering::equal},
        {Decimal(1) / Decimal(3), D("0.333333333333333333"), std::strong_ordering::greater},
        {Decimal(1) / Decimal(1 << 18), D("0.000003814697265625"), std::strong_ordering::equal},
        {Decimal(1) / Decimal(1 << 19), Decimal(mpq_class(1, 1 << 19)), std::strong_ordering::equal},
        {Decimal(1) / Decimal(1 << 19), D("0.0000019073486328125"), std::strong_ordering::equal},
        {int64Max + Decimal(1), D("9223372036854775808"), std::strong_ordering::equal},
        {int64Max + Decimal(1), int64Max, std::strong_ordering::greater},
        {int64Min - Decimal(1), int64Min, std::strong_ordering::less},
        {-int64Min, int64Max + Decimal(1), std::strong_ordering::equal},
        {D("0.0000000000000000001"), Decimal(0), std::strong_ordering::greater},
        {(int64Max + Decimal(1)) - Decimal(1), int64Max, std::strong_ordering::equal},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(r.a <=> r.b, r.order) << r.a.toFixed(20) << " vs " << r.b.toFixed(20);
        EXPECT_EQ(r.a == r.b, r.order == 0) << r.a.toFixed(20) << " vs " << r.b.toFixed(20);
        EXPECT_EQ(r.a.rational() == r.b.rational(), r.order == 0) << r.a.toFixed(20);
    }
}

TEST(Decimal, CopiesMovesAndSelfOperations)
{
    // A value of 31 digits, too wide for 64 bits, so the copy, move and assignments below work on
    // it as well as on a small one.
    Decimal big = D("123456789012345678901234567890.5");
    Decimal small = D("12.5");
    const Decimal bigCopy = big;
    Decimal moved = std::move(big);
    EXPECT_EQ(moved, bigCopy);
    big = small;  // a moved-from value takes a new one
    EXPECT_EQ(big, small);
    small = bigCopy;
    EXPECT_EQ(small.rational(), bigCopy.rational());
    Decimal x = D("2.5");
    // Each operand below is its own target, so the operation must read x before writing it: 2.5 *
    // 2.5 = 6.25, x / x = 1, x - x = 0, and 1/3 + 1/3 = 2/3.
    x *= x;
    EXPECT_EQ(x, D("6.25"));
    x /= x;
    EXPECT_EQ(x, Decimal(1));
    x -= x;
    EXPECT_TRUE(x.isZero());
    Decimal third = Decimal(1) / Decimal(3);
    third += third;
    EXPECT_EQ(third, Decimal(2) / Decimal(3));
}

// ---- Differential test against plain GMP rational arithmetic. ----
//
// A fixed-seed random walk over a pool of values: every step applies one
// operation to a Decimal and to the mpq_class that shadows it, and checks the
// results agree exactly. The values are drawn to cover every form and its
// edges: money, half-way ties, scale 18, the int64 limits, quotients that do
// not end, and values beyond 64 bits.

namespace {

// 10^n as a fraction; a negative n gives 1/10^|n|, so tenTo(-2) is 1/100.
mpq_class tenTo(int n)
{
    mpz_class p;
    mpz_ui_pow_ui(p.get_mpz_t(), 10, static_cast<unsigned long>(n < 0 ? -n : n));
    return n >= 0 ? mpq_class(p) : mpq_class(mpz_class(1), p);
}

// v to places (any sign), half away from zero or toward zero.
enum class Ties { Truncate, HalfAway };

// Reference rounding: v times 10^places is split by truncated division, so the quotient is cut
// toward zero and the remainder takes the numerator's sign; HalfAway steps the quotient one
// further out when twice the remainder reaches the denominator; for -1.235 at 2 places, -247/2
// gives -123 with remainder -1, 2 >= 2, so -124, that is -1.24.
mpq_class refRound(const mpq_class& v, int places, Ties ties)
{
    const mpq_class f = tenTo(places);
    const mpq_class s = v * f;
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), s.get_num_mpz_t(), s.get_den_mpz_t());
    if (ties == Ties::HalfAway && 2 * abs(remainder) >= s.get_den())
        quotient += sgn(remainder);
    mpq_class r = mpq_class(quotient) / f;
    r.canonicalize();
    return r;
}

// The rounded value times 10^places is whole; its digits are padded with zeros so that one stands
// before the point, then the point goes in: 0.005 at 2 places rounds to 1 hundredth, "1" pads to
// "001" and reads "0.01"; the sign is taken after rounding, so -0.004 gives "0.00".
std::string refFixed(const mpq_class& v, int places)
{
    const mpq_class r = refRound(v, places, Ties::HalfAway) * tenTo(places);
    mpz_class n = r.get_num();  // whole after rounding
    const bool negative = sgn(n) < 0;
    std::string s = mpz_class(abs(n)).get_str();
    if (places > 0) {
        if (s.size() <= static_cast<std::size_t>(places))
            s.insert(0, static_cast<std::size_t>(places) + 1 - s.size(), '0');
        s.insert(s.size() - static_cast<std::size_t>(places), 1, '.');
    }
    return negative ? "-" + s : s;
}

// 14 significant digits, trailing zeros and point dropped.
std::string refText(const mpq_class& v)
{
    // e ends as the count of digits before the point, the least e with |v| < 10^e: 123 gives 3 and
    // 11 places, 0.0125 gives -1 and 15 places, 14 significant digits either way.
    if (sgn(v) == 0)
        return "0";
    const mpq_class a = abs(v);
    int e = 0;
    while (a >= tenTo(e))
        ++e;
    while (a < tenTo(e - 1))
        --e;
    const int places = 14 - e;
    // 14 or more whole digits: the rounded value is whole, its numerator is the text, e.g.
    // 123456789012345678 has e = 18, rounds at -4 places and gives 123456789012350000.
    if (places <= 0)
        return refRound(v, places, Ties::HalfAway).get_num().get_str();
    std::string s = refFixed(v, places);
    // places > 0 means refFixed put in a point, so the zeros dropped here always lie after it, and
    // a bare point left over goes too.
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s;
}

// The whole part, cut toward zero, or the long long limit of the value's sign when it does not
// fit.
long long refInteger(const mpq_class& v)
{
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), v.get_num_mpz_t(), v.get_den_mpz_t());
    if (whole.fits_slong_p())
        return whole.get_si();
    return sgn(whole) < 0 ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
}

// A Decimal and the GMP fraction that must always hold the same value.
struct Shadowed {
    Decimal d;
    mpq_class q;
};

// One mt19937_64 picks both the values and the walk's steps, so the seed alone fixes the whole
// run.
class ValueSource {
public:
    explicit ValueSource(std::uint64_t seed) : rng_(seed) {}

    // A number from 0 to n - 1 by remainder; n must be positive.
    int below(int n) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(n)); }
    std::int64_t any64() { return static_cast<std::int64_t>(rng_()); }

    Shadowed next()
    {
        constexpr long long Max = std::numeric_limits<long long>::max();
        constexpr long long Min = std::numeric_limits<long long>::min();
        switch (below(8)) {
        // Money: up to seven digits, over zero to four places.
        case 0: return decimal(any64() % 10'000'000, below(5));                  // money
        // An odd number times 5 ends in 5, a tie one place shorter: 12 gives 25 * 5 = 125 and, at
        // scale 2, 1.25.
        case 1: return decimal((2 * (any64() % 100'000) + 1) * 5, below(5) + 1);  // x.5 ties
        // Within two of an int64 limit, at up to 18 places.
        case 2: return decimal(below(2) ? Max - below(3) : Min + below(3), below(19));
        case 3: return decimal(any64(), 18);
        case 4: return decimal(any64(), below(19));
        case 5: {  // a quotient that does not end: a fraction, or big beyond 64 bits
            static const long dens[] = {3, 7, 12, 13, 360, 1'000'003, 3'000'000'000'000'000'000L};
            // Up to nine digits over one of the listed denominators; the last of them is still
            // inside the long range.
            mpq_class q(mpz_class(static_cast<long>(any64() % 1'000'000'000)), mpz_class(dens[below(7)]));
            q.canonicalize();
            return fromRational(q);
        }
        case 6: {  // beyond 64 bits
            // A 64-bit number times up to 10^24 plus another over up to 10^24: many whole digits
            // and a long fraction in one value.
            mpq_class q = mpq_class(any64()) * tenTo(below(25)) + mpq_class(any64()) / tenTo(below(25));
            return fromRational(q);
        }
        default: return decimal(below(3) - 1, 0);  // -1, 0, 1
        }
    }

private:
    // num / 10^scale, read from its text so parsing is covered too.
    Shadowed decimal(std::int64_t num, int scale)
    {
        // q has at most scale places, so refFixed at that scale writes it exactly, and parsing
        // that text must give back q.
        mpq_class q = mpq_class(num) / tenTo(scale);
        q.canonicalize();
        std::string text = refFixed(q, scale);
        return {D(text.c_str()), q};
    }
    // Built straight from the fraction, for values whose decimal text does not end.
    static Shadowed fromRational(const mpq_class& q) { return {Decimal(q), q}; }

    std::mt19937_64 rng_;
};

// The fraction and its 20-place text, for failure messages.
std::string show(const mpq_class& q) { return q.get_str() + " (" + refFixed(q, 20) + ")"; }

}  // namespace

TEST(Decimal, AgreesWithRationalArithmeticOnRandomOperations)
{
    // A fixed seed repeats the same walk each run; the trace below names the seed, step, operation
    // and operands, so a failure can be found again.
    constexpr std::uint64_t Seed = 20261212;
    ValueSource source(Seed);
    std::vector<Shadowed> pool;
    for (int i = 0; i < 32; ++i)
        pool.push_back(source.next());

    for (int step = 0; step < 40'000; ++step) {
        // a is a reference into the pool: the step's result replaces it; b may be the very same
        // slot.
        Shadowed& a = pool[static_cast<std::size_t>(source.below(32))];
        const Shadowed& b = pool[static_cast<std::size_t>(source.below(32))];
        // Operations 10 and 11 bring in a fresh value, so the pool keeps mixing new forms into the
        // walk.
        const int op = source.below(12);
        const int places = source.below(5);
        SCOPED_TRACE("seed " + std::to_string(Seed) + " step " + std::to_string(step) + " op " +
                     std::to_string(op) + " places " + std::to_string(places) + "\n  a = " + show(a.q) +
                     "\n  b = " + show(b.q));

        Shadowed r;
        switch (op) {
        case 0: r = {a.d + b.d, a.q + b.q}; break;
        case 1: r = {a.d - b.d, a.q - b.q}; break;
        case 2: r = {a.d * b.d, a.q * b.q}; break;
        // The reference copies the rule that division by zero gives zero.
        case 3: r = {a.d / b.d, sgn(b.q) == 0 ? mpq_class(0) : mpq_class(a.q / b.q)}; break;
        case 4: r = {a.d / Decimal(0), mpq_class(0)}; break;
        case 5: r = {a.d.roundTo(places), refRound(a.q, places, Ties::HalfAway)}; break;
        case 6: r = {a.d.truncateTo(places), refRound(a.q, places, Ties::Truncate)}; break;
        // x += x checks that an operation whose operand is its own target reads the value before
        // changing it.
        case 7: {  // in place, the operand sometimes itself
            const bool self = source.below(2) == 0;
            Decimal x = a.d;
            x += self ? x : b.d;
            r = {x, a.q + (self ? a.q : b.q)};
            break;
        }
        case 8: {
            const int c = cmp(a.q, b.q);
            EXPECT_EQ(a.d <=> b.d, c < 0 ? std::strong_ordering::less
                                         : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
            EXPECT_EQ(a.d == b.d, c == 0);
            EXPECT_EQ(a.d.sign(), sgn(a.q));
            r = {-a.d, -a.q};
            break;
        }
        case 9:
            EXPECT_EQ(a.d.toString(), refText(a.q));
            EXPECT_EQ(a.d.toFixed(places), refFixed(a.q, places));
            r = {a.d.abs(), abs(a.q)};
            break;
        case 10:
            EXPECT_EQ(a.d.toInteger(), refInteger(a.q));
            EXPECT_EQ(a.d.toDouble(), a.q.get_d());
            r = source.next();
            break;
        default: r = source.next(); break;
        }

        // ASSERT stops the walk at the first disagreement, since every later step builds on the
        // values here.
        ASSERT_EQ(r.d.rational(), r.q) << "result " << show(r.q) << " came out " << show(r.d.rational());
        ASSERT_EQ(r.d, Decimal(r.q));
        ASSERT_EQ(r.d.sign(), sgn(r.q));
        // Keep the walk among sizes money and its edges reach: numbers that
        // grew past 200 bits start over from a fresh value.
        const bool tooLarge = mpz_sizeinbase(r.q.get_num_mpz_t(), 2) > 200 ||
                              mpz_sizeinbase(r.q.get_den_mpz_t(), 2) > 200;
        // Values past 200 bits are replaced, so the walk stays among sizes money and its edges
        // reach and does not slow as values grow.
        a = tooLarge ? source.next() : std::move(r);
    }
}
