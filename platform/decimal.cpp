// Decimal: exact rational arithmetic on GMP, with rounding only where asked.
//
// Every operator keeps the exact value; roundTo and truncateTo are the only
// places that lose digits, and each states its direction. Text in and out
// (parse, fromText, toString, toFixed) never goes through binary floating
// point, so "0.1" is exactly one tenth and prints back as "0.1".
//
// Guarantees:
//   1. q_ is always canonical (lowest terms, positive denominator).
//   2. x / 0 == 0: the stored programs divide by counts that may be zero.
//   3. Parsing bounds exponents (|e| <= MaxExponent), so no text can make a
//      number with millions of digits.
#include "platform/decimal.h"

#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <limits>

namespace platform {

namespace {

static_assert(sizeof(long) == sizeof(long long), "LP64 assumed: long holds a long long");

// Beyond this an exponent is not read as part of a number: no value the
// system uses comes near it, and it keeps hostile text from costing memory.
constexpr int MaxExponent = 400;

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

// Reads a number from the start of text: [sign] digits [. digits] [e [sign] digits].
// Returns the number of characters consumed (0: no digits) and the value.
std::size_t scanNumber(std::string_view s, mpq_class& out)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    mpz_class digits = 0;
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
    // Leading zeros would only slow mpz down; strip them (keep one digit).
    std::size_t first = buf.find_first_not_of('0');
    digits.set_str(first == std::string::npos ? std::string("0") : buf.substr(first), 10);
    int scale = exponent - fraction;
    if (scale >= 0) {
        out = mpq_class(digits * powerOfTen(scale));
    } else {
        out = mpq_class(digits, powerOfTen(-scale));
        out.canonicalize();
    }
    if (negative)
        out = -out;
    return i;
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
mpq_class unscaled(const mpz_class& n, int places)
{
    mpq_class r;
    if (places >= 0) {
        r = mpq_class(n, powerOfTen(places));
    } else {
        r = mpq_class(n * powerOfTen(-places));
    }
    r.canonicalize();
    return r;
}

// True when the value already has at most `places` decimal places.
bool fitsPlaces(const mpq_class& q, int places)
{
    if (q.get_den() == 1)
        return places >= 0 || mpz_divisible_p(q.get_num_mpz_t(), powerOfTen(-places).get_mpz_t());
    return places > 0 && mpz_divisible_p(powerOfTen(places).get_mpz_t(), q.get_den_mpz_t());
}

}  // namespace

Decimal::Decimal(long long v) : q_(static_cast<long>(v)) {}

std::optional<Decimal> Decimal::parse(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    mpq_class q;
    std::size_t used = scanNumber(text.substr(i), q);
    if (used == 0)
        return std::nullopt;
    for (std::size_t j = i + used; j < text.size(); ++j)
        if (!isBlank(text[j]))
            return std::nullopt;
    Decimal d;
    d.q_ = std::move(q);
    return d;
}

Decimal Decimal::fromText(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    Decimal d;
    if (scanNumber(text.substr(i), d.q_) == 0)
        d.q_ = 0;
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

Decimal Decimal::roundTo(int places) const
{
    if (fitsPlaces(q_, places))
        return *this;
    mpq_class s = scaledBy(q_, places);
    mpz_class quotient, remainder;
    mpz_tdiv_qr(quotient.get_mpz_t(), remainder.get_mpz_t(), s.get_num_mpz_t(), s.get_den_mpz_t());
    // Half away from zero: |remainder| * 2 >= denominator moves one step out.
    mpz_class twice = remainder * 2;
    if (mpz_cmpabs(twice.get_mpz_t(), s.get_den_mpz_t()) >= 0)
        quotient += sgn(remainder);
    Decimal d;
    d.q_ = unscaled(quotient, places);
    return d;
}

Decimal Decimal::truncateTo(int places) const
{
    if (fitsPlaces(q_, places))
        return *this;
    mpq_class s = scaledBy(q_, places);
    mpz_class quotient;
    mpz_tdiv_q(quotient.get_mpz_t(), s.get_num_mpz_t(), s.get_den_mpz_t());
    Decimal d;
    d.q_ = unscaled(quotient, places);
    return d;
}

long long Decimal::toInteger() const
{
    mpz_class whole;
    mpz_tdiv_q(whole.get_mpz_t(), q_.get_num_mpz_t(), q_.get_den_mpz_t());
    if (whole.fits_slong_p())
        return whole.get_si();
    return sgn(whole) < 0 ? std::numeric_limits<long long>::min()
                          : std::numeric_limits<long long>::max();
}

double Decimal::toDouble() const { return q_.get_d(); }

std::string Decimal::toString() const
{
    if (isZero())
        return "0";
    // Whole values that fit in 14 digits (the usual case) print directly.
    if (q_.get_den() == 1 && mpz_cmpabs(q_.get_num_mpz_t(), powerOfTen(14).get_mpz_t()) < 0)
        return q_.get_num().get_str();
    // Find e with 10^(e-1) <= |q| < 10^e, then keep 14 significant digits.
    mpq_class a = ::abs(q_);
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
    std::string s = fixedText(r.q_, places > 0 ? places : 0);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0')
            s.pop_back();
        if (s.back() == '.')
            s.pop_back();
    }
    return s;
}

std::string Decimal::toFixed(int places) const
{
    if (places < 0)
        places = 0;
    return fixedText(roundTo(places).q_, places);
}

Decimal Decimal::abs() const
{
    Decimal d;
    mpq_abs(d.q_.get_mpq_t(), q_.get_mpq_t());
    return d;
}

Decimal& Decimal::operator+=(const Decimal& o)
{
    // Integer fast path: no gcd work when both are whole.
    if (q_.get_den() == 1 && o.q_.get_den() == 1)
        mpz_add(mpq_numref(q_.get_mpq_t()), q_.get_num_mpz_t(), o.q_.get_num_mpz_t());
    else
        mpq_add(q_.get_mpq_t(), q_.get_mpq_t(), o.q_.get_mpq_t());
    return *this;
}

Decimal& Decimal::operator-=(const Decimal& o)
{
    if (q_.get_den() == 1 && o.q_.get_den() == 1)
        mpz_sub(mpq_numref(q_.get_mpq_t()), q_.get_num_mpz_t(), o.q_.get_num_mpz_t());
    else
        mpq_sub(q_.get_mpq_t(), q_.get_mpq_t(), o.q_.get_mpq_t());
    return *this;
}

Decimal& Decimal::operator*=(const Decimal& o)
{
    if (q_.get_den() == 1 && o.q_.get_den() == 1)
        mpz_mul(mpq_numref(q_.get_mpq_t()), q_.get_num_mpz_t(), o.q_.get_num_mpz_t());
    else
        mpq_mul(q_.get_mpq_t(), q_.get_mpq_t(), o.q_.get_mpq_t());
    return *this;
}

Decimal& Decimal::operator/=(const Decimal& o)
{
    if (o.isZero()) {
        q_ = 0;
        return *this;
    }
    mpq_div(q_.get_mpq_t(), q_.get_mpq_t(), o.q_.get_mpq_t());
    return *this;
}

Decimal Decimal::operator-() const
{
    Decimal d;
    mpq_neg(d.q_.get_mpq_t(), q_.get_mpq_t());
    return d;
}

std::strong_ordering operator<=>(const Decimal& a, const Decimal& b)
{
    int c = cmp(a.q_, b.q_);
    return c < 0 ? std::strong_ordering::less
                 : c > 0 ? std::strong_ordering::greater : std::strong_ordering::equal;
}

}  // namespace platform
