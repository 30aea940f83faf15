// Text as the runtime knows it.
//
// Inside the program a std::string holds single-byte Windows-1252 text, one
// byte a character, exactly as records store it; SUB, LEN and positions count
// bytes. Text is converted to UTF-8 only where it meets the screen, a printed
// page, a file name or the database's own text (toUtf8 / fromUtf8).
//
// Comparisons ignore trailing blanks. Case mapping goes through one fixed
// Windows-1252 table (letters a-z, and the accented letters of the code page),
// used by UPPER, LOWER and NOCASE keys alike.
#pragma once

#include "platform/decimal.h"

#include <string>
#include <string_view>

namespace platform {

std::string toUtf8(std::string_view cp1252);
// Characters outside Windows-1252 become '?'.
std::string fromUtf8(std::string_view utf8);

char upperChar(char c);
char lowerChar(char c);
bool isAlphaChar(char c);   // a letter of the code page (locale table)
bool isUpperChar(char c);
bool isLowerChar(char c);

std::string CLIP(std::string_view s);                  // trailing blanks removed
std::string LEFT(std::string_view s);                  // leading blanks moved to the end
std::string LEFT(std::string_view s, int length);      // first length characters, left-justified
std::string RIGHT(std::string_view s);                 // trailing blanks moved to the front
std::string RIGHT(std::string_view s, int length);     // right-justified in length characters
std::string CENTER(std::string_view s, int length);
std::string UPPER(std::string_view s);
std::string LOWER(std::string_view s);
// Characters start..start+length-1 (1-based); out-of-range parts are empty.
std::string SUB(std::string_view s, int start, int length);
int LEN(std::string_view s);                           // length including trailing blanks
// Position (1-based) of needle in s, searching from start with the given step
// (step 1: forward from start; negative: backward); 0 when absent. With
// step = length of needle the runtime's "step 1 = character" rule applies.
int INSTRING(std::string_view needle, std::string_view s, int step = 1, int start = 1);
std::string ALL(std::string_view s, int length);       // s repeated to length
std::string CHR(int code);
int VAL(char c);

// Blank-padded to exactly width characters (cut when longer): STRING(n) store.
std::string padTo(std::string_view s, std::size_t width);

// The runtime's string order: trailing blanks ignored, byte order otherwise.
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
