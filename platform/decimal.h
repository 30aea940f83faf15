// Decimal: an exact number for money, rates and quantities.
//
// A Decimal holds an exact rational value (a GMP rational), so adding,
// subtracting, multiplying and dividing lose nothing. A value is rounded only
// where the program says so:
//   * roundTo(p)     half away from zero to p places: what storing into a
//                    field of p places does (0.005 -> 0.01, -0.005 -> -0.01);
//   * truncateTo(p)  toward zero to p places: the explicit "cut" of the
//                    engine (-0.0108 -> -0.01).
// Division by zero gives zero and never raises: a runtime expression such as
// amount / years with years = 0 yields 0, as the stored programs expect.
#pragma once

#include <gmpxx.h>

#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Decimal {
public:
    Decimal() = default;
    Decimal(int v) : q_(v) {}
    Decimal(long v) : q_(v) {}
    Decimal(long long v);
    Decimal(unsigned v) : q_(v) {}
    explicit Decimal(const mpq_class& q) : q_(q) { q_.canonicalize(); }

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

    int sign() const { return sgn(q_); }
    bool isZero() const { return sgn(q_) == 0; }
    Decimal abs() const;
    const mpq_class& rational() const { return q_; }

    Decimal& operator+=(const Decimal& o);
    Decimal& operator-=(const Decimal& o);
    Decimal& operator*=(const Decimal& o);
    Decimal& operator/=(const Decimal& o);  // x / 0 == 0
    Decimal operator-() const;

    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(Decimal a, const Decimal& b) { return a *= b; }
    friend Decimal operator/(Decimal a, const Decimal& b) { return a /= b; }
    friend bool operator==(const Decimal& a, const Decimal& b) { return a.q_ == b.q_; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b);

private:
    mpq_class q_;
};

}  // namespace platform
