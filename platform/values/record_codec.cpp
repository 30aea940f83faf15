// The in-record encodings of field elements (see record_codec.h for the byte
// table). Packed decimals go through exact GMP integers, so storing never
// passes a value through binary floating point.
#include "platform/values/record_codec.h"

#include "platform/values/dates.h"
#include "platform/values/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <array>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// ---- little-endian integers -------------------------------------------------

std::uint64_t loadLE(const std::uint8_t* p, std::uint32_t n)
{
    std::uint64_t v = 0;
    for (std::uint32_t i = n; i-- > 0;)
        v = v << 8 | p[i];
    return v;
}

void storeLE(std::uint8_t* p, std::uint32_t n, std::uint64_t v)
{
    for (std::uint32_t i = 0; i < n; ++i, v >>= 8)
        p[i] = static_cast<std::uint8_t>(v & 0xFF);
}

// The whole part of value toward zero, reduced modulo 2^32: the low 32 bits
// of its two's-complement form, exactly, however large the value.
std::uint32_t low32Bits(const Decimal& value)
{
    const mpq_class& q = value.rational();
    mpz_class whole, low;
    mpz_tdiv_q(whole.get_mpz_t(), q.get_num_mpz_t(), q.get_den_mpz_t());
    mpz_fdiv_r_2exp(low.get_mpz_t(), whole.get_mpz_t(), 32);
    return static_cast<std::uint32_t>(low.get_ui());
}

long long readInteger(FieldType type, const std::uint8_t* p)
{
    switch (type) {
    case FieldType::Byte: return p[0];
    case FieldType::Short: return static_cast<std::int16_t>(loadLE(p, 2));
    case FieldType::UShort: return static_cast<std::uint16_t>(loadLE(p, 2));
    case FieldType::Long: return static_cast<std::int32_t>(loadLE(p, 4));
    case FieldType::ULong: return static_cast<std::uint32_t>(loadLE(p, 4));
    default: return 0;
    }
}

// ---- reals --------------------------------------------------------------------

double loadReal(const std::uint8_t* p)
{
    const std::uint64_t bits = loadLE(p, 8);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

float loadSReal(const std::uint8_t* p)
{
    const std::uint32_t bits = static_cast<std::uint32_t>(loadLE(p, 4));
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

void storeReal(std::uint8_t* p, double d)
{
    std::uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    storeLE(p, 8, bits);
}

void storeSReal(std::uint8_t* p, float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    storeLE(p, 4, bits);
}

// A single-precision value carries about 7 significant digits; reading it
// with more would show the binary noise (0.1 as 0.100000001490116).
Decimal decimalOfSReal(float f)
{
    if (!std::isfinite(f))
        return Decimal();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6e", static_cast<double>(f));
    return Decimal::parse(buf).value_or(Decimal());
}

// ---- packed decimals ----------------------------------------------------------

// Nibble i of a packed field, 0 = high nibble of byte 0.
int nibbleAt(const std::uint8_t* p, std::uint32_t i)
{
    const std::uint8_t b = p[i / 2];
    return (i % 2 == 0) ? b >> 4 : b & 0x0F;
}

void setNibble(std::uint8_t* p, std::uint32_t i, int v)
{
    std::uint8_t& b = p[i / 2];
    b = (i % 2 == 0) ? static_cast<std::uint8_t>((b & 0x0F) | (v << 4))
                     : static_cast<std::uint8_t>((b & 0xF0) | (v & 0x0F));
}

mpz_class powerOf10(int n)
{
    mpz_class r;
    mpz_ui_pow_ui(r.get_mpz_t(), 10, static_cast<unsigned long>(n < 0 ? 0 : n));
    return r;
}

// The digits of a packed field: nibbles first..first+count-1, as an integer.
mpz_class readDigits(const std::uint8_t* p, std::uint32_t first, std::uint32_t count)
{
    mpz_class v = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        v = v * 10 + nibbleAt(p, first + i);
    return v;
}

// value rounded to places and scaled to a whole number of the last place,
// reduced to its low `digits` digits. Returns the magnitude; negative tells
// the sign (never set for a stored zero).
mpz_class scaledMagnitude(const Decimal& value, int digits, int places, bool& negative)
{
    const Decimal rounded = value.roundTo(places);
    const mpq_class& q = rounded.rational();
    mpz_class scaled = q.get_num() * powerOf10(places);
    mpz_tdiv_q(scaled.get_mpz_t(), scaled.get_mpz_t(), q.get_den_mpz_t());  // exact after rounding
    negative = sgn(scaled) < 0;
    mpz_class magnitude = abs(scaled);
    mpz_tdiv_r(magnitude.get_mpz_t(), magnitude.get_mpz_t(), powerOf10(digits).get_mpz_t());
    if (magnitude == 0)
        negative = false;
    return magnitude;
}

// Writes magnitude into count digit nibbles starting at nibble first.
void writeDigits(std::uint8_t* p, std::uint32_t first, std::uint32_t count, mpz_class magnitude)
{
    for (std::uint32_t i = count; i-- > 0;) {
        const unsigned long digit = mpz_fdiv_q_ui(magnitude.get_mpz_t(), magnitude.get_mpz_t(), 10);
        setNibble(p, first + i, static_cast<int>(digit));
    }
}

// The value of `digits` with `places` of them after the point.
Decimal fromScaled(const mpz_class& digits, int places)
{
    mpq_class q(digits, powerOf10(places));
    q.canonicalize();
    return Decimal(q);
}

Decimal withSign(const Decimal& magnitude, bool negative) { return negative ? -magnitude : magnitude; }

// The digit capacity of a packed field: its declared digits, or all the
// nibbles there are when the declaration gives none.
constexpr auto powersOf10 = [] {
    std::array<std::uint64_t, 20> p{};
    p[0] = 1;
    for (std::size_t i = 1; i < p.size(); ++i) p[i] = p[i - 1] * 10;
    return p;
}();

int capacityOf(std::uint32_t size, int digits)
{
    const int nibbles = static_cast<int>(2 * size) - 1;
    return (digits > 0 && digits < nibbles) ? digits : nibbles;
}

// The largest magnitude a packed field holds, as a value.
Decimal largestPacked(const FieldInfo& info)
{
    const int digits = capacityOf(info.size, info.digits);
    return fromScaled(powerOf10(digits) - 1, info.places);
}

// ---- text kinds ---------------------------------------------------------------

std::string readTextBytes(const FieldInfo& info, const std::uint8_t* p)
{
    const char* c = reinterpret_cast<const char*>(p);
    switch (info.type) {
    case FieldType::CString: {
        const void* nul = std::memchr(c, 0, info.size);
        return std::string(c, nul ? static_cast<const char*>(nul) - c : info.size);
    }
    case FieldType::PString: {
        const std::uint32_t n = std::min<std::uint32_t>(p[0], info.size > 0 ? info.size - 1 : 0);
        return std::string(c + 1, n);
    }
    default:  // STRING, GROUP, a whole array: the bytes themselves
        return std::string(c, info.size);
    }
}

void writeTextBytes(const FieldInfo& info, std::uint8_t* p, std::string_view text)
{
    const std::uint32_t room = info.size > 0 ? info.size - 1 : 0;  // CSTRING/PSTRING characters
    switch (info.type) {
    case FieldType::CString: {
        const std::uint32_t n = std::min<std::uint32_t>(static_cast<std::uint32_t>(text.size()), room);
        std::memset(p, 0, info.size);
        std::memcpy(p, text.data(), n);
        break;
    }
    case FieldType::PString: {
        const std::uint32_t n =
            std::min<std::uint32_t>({static_cast<std::uint32_t>(text.size()), room, 255u});
        std::memset(p, 0, info.size);
        if (info.size > 0)
            p[0] = static_cast<std::uint8_t>(n);
        std::memcpy(p + 1, text.data(), n);
        break;
    }
    default: {
        const std::string padded = padTo(text, info.size);
        std::memcpy(p, padded.data(), info.size);
        break;
    }
    }
}

// Clears the `size` bytes at p and writes the value's 2 * size - 1 digits
// from nibble `first` on (the sign nibble is the caller's), through GMP;
// true when the value is negative.
bool writePackedDigitsExact(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value,
                            std::uint32_t first)
{
    bool negative = false;
    const mpz_class magnitude = scaledMagnitude(value, capacityOf(size, digits), places, negative);
    std::memset(p, 0, size);
    writeDigits(p, first, 2 * size - 1, magnitude);
    return negative;
}

// The same on 64-bit integers for a value that fits in them once rounded
// and scaled (nearly every amount); false, nothing written, for the others.
bool writePackedDigits64(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value,
                         std::uint32_t first, bool& negative)
{
    std::int64_t scaled = 0;
    if (!value.roundTo(places).scaledTo(places, scaled)) return false;
    negative = scaled < 0;
    std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(scaled) : static_cast<std::uint64_t>(scaled);
    const int capacity = capacityOf(size, digits);
    if (capacity <= 19)   // 10^19 still fits in 64 bits; a larger capacity holds every magnitude
        magnitude %= powersOf10[capacity];
    if (magnitude == 0) negative = false;
    std::memset(p, 0, size);
    // Digits fill nibbles [first, first + 2 * size - 1) from the last one
    // back; two that share a byte are written together.
    for (std::uint32_t end = first + 2 * size - 1; end > first && magnitude != 0;) {
        if (end % 2 == 0 && end >= first + 2) {
            const auto pair = static_cast<std::uint8_t>(magnitude % 100);
            p[(end - 2) / 2] = static_cast<std::uint8_t>((pair / 10) << 4 | pair % 10);
            magnitude /= 100;
            end -= 2;
        } else {
            setNibble(p, end - 1, static_cast<int>(magnitude % 10));
            magnitude /= 10;
            end -= 1;
        }
    }
    return true;
}

bool writePackedDigits(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value,
                       std::uint32_t first)
{
    bool negative = false;
    if (writePackedDigits64(p, size, digits, places, value, first, negative)) return negative;
    return writePackedDigitsExact(p, size, digits, places, value, first);
}

// The value of count digit nibbles from `first` on, over 10^places: on
// 64-bit integers when 18 digits or fewer (damaged nibbles above 9 included)
// cannot overflow them.
Decimal readPacked(const std::uint8_t* p, std::uint32_t first, std::uint32_t count, bool negative, int places)
{
    if (count > 18 || places < 0 || places > 18) return withSign(fromScaled(readDigits(p, first, count), places), negative);
    std::int64_t v = 0;
    for (std::uint32_t i = 0; i < count; ++i) v = v * 10 + nibbleAt(p, first + i);
    return Decimal::fromScaled(negative ? -v : v, places);
}

}  // namespace

// ---- packed decimals, public ----------------------------------------------------

Decimal unpackDecimal(const std::uint8_t* p, std::uint32_t size, int places)
{
    if (size == 0)
        return Decimal();
    return readPacked(p, 1, 2 * size - 1, nibbleAt(p, 0) != 0, places);
}

void packDecimal(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value)
{
    if (size == 0)
        return;
    if (writePackedDigits(p, size, digits, places, value, 1))
        p[0] |= 0x80;
}

Decimal unpackPDecimal(const std::uint8_t* p, std::uint32_t size, int places)
{
    if (size == 0)
        return Decimal();
    return readPacked(p, 0, 2 * size - 1, nibbleAt(p, 2 * size - 1) == 0x0D, places);
}

void packPDecimal(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value)
{
    if (size == 0)
        return;
    const bool negative = writePackedDigits(p, size, digits, places, value, 0);
    setNibble(p, 2 * size - 1, negative ? 0x0D : 0x0F);
}

void packDecimalExact(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value,
                      bool signLast)
{
    if (size == 0)
        return;
    const bool negative = writePackedDigitsExact(p, size, digits, places, value, signLast ? 0 : 1);
    if (signLast) setNibble(p, 2 * size - 1, negative ? 0x0D : 0x0F);
    else if (negative) p[0] |= 0x80;
}

Decimal unpackDecimalExact(const std::uint8_t* p, std::uint32_t size, int places, bool signLast)
{
    if (size == 0)
        return Decimal();
    const bool negative = signLast ? nibbleAt(p, 2 * size - 1) == 0x0D : nibbleAt(p, 0) != 0;
    return withSign(fromScaled(readDigits(p, signLast ? 0 : 1, 2 * size - 1), places), negative);
}

// ---- elements -------------------------------------------------------------------

Decimal readNumber(const FieldInfo& info, const std::uint8_t* p)
{
    switch (info.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
        return Decimal(readInteger(info.type, p));
    case FieldType::SReal: return decimalOfSReal(loadSReal(p));
    case FieldType::Real: return Decimal::fromDouble(loadReal(p));
    case FieldType::Decimal: return unpackDecimal(p, info.size, info.places);
    case FieldType::PDecimal: return unpackPDecimal(p, info.size, info.places);
    case FieldType::Date: return Decimal(unpackDate(static_cast<std::uint32_t>(loadLE(p, 4))));
    case FieldType::Time: return Decimal(unpackTime(static_cast<std::uint32_t>(loadLE(p, 4))));
    case FieldType::Memo: return Decimal();
    default: return textToNumber(readTextBytes(info, p));
    }
}

void writeNumber(const FieldInfo& info, std::uint8_t* p, const Decimal& value)
{
    switch (info.type) {
    case FieldType::Byte:
    case FieldType::Short:
    case FieldType::UShort:
    case FieldType::Long:
    case FieldType::ULong:
        storeLE(p, info.size, low32Bits(value));
        break;
    case FieldType::SReal: storeSReal(p, static_cast<float>(value.toDouble())); break;
    case FieldType::Real: storeReal(p, value.toDouble()); break;
    case FieldType::Decimal: packDecimal(p, info.size, info.digits, info.places, value); break;
    case FieldType::PDecimal: packPDecimal(p, info.size, info.digits, info.places, value); break;
    case FieldType::Date: {
        const long long n = value.toInteger();
        const bool inRange = n > 0 && n <= std::numeric_limits<DayNumber>::max();
        storeLE(p, 4, inRange ? packDate(static_cast<DayNumber>(n)) : 0);
        break;
    }
    case FieldType::Time: {
        const long long n = value.toInteger();
        const bool inRange = n > 0 && n <= std::numeric_limits<TimeValue>::max();
        storeLE(p, 4, inRange ? packTime(static_cast<TimeValue>(n)) : 0);
        break;
    }
    case FieldType::Memo: break;
    default: writeTextBytes(info, p, numberToText(value)); break;
    }
}

std::optional<StorableRange> storableRange(const FieldInfo& info)
{
    switch (info.type) {
    case FieldType::Byte: return StorableRange{Decimal(0), Decimal(255)};
    case FieldType::Short: return StorableRange{Decimal(-32768), Decimal(32767)};
    case FieldType::UShort: return StorableRange{Decimal(0), Decimal(65535)};
    case FieldType::Long: return StorableRange{Decimal(INT32_MIN), Decimal(INT32_MAX)};
    case FieldType::ULong: return StorableRange{Decimal(0), Decimal(static_cast<long long>(UINT32_MAX))};
    case FieldType::Decimal:
    case FieldType::PDecimal: {
        // digits - places nines before the point, places nines after it.
        const int whole = info.digits > info.places ? info.digits - info.places : 0;
        std::string nines = whole > 0 ? std::string(static_cast<std::size_t>(whole), '9') : "0";
        if (info.places > 0) nines += '.' + std::string(info.places, '9');
        const Decimal highest = Decimal::fromText(nines);
        return StorableRange{-highest, highest};
    }
    default: return std::nullopt;
    }
}

bool storesWhole(const FieldInfo& info, const Decimal& value)
{
    const std::optional<StorableRange> range = storableRange(info);
    if (!range) return true;
    const bool integer = info.type != FieldType::Decimal && info.type != FieldType::PDecimal;
    // Integers keep the whole part toward zero: 255.9 is 255 in a BYTE.
    if (integer) return range->lowest - Decimal(1) < value && value < range->highest + Decimal(1);
    // Decimals round to their places first.
    const Decimal stored = value.roundTo(info.places);
    return !(stored < range->lowest) && !(range->highest < stored);
}

double readReal(const FieldInfo& info, const std::uint8_t* p)
{
    switch (info.type) {
    case FieldType::Real: return loadReal(p);
    case FieldType::SReal: return static_cast<double>(loadSReal(p));
    default: return readNumber(info, p).toDouble();
    }
}

void writeReal(const FieldInfo& info, std::uint8_t* p, double value)
{
    switch (info.type) {
    case FieldType::Real: storeReal(p, value); break;
    case FieldType::SReal: storeSReal(p, static_cast<float>(value)); break;
    default: writeNumber(info, p, Decimal::fromDouble(value)); break;
    }
}

std::string readText(const FieldInfo& info, const std::uint8_t* p)
{
    switch (info.type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString:
    case FieldType::Group:
        return readTextBytes(info, p);
    case FieldType::Memo: return {};
    default: return numberToText(readNumber(info, p));
    }
}

void writeText(const FieldInfo& info, std::uint8_t* p, std::string_view text)
{
    switch (info.type) {
    case FieldType::String:
    case FieldType::CString:
    case FieldType::PString:
    case FieldType::Group:
        writeTextBytes(info, p, text);
        break;
    case FieldType::Memo: break;
    default: writeNumber(info, p, textToNumber(text)); break;
    }
}

void clearElement(const FieldInfo& info, std::uint8_t* p, int mode)
{
    const std::uint32_t n = info.size;
    if (n == 0 || info.type == FieldType::Memo)
        return;
    if (mode == 0) {
        switch (info.type) {
        case FieldType::String:
        case FieldType::Group:
            std::memset(p, ' ', n);
            break;
        case FieldType::PDecimal: packPDecimal(p, n, info.digits, info.places, Decimal()); break;
        default: std::memset(p, 0, n); break;  // zero, empty, no date, no time
        }
        return;
    }
    const bool high = mode > 0;
    switch (info.type) {
    case FieldType::Byte: storeLE(p, 1, high ? 0xFF : 0); break;
    case FieldType::Short: storeLE(p, 2, high ? 0x7FFF : 0x8000); break;
    case FieldType::UShort: storeLE(p, 2, high ? 0xFFFF : 0); break;
    case FieldType::Long: storeLE(p, 4, high ? 0x7FFFFFFF : 0x80000000); break;
    case FieldType::ULong: storeLE(p, 4, high ? 0xFFFFFFFF : 0); break;
    case FieldType::SReal: storeSReal(p, high ? std::numeric_limits<float>::max() : std::numeric_limits<float>::lowest()); break;
    case FieldType::Real: storeReal(p, high ? std::numeric_limits<double>::max() : std::numeric_limits<double>::lowest()); break;
    case FieldType::Decimal:
    case FieldType::PDecimal: {
        const Decimal largest = largestPacked(info);
        writeNumber(info, p, high ? largest : -largest);
        break;
    }
    case FieldType::CString:
        std::memset(p, high ? 0xFF : 0x00, n);
        p[n - 1] = 0;  // still terminated
        break;
    case FieldType::PString:
        std::memset(p, high ? 0xFF : 0x00, n);
        p[0] = high ? static_cast<std::uint8_t>(std::min<std::uint32_t>(n - 1, 255)) : 0;
        break;
    default:  // STRING, GROUP, DATE, TIME: the lowest or highest bytes
        std::memset(p, high ? 0xFF : 0x00, n);
        break;
    }
}

}  // namespace platform
