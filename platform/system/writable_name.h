// A file name made from data, such as a report's title offered as the name
// of its printed file: made one that can be written before it is offered.
//
// Guarantees:
//   1. The name never holds a separator ("/", or "\", which the program's
//      paths take as one too): each becomes "-", so "31/03/2027" reads
//      "31-03-2027".
//   2. It never holds a NUL or another control character (a line break, a
//      tab): each becomes a blank.
//   3. It has no blanks at either end and does not begin with "." (no
//      hidden file, never "." or ".."); nothing left gives the fallback.
//   4. It is at most MaxWritableName characters, so with an extension it
//      fits the file system's name length even as UTF-8.
//   5. Every other character stays as it was, so the name reads as the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t MaxWritableName = 80;

// The text (program text, Windows-1252) as a file name; `fallback` when
// nothing of it is left.
std::string writableFileName(std::string_view text, std::string_view fallback);

}  // namespace platform
