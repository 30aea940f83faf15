// Decimal: an exact number for money, rates and quantities.
//
// A Decimal holds an exact rational value, so adding, subtracting,
// multiplying and dividing lose nothing. A value is rounded only where the
// program says so:
//   * roundTo(p)     half away from zero to p places: what storing into a
//                    field of p places does (0.005 -> 0.01, -0.005 -> -0.01);
//   * truncateTo(p)  toward zero to p places: the explicit "cut" of the
//                    engine (-0.0108 -> -0.01).
// Division by zero gives zero and never raises: a runtime expression such as
// amount / years with years = 0 yields 0, as the stored programs expect.
//
// Money-sized values are held and computed in machine integers, without the
// heap; a value that does not fit moves to a GMP rational. Which form a value is in
// never shows: every result, comparison and text is the one exact rational
// arithmetic gives.
#pragma once

#include <gmpxx.h>

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Decimal {
public:
    Decimal() = default;
    Decimal(int v) : num_(v) {}
    Decimal(long v) : num_(v) {}
    Decimal(long long v) : num_(v) {}
    Decimal(unsigned v) : num_(v) {}
    explicit Decimal(const mpq_class& q);

    Decimal(const Decimal& o);
    Decimal(Decimal&& o) noexcept;
    Decimal& operator=(const Decimal& o);
    Decimal& operator=(Decimal&& o) noexcept;
    ~Decimal() = default;

    // Parses "123", "-0.005", "+1.5", "1e3", " 12.50 " (blanks around allowed).
    // Returns nothing when the text is not a number.
    static std::optional<Decimal> parse(std::string_view text);
    // The runtime's reading of text as a number: leading blanks skipped,
    // reading stops at the first character that is not part of a number,
    // no digits read gives 0.
    static Decimal fromText(std::string_view text);
    // The nearest decimal to a double, to 15 significant digits (REAL values).
    static Decimal fromDouble(double v);

    Decimal roundTo(int places) const;     // half away from zero
    Decimal truncateTo(int places) const;  // toward zero

    // num / 10^places (places 0..18), held in machine integers.
    static Decimal fromScaled(std::int64_t num, int places);
    // The value times 10^places (0..18) into out when that is a whole number
    // that fits in 64 bits and the value is held in machine integers; false
    // otherwise (the caller then works on rational()).
    bool scaledTo(int places, std::int64_t& out) const;

    // Whole part toward zero, clamped to the range of long long.
    long long toInteger() const;
    double toDouble() const;
    // The runtime's default number-to-text conversion: at most 14 significant
    // digits, no trailing zeros after the point, no trailing point, "-" for
    // negatives, "0" for zero (20.00 -> "20", 12.50 -> "12.5").
    std::string toString() const;
    // Exactly p places, no thousands separators ("-1234.50" for p = 2);
    // rounds half away from zero first.
    std::string toFixed(int places) const;

    int sign() const { return big_ ? sgn(*q_) : (num_ > 0) - (num_ < 0); }
    bool isZero() const { return sign() == 0; }
    Decimal abs() const;
    // The value as a canonical GMP rational. For a value held in machine
    // integers it is built on first use and kept until this Decimal changes:
    // the reference is good while the Decimal is alive and unmodified. Not to
    // be called on one Decimal from two OS threads at once.
    const mpq_class& rational() const;

    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    Decimal& operator*=(const Decimal& o);
    Decimal& operator/=(const Decimal& o);  // x / 0 == 0
    Decimal operator-() const;

    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
    friend Decimal operator/(Decimal a, const Decimal& b) { return a /= b; }
    friend bool operator==(const Decimal& a, const Decimal& b);
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    // Three forms (see decimal.cpp for the invariants):
    //   decimal   scale_ 0..18:  value = num_ / 10^scale_, den_ == 10^scale_
    //   fraction  scale_ == -1:  value = num_ / den_ in lowest terms
    //   big       big_:          value = *q_
    bool isDecimalForm() const { return !big_ && scale_ >= 0; }
    static Decimal ofDecimal(std::int64_t num, int scale);
    void setDecimal(std::int64_t num, int scale);
    // num / den (den > 0) in the smallest form that holds it.
    void setQuotient(__int128 num, unsigned __int128 den);
    // A canonical rational result: kept as is, or moved to a small form.
    void adopt(std::unique_ptr<mpq_class> q);
    static std::size_t scan(std::string_view text, Decimal& out);
    enum class Direction { TowardZero, HalfAwayFromZero };
    // To `places`: on 64-bit integers when the value and result allow,
    // else roundSlow on the exact rational.
    Decimal rounded(int places, Direction direction) const;
    Decimal roundSlow(int places, Direction direction) const;
    std::string toStringSlow() const;
    void assertValid() const;

    std::int64_t num_ = 0;
    std::uint64_t den_ = 1;
    std::int8_t scale_ = 0;
    bool big_ = false;
    // Big form: the value. Otherwise empty, or the value built by rational().
    mutable std::unique_ptr<mpq_class> q_;
};

}  // namespace platform
