// The in-record encodings: how one element of a field is laid out in the
// bytes of a record image, and how it reads and writes as a number or text.
//
// Every function works on one element at p (info.size bytes); p must point to
// that many bytes. Nothing here reads or writes outside them, and no byte
// pattern read from a damaged record crashes or throws: it reads as some value.
//
//  TYPE      SIZE        ENCODING
//  BYTE      1           unsigned 8 bits
//  SHORT     2           signed 16 bits, little-endian
//  USHORT    2           unsigned 16 bits, little-endian
//  LONG      4           signed 32 bits, little-endian
//  ULONG     4           unsigned 32 bits, little-endian
//  SREAL     4           IEEE single, little-endian
//  REAL      8           IEEE double, little-endian
//  DECIMAL   digits/2+1  packed BCD; the high nibble of byte 0 is the sign
//                        (0 positive, any other negative; 8 is written), then
//                        2*size-1 digit nibbles, high nibble first, the last
//                        `places` of them after the point
//  PDECIMAL  digits/2+1  packed BCD; 2*size-1 digit nibbles, then the sign in
//                        the low nibble of the last byte (0xD negative, 0xF
//                        written for positive)
//  STRING    n           text, blank-padded
//  CSTRING   n           text, then NUL bytes (at most n-1 characters)
//  PSTRING   n           length byte, text, then NUL bytes (at most n-1 characters)
//  DATE      4           day, month, year (16 bits little-endian); 0 = no date
//  TIME      4           hundredths, seconds, minutes, hours; 0 = no time
//
// Worked examples: DECIMAL(5,2) -12.34 is 3 bytes 80 12 34; DECIMAL(7,2) 12.5
// is 4 bytes 00 00 12 50; PDECIMAL(5,2) -12.34 is 01 23 4D; SHORT -2 is FE FF;
// DATE 31 December 1999 is 1F 0C CF 07.
//
// Storing rounds and wraps as the runtime does:
//  * a DECIMAL or PDECIMAL rounds half away from zero to its places; a value
//    whose whole part has more digits than the field holds keeps its low
//    digits (12345.6 in DECIMAL(5,2) is 345.60), with its sign;
//  * an integer type takes the whole part toward zero and keeps its low bits
//    (300 in a BYTE is 44, -1 in a USHORT is 65535);
//  * text stored into a number is first read as a number (textToNumber);
//    a number stored into text is its default text (numberToText);
//  * DATE and TIME read and write as day numbers and time values; one that
//    does not exist is stored, and reads, as 0.
#pragma once

#include "platform/values/decimal.h"
#include "platform/values/field.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

Decimal readNumber(const FieldInfo& info, const std::uint8_t* p);
// The range of values a number field stores as they are (a DECIMAL after
// rounding to its places): what keeps a typed value from being cut on
// storing. Nothing for text, DATE, TIME, REAL and SREAL fields.
struct StorableRange { Decimal lowest, highest; };
std::optional<StorableRange> storableRange(const FieldInfo& info);
// True when writeNumber stores the value without wrapping or cutting digits
// (rounding to the field's places aside).
bool storesWhole(const FieldInfo& info, const Decimal& value);
void writeNumber(const FieldInfo& info, std::uint8_t* p, const Decimal& value);
// REAL and SREAL keep a double as it is (no trip through Decimal); other
// types read and store through readNumber / writeNumber.
double readReal(const FieldInfo& info, const std::uint8_t* p);
void writeReal(const FieldInfo& info, std::uint8_t* p, double value);
// Text fields: their text (STRING with its trailing blanks, CSTRING up to its
// NUL, PSTRING its counted characters); other types: their number as text.
std::string readText(const FieldInfo& info, const std::uint8_t* p);
void writeText(const FieldInfo& info, std::uint8_t* p, std::string_view text);

// The runtime's CLEAR of one element. mode 0: blanks for STRING, empty for
// CSTRING and PSTRING, zero for numbers, no date, no time. mode < 0: the lowest
// value of the type (NUL bytes for text, the most negative number, zero bytes
// for DATE and TIME); mode > 0: the highest (0xFF bytes for text, the largest
// number, 0xFF bytes for DATE and TIME), as used to position on a key.
void clearElement(const FieldInfo& info, std::uint8_t* p, int mode);

// Packed decimals of size bytes, for code that works on raw bytes.
Decimal unpackDecimal(const std::uint8_t* p, std::uint32_t size, int places);
void packDecimal(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value);
Decimal unpackPDecimal(const std::uint8_t* p, std::uint32_t size, int places);
void packPDecimal(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value);
// The functions above work on 64-bit integers whenever the value fits, and
// on exact rationals (GMP) otherwise. These do every value on rationals: the
// reference the fast path must match byte for byte (signLast: PDECIMAL).
void packDecimalExact(std::uint8_t* p, std::uint32_t size, int digits, int places, const Decimal& value,
                      bool signLast);
Decimal unpackDecimalExact(const std::uint8_t* p, std::uint32_t size, int places, bool signLast);

}  // namespace platform
