// Decimal: exact rational arithmetic, in machine integers while the value is
// small and on GMP when it is not, with rounding only where asked.
//
// Every operator keeps the exact value; roundTo and truncateTo are the only
// places that lose digits, and each states its direction. Text in and out
// (parse, fromText, toString, toFixed) never goes through binary floating
// point, so "0.1" is exactly one tenth and prints back as "0.1".
//
// A value is in one of three forms:
//   decimal   num_ / 10^scale_ with 0 <= scale_ <= 18 (den_ == 10^scale_):
//             money, rates and counts; +, -, *, rounding and text work on
//             the integers with __int128 products, without the heap;
//   fraction  num_ / den_ (scale_ == -1): a quotient that does not end
//             within 18 places but whose terms fit 64 bits, such as the
//             1/12 of a monthly amount; it is usually cut or rounded next;
//   big       *q_: anything else, exact on GMP.
// Results of the small forms are computed exactly in __int128 (terms below
// 2^63 keep every sum, product and cross product below 2^127) and change
// form only when they do not fit, so the form never changes a value.
//
// Guarantees:
//   1. decimal form: 0 <= scale_ <= 18 and den_ == 10^scale_ (num_ need not
//      be in lowest terms: 1.50 and 1.5 are equal and print alike).
//   2. fraction form: num_ / den_ in lowest terms, 1 < den_ <= INT64_MAX.
//   3. big form: *q_ is canonical and has no small form (results move to
//      the smallest form that holds them), so a big value is never equal to
//      a small one; comparisons are still exact across forms.
//   4. In a small form q_ is empty or holds the same value (rational()).
//   5. x / 0 == 0: the stored programs divide by counts that may be zero.
//   6. Parsing bounds exponents (|e| <= MaxExponent), so no text can make a
//      number with millions of digits.
#include "platform/values/decimal.h"

#include <array>
#include <cassert>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numeric>
#include <utility>

namespace platform {

namespace {

static_assert(sizeof(long) == sizeof(long long), "LP64 assumed: long holds a long long");

using i128 = __int128;
using u128 = unsigned __int128;

constexpr std::int64_t Int64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t Int64Min = std::numeric_limits<std::int64_t>::min();

// The largest scale of the decimal form: 10^18 < 2^63.
constexpr int MaxScale = 18;

// Beyond this an exponent is not read as part of a number: no value the
// system uses comes near it, and it keeps hostile text from costing memory.
constexpr int MaxExponent = 400;

// 10^0 .. 10^38; 10^38 < 2^127.
constexpr std::array<u128, 39> Pow10 = [] {
    std::array<u128, 39> t{};
    t[0] = 1;
    for (std::size_t i = 1; i < t.size(); ++i)
        t[i] = t[i - 1] * 10;
    return t;
}();

std::int64_t pow10(int n) { return static_cast<std::int64_t>(Pow10[static_cast<std::size_t>(n)]); }

bool fitsInt64(i128 v) { return v >= Int64Min && v <= Int64Max; }

u128 magnitude(i128 v) { return v < 0 ? u128(0) - u128(v) : u128(v); }

std::uint64_t magnitude(std::int64_t v)
{
    return v < 0 ? std::uint64_t(0) - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
}

int trailingZeroBits(u128 v)
{
    const auto low = static_cast<std::uint64_t>(v);
    return low ? __builtin_ctzll(low) : 64 + __builtin_ctzll(static_cast<std::uint64_t>(v >> 64));
}

// Binary gcd; both are usually below 2^64, where the library's is quicker.
u128 gcd(u128 a, u128 b)
{
    constexpr u128 Max64 = std::numeric_limits<std::uint64_t>::max();
    if (a <= Max64 && b <= Max64)
        return std::gcd(static_cast<std::uint64_t>(a), static_cast<std::uint64_t>(b));
    if (a == 0) return b;
    if (b == 0) return a;
    const int shift = trailingZeroBits(a | b);
    a >>= trailingZeroBits(a);
    do {
        b >>= trailingZeroBits(b);
        if (a > b) std::swap(a, b);
        b -= a;
    } while (b != 0);
    return a << shift;
}

// a / b, in one machine division when both fit 64 bits (the usual case).
u128 quotient(u128 a, u128 b)
{
    if ((a >> 64) == 0 && (b >> 64) == 0)
        return static_cast<std::uint64_t>(a) / static_cast<std::uint64_t>(b);
    return a / b;
}

// The smallest k with d dividing 10^k, or -1 when d has a prime factor other
// than 2 and 5 or k would pass MaxScale.
int decimalPlacesOf(u128 d)
{
    const int twos = trailingZeroBits(d);
    if (twos > MaxScale)
        return -1;
    auto t = static_cast<std::uint64_t>(d >> twos);
    if ((d >> twos) != t)
        return -1;  // above 2^64 after the twos: more than 5^18 remains
    int fives = 0;
    while (t % 5 == 0 && fives <= MaxScale) {
        t /= 5;
        ++fives;
    }
    if (t != 1 || fives > MaxScale)
        return -1;
    return std::max(twos, fives);
}

void setMpz(mpz_t z, u128 mag)
{
    const std::uint64_t words[2] = {static_cast<std::uint64_t>(mag), static_cast<std::uint64_t>(mag >> 64)};
    mpz_import(z, 2, -1, sizeof words[0], 0, 0, words);
}

std::string digitsOf(std::uint64_t v)
{
    char buf[24];
    auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::string(buf, end);
}

// "-123.45" from |num| digits, scale places, then padded to `places` places.
std::string decimalText(bool negative, std::uint64_t mag, int scale, int places)
{
    std::string s = digitsOf(mag);
    if (scale > 0) {
        if (s.size() <= static_cast<std::size_t>(scale))
            s.insert(0, static_cast<std::size_t>(scale) + 1 - s.size(), '0');
        s.insert(s.size() - static_cast<std::size_t>(scale), 1, '.');
    }
    if (places > scale) {
        if (scale == 0)
            s += '.';
        s.append(static_cast<std::size_t>(places - scale), '0');
    }
    if (negative)
        s.insert(0, 1, '-');
    return s;
}

// ---- The exact GMP side, for values outside the small forms. ----

const mpz_class& powerOfTen(int n)
{
    // The small powers are the ones rounding uses all the time.
    static const auto table = [] {
        std::array<mpz_class, 40> t;
        mpz_class p = 1;
        for (auto& v : t) {
            v = p;
            p *= 10;
        }
        return t;
    }();
    if (n >= 0 && n < static_cast<int>(table.size()))
        return table[static_cast<std::size_t>(n)];
    thread_local mpz_class big;
    mpz_ui_pow_ui(big.get_mpz_t(), 10, static_cast<unsigned long>(n < 0 ? -n : n));
    return big;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Text of an exact value whose denominator divides 10^places: integer digits,
// then "." and exactly places digits when places > 0.
std::string fixedText(const mpq_class& q, int places)
{
    mpz_class scaled = q.get_num();
    if (places > 0) {
        scaled *= powerOfTen(places);
    }
    scaled /= q.get_den();  // exact by the caller's promise
    bool negative = sgn(scaled) < 0;
    if (negative)
        scaled = -scaled;
    std::string digits = scaled.get_str();
    if (places > 0) {
        if (digits.size() <= static_cast<std::size_t>(places))
            digits.insert(0, static_cast<std::size_t>(places) + 1 - digits.size(), '0');
        digits.insert(digits.size() - static_cast<std::size_t>(places), 1, '.');
    }
    if (negative)
        digits.insert(0, 1, '-');
    return digits;
}

// q * 10^places as a rational (places may be negative).
mpq_class scaledBy(const mpq_class& q, int places)
{
    mpq_class r;
    if (places >= 0) {
        mpz_mul(mpq_numref(r.get_mpq_t()), q.get_num_mpz_t(), powerOfTen(places).get_mpz_t());
        mpz_set(mpq_denref(r.get_mpq_t()), q.get_den_mpz_t());
    } else {
        mpz_set(mpq_numref(r.get_mpq_t()), q.get_num_mpz_t());
        mpz_mul(mpq_denref(r.get_mpq_t()), q.get_den_mpz_t(), powerOfTen(-places).get_mpz_t());
    }
    return r;  // not canonical; callers only divide numerator by denominator
}

// n / 10^places as a canonical rational.
std::unique_ptr<mpq_class> unscaled(const mpz_class& n, int places)
{
    auto r = std::make_unique<mpq_class>();
    if (places >= 0) {
        *r = mpq_class(n, powerOfTen(places));
    } else {
        *r = mpq_class(n * powerOfTen(-places));
    }
    r->canonicalize();
    return r;
}

// True when the value already has at most `places` decimal places.
bool fitsPlaces(const mpq_class& q, int places)
{
    if (q.get_den() == 1)
        return places >= 0 || mpz_divisible_p(q.get_num_mpz_t(), powerOfTen(-places).get_mpz_t());
    return places > 0 && mpz_divisible_p(powerOfTen(places).get_mpz_t(), q.get_den_mpz_t());
}

std::strong_ordering ordering(int c)
{
    return c < 0 ? std::strong_ordering::less
                 : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace

// ---- Forms ----

Decimal Decimal::ofDecimal(std::int64_t num, int scale)
{
    Decimal d;
    d.num_ = num;
    d.scale_ = static_cast<std::int8_t>(scale);
    d.den_ = static_cast<std::uint64_t>(pow10(scale));
    d.assertValid();
    return d;
}

void Decimal::setDecimal(std::int64_t num, int scale)
{
    q_.reset();
    big_ = false;
    num_ = num;
    scale_ = static_cast<std::int8_t>(scale);
    den_ = static_cast<std::uint64_t>(pow10(scale));
    assertValid();
}

void Decimal::setQuotient(i128 num, u128 den)
{
    const bool negative = num < 0;
    u128 mag = magnitude(num);
    if (mag == 0) {
        setDecimal(0, 0);
        return;
    }
    const u128 g = gcd(mag, den);
    if (g != 1) {
        mag = quotient(mag, g);
        den = quotient(den, g);
    }
    const u128 limit = negative ? u128(Int64Max) + 1 : u128(Int64Max);
    const int places = decimalPlacesOf(den);
    if (places >= 0) {
        const u128 factor = quotient(Pow10[static_cast<std::size_t>(places)], den);
        if (mag <= quotient(limit, factor)) {
            const u128 m = mag * factor;
            setDecimal(negative ? static_cast<std::int64_t>(-static_cast<i128>(m)) : static_cast<std::int64_t>(m),
                       places);
            return;
        }
    }
    // Not a decimal of at most 18 places (or its mantissa overflows): keep
    // the fraction when its terms fit. den > 1 here, or the decimal fitted.
    if (mag <= limit && den <= u128(Int64Max)) {
        q_.reset();
        big_ = false;
        num_ = negative ? static_cast<std::int64_t>(-static_cast<i128>(mag)) : static_cast<std::int64_t>(mag);
        den_ = static_cast<std::uint64_t>(den);
        scale_ = -1;
        assertValid();
        return;
    }
    auto q = std::make_unique<mpq_class>();
    setMpz(mpq_numref(q->get_mpq_t()), mag);
    if (negative)
        mpz_neg(mpq_numref(q->get_mpq_t()), mpq_numref(q->get_mpq_t()));
    setMpz(mpq_denref(q->get_mpq_t()), den);
    big_ = true;
    q_ = std::move(q);
    assertValid();
}

void Decimal::adopt(std::unique_ptr<mpq_class> q)
{
    const mpz_srcptr num = mpq_numref(q->get_mpq_t());
    const mpz_srcptr den = mpq_denref(q->get_mpq_t());
    if (mpz_fits_slong_p(num) && mpz_fits_slong_p(den)) {
        setQuotient(mpz_get_si(num), static_cast<u128>(mpz_get_si(den)));
        return;
    }
    big_ = true;
    q_ = std::move(q);
    assertValid();
}

void Decimal::assertValid() const
{
#ifndef NDEBUG
    if (big_) {
        assert(q_ && sgn(q_->get_den()) > 0);
        assert(!(mpz_fits_slong_p(q_->get_num_mpz_t()) && mpz_fits_slong_p(q_->get_den_mpz_t())));
    } else if (scale_ >= 0) {
        assert(scale_ <= MaxScale && den_ == static_cast<std::uint64_t>(pow10(scale_)));
    } else {
        assert(scale_ == -1 && den_ > 1 && den_ <= static_cast<std::uint64_t>(Int64Max));
        assert(std::gcd(magnitude(num_), den_) == 1);
    }
#endif
}

Decimal::Decimal(const mpq_class& q)
{
    auto copy = std::make_unique<mpq_class>(q);
    copy->canonicalize();
    adopt(std::move(copy));
}

Decimal::Decimal(const Decimal& o) : num_(o.num_), den_(o.den_), scale_(o.scale_), big_(o.big_)
{
    if (big_)
        q_ = std::make_unique<mpq_class>(*o.q_);
}

Decimal::Decimal(Decimal&& o) noexcept
    : num_(o.num_), den_(o.den_), scale_(o.scale_), big_(o.big_), q_(std::move(o.q_))
{
    if (o.big_)
        o.setDecimal(0, 0);
}

Decimal& Decimal::operator=(const Decimal& o)
{
    if (this == &o)
        return *this;
    if (!o.big_)
        q_.reset();
    else if (q_)
        *q_ = *o.q_;  // reuses the limbs already held
    else
        q_ = std::make_unique<mpq_class>(*o.q_);
    num_ = o.num_;
    den_ = o.den_;
    scale_ = o.scale_;
    big_ = o.big_;
    return *this;
}

Decimal& Decimal::operator=(Decimal&& o) noexcept
{
    if (this == &o)
        return *this;
    num_ = o.num_;
    den_ = o.den_;
    scale_ = o.scale_;
    big_ = o.big_;
    q_ = std::move(o.q_);
    if (o.big_)
        o.setDecimal(0, 0);
    return *this;
}

const mpq_class& Decimal::rational() const
{
    if (!q_) {
        auto q = std::make_unique<mpq_class>();
        mpz_set_si(mpq_numref(q->get_mpq_t()), num_);
        mpz_set_ui(mpq_denref(q->get_mpq_t()), den_);
        if (scale_ > 0)
            q->canonicalize();  // 1.50 is 3/2
        q_ = std::move(q);
    }
    return *q_;
}

// ---- Text in ----

// Reads a number from the start of text: [sign] digits [. digits] [e [sign] digits].
// Returns the number of characters consumed (0: no digits) and the value.
std::size_t Decimal::scan(std::string_view s, Decimal& out)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    int fraction = 0;
    bool any = false;
    std::string buf;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
        buf += s[i++];
        any = true;
    }
    if (i < s.size() && s[i] == '.') {
        std::size_t j = i + 1;
        std::string frac;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])))
            frac += s[j++];
        if (any || !frac.empty()) {
            buf += frac;
            fraction = static_cast<int>(frac.size());
            any = true;
            i = j;
        }
    }
    if (!any)
        return 0;
    int exponent = 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) {
            expNegative = s[j] == '-';
            ++j;
        }
        std::size_t start = j;
        long e = 0;
        while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j])) && e <= MaxExponent)
            e = e * 10 + (s[j++] - '0');
        bool moreDigits = j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]));
        if (j > start && !moreDigits && e <= MaxExponent) {
            exponent = static_cast<int>(expNegative ? -e : e);
            i = j;
        }
    }
    // Leading zeros would only slow the conversion down; skip them.
    const std::size_t first = std::min(buf.find_first_not_of('0'), buf.size());
    const std::string_view digits = std::string_view(buf).substr(first);
    const int scale = exponent - fraction;
    if (digits.size() <= 18 && scale >= -MaxScale && scale <= MaxScale) {
        std::uint64_t m = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), m);
        const i128 v = negative ? -static_cast<i128>(m) : static_cast<i128>(m);
        if (scale < 0)
            out.setDecimal(static_cast<std::int64_t>(v), -scale);
        else
            out.setQuotient(v * static_cast<i128>(Pow10[static_cast<std::size_t>(scale)]), 1);
        return i;
    }
    mpz_class n;
    n.set_str(digits.empty() ? std::string("0") : std::string(digits), 10);
    auto q = scale >= 0 ? std::make_unique<mpq_class>(n * powerOfTen(scale))
                        : std::make_unique<mpq_class>(n, powerOfTen(-scale));
    q->canonicalize();
    if (negative)
        mpq_neg(q->get_mpq_t(), q->get_mpq_t());
    out.adopt(std::move(q));
    return i;
}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    Decimal d;
    std::size_t used = scan(text.substr(i), d);
    if (used == 0)
        return std::nullopt;
    for (std::size_t j = i + used; j < text.size(); ++j)
        if (!isBlank(text[j]))
            return std::nullopt;
    return d;
}

Decimal Decimal::fromText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    Decimal d;
    if (scan(text.substr(i), d) == 0)
        d.setDecimal(0, 0);
    return d;
}

Decimal Decimal::fromDouble(double v)
{
    if (!std::isfinite(v))
        return Decimal();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", v);
    return parse(buf).value_or(Decimal());
}

// ---- Rounding ----

Decimal Decimal::roundSlow(int places, Direction direction) const
{
    const mpq_class& q = rational();
    if (fitsPlaces(q, places))
        return *this;
    mpq_class s = scaledBy(q, places);
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), s.get_num_mpz_t(), s.get_den_mpz_t());
    // Half away from zero: |remainder| * 2 >= denominator moves one step out.
    if (direction == Direction::HalfAwayFromZero) {
        mpz_class twice = remainder * 2;
        if (mpz_cmpabs(twice.get_mpz_t(), s.get_den_mpz_t()) >= 0)
            quotient += sgn(remainder);
    }
    Decimal d;
    d.adopt(unscaled(quotient, places));
    return d;
}

namespace {

// num / den rounded to places (0..18) and scaled by 10^places, when that
// fits 64 bits. The quotient and remainder are exact, so the half-way test
// is too.
std::optional<std::int64_t> roundedMantissa(std::int64_t num, std::uint64_t den, int scale, int places,
                                            bool halfAwayFromZero)
{
    if (scale >= 0) {
        const std::int64_t step = pow10(scale - places);
        std::int64_t q = num / step, r = num % step;  // |r| < 10^18: 2|r| fits
        if (halfAwayFromZero && 2 * magnitude(r) >= static_cast<std::uint64_t>(step))
            q += r < 0 ? -1 : 1;
        return q;
    }
    const i128 n = static_cast<i128>(num) * static_cast<i128>(Pow10[static_cast<std::size_t>(places)]);
    const auto d = static_cast<i128>(den);
    i128 q = n / d, r = n % d;
    if (halfAwayFromZero && 2 * magnitude(r) >= static_cast<u128>(d))
        q += r < 0 ? -1 : 1;
    if (!fitsInt64(q))
        return std::nullopt;
    return static_cast<std::int64_t>(q);
}

}  // namespace

Decimal Decimal::rounded(int places, Direction direction) const
{
    if (!big_ && places >= 0 && places <= MaxScale) {
        if (scale_ >= 0 && scale_ <= places)
            return *this;
        if (auto m = roundedMantissa(num_, den_, scale_, places, direction == Direction::HalfAwayFromZero))
            return ofDecimal(*m, places);
    }
    return roundSlow(places, direction);
}

Decimal Decimal::fromScaled(std::int64_t num, int places)
{
    if (places >= 0 && places <= MaxScale) return ofDecimal(num, places);
    Decimal d(static_cast<long long>(num));
    for (int i = 0; i < places; ++i) d /= Decimal(10);
    return d;
}

bool Decimal::scaledTo(int places, std::int64_t& out) const
{
    if (!isDecimalForm() || places < 0 || places > MaxScale || scale_ > places) return false;
    const i128 v = i128(num_) * pow10(places - scale_);
    if (v < i128(std::numeric_limits<std::int64_t>::min()) || v > i128(std::numeric_limits<std::int64_t>::max()))
        return false;
    out = std::int64_t(v);
    return true;
}

Decimal Decimal::roundTo(int places) const { return rounded(places, Direction::HalfAwayFromZero); }

Decimal Decimal::truncateTo(int places) const { return rounded(places, Direction::TowardZero); }

// ---- Conversions and text out ----

namespace {

// "1.500" becomes "1.5" and "2.000" becomes "2"; text without a point is kept.
void dropTrailingZeros(std::string& s)
{
    if (s.find('.') == std::string::npos)
        return;
    while (s.back() == '0')
        s.pop_back();
    if (s.back() == '.')
        s.pop_back();
}

}  // namespace

long long Decimal::toInteger() const
{
    if (!big_)
        return num_ / static_cast<std::int64_t>(den_);
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), q_->get_num_mpz_t(), q_->get_den_mpz_t());
    if (whole.fits_slong_p())
        return whole.get_si();
    return sgn(whole) < 0 ? std::numeric_limits<long long>::min()
                          : std::numeric_limits<long long>::max();
}

double Decimal::toDouble() const
{
    // mpq_get_d truncates; whole numbers below 2^53 convert exactly either way.
    if (isDecimalForm() && scale_ == 0 && magnitude(num_) <= (std::uint64_t(1) << 53))
        return static_cast<double>(num_);
    return rational().get_d();
}

std::string Decimal::toStringSlow() const
{
    const mpq_class& q = rational();
    // Find e with 10^(e-1) <= |q| < 10^e, then keep 14 significant digits.
    mpq_class a = ::abs(q);
    long e = static_cast<long>(mpz_sizeinbase(a.get_num_mpz_t(), 10))
             - static_cast<long>(mpz_sizeinbase(a.get_den_mpz_t(), 10)) + 1;
    auto tenTo = [](long n) {
        return n >= 0 ? mpq_class(powerOfTen(static_cast<int>(n)))
                      : mpq_class(mpz_class(1), powerOfTen(static_cast<int>(-n)));
    };
    while (a >= tenTo(e))
        ++e;
    while (a < tenTo(e - 1))
        --e;
    int places = static_cast<int>(14 - e);
    Decimal r = roundTo(places);
    std::string s = fixedText(r.rational(), places > 0 ? places : 0);
    dropTrailingZeros(s);
    return s;
}

std::string Decimal::toString() const
{
    if (!isDecimalForm())
        return isZero() ? "0" : toStringSlow();
    if (num_ == 0)
        return "0";
    // |num_| has L digits, so 10^(e-1) <= |value| < 10^e with e = L - scale.
    // Keeping 14 significant digits leaves places = 14 - e after the point;
    // when that cuts digits it cuts at most 19 - 14 of them.
    std::uint64_t mag = magnitude(num_);
    const int length = static_cast<int>(digitsOf(mag).size());
    const int places = 14 - (length - scale_);
    int scale = scale_;
    if (places < scale) {
        const auto step = static_cast<std::uint64_t>(pow10(scale - places));
        const std::uint64_t rest = mag % step;
        mag = mag / step + (2 * rest >= step ? 1 : 0);
        scale = places;
    }
    if (scale < 0)
        return (num_ < 0 ? "-" : "") + digitsOf(mag) + std::string(static_cast<std::size_t>(-scale), '0');
    std::string s = decimalText(num_ < 0, mag, scale, scale);
    dropTrailingZeros(s);
    return s;
}

std::string Decimal::toFixed(int places) const
{
    if (places < 0)
        places = 0;
    const Decimal r = roundTo(places);
    if (r.isDecimalForm() && r.scale_ <= places)
        return decimalText(r.num_ < 0, magnitude(r.num_), r.scale_, places);
    return fixedText(r.rational(), places);
}

// ---- Arithmetic ----

Decimal Decimal::abs() const
{
    return sign() < 0 ? -*this : *this;
}

Decimal Decimal::operator-() const
{
    Decimal d;
    if (!big_) {
        d.setQuotient(-static_cast<i128>(num_), den_);  // -INT64_MIN goes big
    } else {
        auto q = std::make_unique<mpq_class>();
        mpq_neg(q->get_mpq_t(), q_->get_mpq_t());
        d.adopt(std::move(q));
    }
    return d;
}

Decimal& Decimal::operator+=(const Decimal& o)
{
    if (isDecimalForm() && o.isDecimalForm()) {
        const int s = std::max(scale_, o.scale_);
        const i128 sum = static_cast<i128>(num_) * pow10(s - scale_) + static_cast<i128>(o.num_) * pow10(s - o.scale_);
        if (fitsInt64(sum))
            setDecimal(static_cast<std::int64_t>(sum), s);
        else
            setQuotient(sum, Pow10[static_cast<std::size_t>(s)]);
    } else if (!big_ && !o.big_) {
        setQuotient(static_cast<i128>(num_) * o.den_ + static_cast<i128>(o.num_) * den_,
                    static_cast<u128>(den_) * o.den_);
    } else {
        auto q = std::make_unique<mpq_class>();
        mpq_add(q->get_mpq_t(), rational().get_mpq_t(), o.rational().get_mpq_t());
        adopt(std::move(q));
    }
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o)
{
    if (isDecimalForm() && o.isDecimalForm()) {
        const int s = std::max(scale_, o.scale_);
        const i128 diff = static_cast<i128>(num_) * pow10(s - scale_) - static_cast<i128>(o.num_) * pow10(s - o.scale_);
        if (fitsInt64(diff))
            setDecimal(static_cast<std::int64_t>(diff), s);
        else
            setQuotient(diff, Pow10[static_cast<std::size_t>(s)]);
    } else if (!big_ && !o.big_) {
        setQuotient(static_cast<i128>(num_) * o.den_ - static_cast<i128>(o.num_) * den_,
                    static_cast<u128>(den_) * o.den_);
    } else {
        auto q = std::make_unique<mpq_class>();
        mpq_sub(q->get_mpq_t(), rational().get_mpq_t(), o.rational().get_mpq_t());
        adopt(std::move(q));
    }
    return *this;
}

Decimal& Decimal::operator*=(const Decimal& o)
{
    if (isDecimalForm() && o.isDecimalForm()) {
        const int s = scale_ + o.scale_;
        const i128 product = static_cast<i128>(num_) * o.num_;
        if (s <= MaxScale && fitsInt64(product))
            setDecimal(static_cast<std::int64_t>(product), s);
        else
            setQuotient(product, Pow10[static_cast<std::size_t>(s)]);  // drops trailing zeros
    } else if (!big_ && !o.big_) {
        setQuotient(static_cast<i128>(num_) * o.num_, static_cast<u128>(den_) * o.den_);
    } else {
        auto q = std::make_unique<mpq_class>();
        mpq_mul(q->get_mpq_t(), rational().get_mpq_t(), o.rational().get_mpq_t());
        adopt(std::move(q));
    }
    return *this;
}

Decimal& Decimal::operator/=(const Decimal& o)
{
    if (o.isZero()) {
        setDecimal(0, 0);
    } else if (!big_ && !o.big_) {
        // (a / b) / (c / d) = a d / (b c); powers of ten common to b and d
        // cancel first, so decimal operands rarely need a wide gcd.
        std::uint64_t b = den_, d = o.den_;
        if (isDecimalForm() && o.isDecimalForm()) {
            const int common = std::min(scale_, o.scale_);
            b = static_cast<std::uint64_t>(pow10(scale_ - common));
            d = static_cast<std::uint64_t>(pow10(o.scale_ - common));
        }
        i128 num = static_cast<i128>(num_) * d;
        i128 den = static_cast<i128>(b) * o.num_;
        if (den < 0) {
            num = -num;
            den = -den;
        }
        setQuotient(num, static_cast<u128>(den));
    } else {
        auto q = std::make_unique<mpq_class>();
        mpq_div(q->get_mpq_t(), rational().get_mpq_t(), o.rational().get_mpq_t());
        adopt(std::move(q));
    }
    return *this;
}

// ---- Comparison ----

namespace {

// a / b against c / d for small forms: cross products stay below 2^127.
int compareSmall(std::int64_t a, std::uint64_t b, int scaleA, std::int64_t c, std::uint64_t d, int scaleC)
{
    i128 left, right;
    if (scaleA >= 0 && scaleC >= 0) {
        const int s = std::max(scaleA, scaleC);
        left = static_cast<i128>(a) * pow10(s - scaleA);
        right = static_cast<i128>(c) * pow10(s - scaleC);
    } else {
        left = static_cast<i128>(a) * d;
        right = static_cast<i128>(c) * b;
    }
    return (left > right) - (left < right);
}

}  // namespace

bool operator==(const Decimal& a, const Decimal& b)
{
    if (!a.big_ && !b.big_)
        return compareSmall(a.num_, a.den_, a.scale_, b.num_, b.den_, b.scale_) == 0;
    return a.rational() == b.rational();
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    if (!a.big_ && !b.big_)
        return ordering(compareSmall(a.num_, a.den_, a.scale_, b.num_, b.den_, b.scale_));
    return ordering(cmp(a.rational(), b.rational()));
}

}  // namespace platform
