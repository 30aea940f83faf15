// Text as the runtime knows it.
//
// Inside the program a std::string holds single-byte Windows-1252 text, one
// byte a character, exactly as records store it; SUB, LEN and positions count
// bytes. Text is converted to UTF-8 only where it meets the screen, a printed
// page, a file name or the database's own text (toUtf8 / fromUtf8). All 256
// byte values convert both ways: the five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the
// same number, so toUtf8 followed by fromUtf8 gives back every byte.
//
// Comparisons ignore trailing blanks: the shorter text is compared as if it
// were padded with blanks, byte by byte as unsigned values (so a NUL sorts
// below a blank and 0xFF above everything). Case mapping goes through one
// fixed Windows-1252 table (a-z, and the accented letters of the code page:
// é<->É, š<->Š, œ<->Œ, ž<->Ž, ÿ->Ÿ; ß and µ have no capital and stay), used by
// UPPER, LOWER and NOCASE keys alike.
#pragma once

#include "platform/values/decimal.h"

#include <string>
#include <string_view>

namespace platform {

std::string toUtf8(std::string_view cp1252);
// Characters outside Windows-1252 and malformed UTF-8 bytes become '?'.
std::string fromUtf8(std::string_view utf8);

char upperChar(char c);
char lowerChar(char c);
bool isAlphaChar(char c);   // a letter of the code page (locale table)
bool isUpperChar(char c);
bool isLowerChar(char c);

// Lengths below 0 count as 0 everywhere. A result longer than its length is
// cut on the right.
std::string CLIP(std::string_view s);                  // trailing blanks removed
std::string LEFT(std::string_view s);                  // leading blanks moved to the end
std::string LEFT(std::string_view s, int length);      // leading blanks dropped, blank-padded to length
std::string RIGHT(std::string_view s);                 // trailing blanks moved to the front
std::string RIGHT(std::string_view s, int length);     // trailing blanks dropped, right-justified in length
std::string CENTER(std::string_view s);                // centred within its own length
std::string CENTER(std::string_view s, int length);    // centred in length characters (odd blank on the right)
std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);
// Characters start..start+length-1 (1-based); the parts of that range that
// lie outside s are empty, so SUB("abc", 3, 5) is "c" and SUB("abc", 0, 2) "a".
std::string SUB(std::string_view s, int start, int length);
int LEN(std::string_view s);                           // length including trailing blanks
// Searches s for needle (taken whole, trailing blanks included) at positions
// start, start + step, start + 2 * step, ... (a negative step searches
// backward from start). The answer is the step number of the first match,
// (position - 1) / |step| + 1: with step 1 or -1 that is the position itself;
// with step = length of needle, the number of the needle-sized piece. 0 when
// absent, when needle is empty or when step is 0.
int INSTRING(std::string_view needle, std::string_view s, int step = 1, int start = 1);
std::string ALL(std::string_view s, int length = 255); // s repeated to length (blanks for empty s)
std::string CHR(int code);                             // the character of code & 0xFF
int VAL(char c);                                       // 0..255

// Blank-padded to exactly width characters (cut when longer): STRING(n) store.
std::string padTo(std::string_view s, std::size_t width);

// The runtime's string order: trailing blanks ignored, byte order otherwise.
// Answers -1, 0 or 1.
int compareText(std::string_view a, std::string_view b);
// The same through the fixed upper-case map (NOCASE keys, case-free tests).
int compareTextNoCase(std::string_view a, std::string_view b);
bool sameText(std::string_view a, std::string_view b);  // compareText == 0

// "Read as a number": leading blanks skipped, reading stops at the first
// character that is not part of a number, no digits give 0.
Decimal textToNumber(std::string_view s);
// The default number-to-text conversion (Decimal::toString).
std::string numberToText(const Decimal& d);
std::string numberToText(long long v);

}  // namespace platform
