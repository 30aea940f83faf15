// Page files: one Page (page.h) stored as one file, written by a report and
// read back by the preview, the PDF writer, the printer and the tests.
//
// The byte layout, all integers little-endian, all lengths in page units of
// 1/100 mm, all text UTF-8:
//
//   Header (32 bytes)
//   OFFSET  SIZE  DESCRIPTION
//        0     4  magic "TVPG"
//        4     2  format version, 1
//        6     2  reserved, 0
//        8     4  page width (signed)
//       12     4  page height (signed)
//       16     4  page number
//       20     4  font count F
//       24     4  item count N
//       28     4  body length B: the bytes from offset 32 up to the checksum
//       32     B  body: F font records, then N item records, back to back
//     32+B     4  CRC-32 (the zlib/PNG polynomial) of bytes 0 .. 32+B-1
//
//   Font record (4 + L bytes)
//        0     2  size in tenths of a point
//        2     1  style bits: 1 bold, 2 italic, 4 underline
//        3     1  family name length L
//        4     L  family name
//
//   Item record: one kind byte, then the fields of that kind
//     kind 1, text (27 + T bytes)
//        1    16  x, y, width, height (4 signed each)
//       17     1  alignment: 0 left, 1 centre, 2 right
//       18     2  font index (< F)
//       20     3  colour r, g, b
//       23     4  text length T
//       27     T  text
//     kind 2, line (24 bytes): 1 x1, 5 y1, 9 x2, 13 y2, 17 thickness
//        (4 signed each), 21 colour r, g, b
//     kind 3, box (28 bytes): 1 x, 5 y, 9 width, 13 height, 17 thickness
//        (4 signed each), 21 border r, g, b, 24 filled (0/1), 25 fill r, g, b
//     kind 4, image (25 + W*H*3 bytes): 1 x, 5 y, 9 width, 13 height
//        (4 signed each), 17 pixel width W, 21 pixel height H,
//        25 W*H*3 bytes of RGB pixels, row by row from the top
//
// Worked example: page 1 of an A4 portrait page (21000 x 29700 units) with
// one font, Arial 10 point bold, and one text "Page :" at x 700, y 1600,
// no box, left-aligned, black:
//
//   54 56 50 47 01 00 00 00  08 52 00 00 04 74 00 00   "TVPG" 1 0 21000 29700
//   01 00 00 00 01 00 00 00  01 00 00 00 2A 00 00 00   page 1, F 1, N 1, B 42
//   64 00 01 05 41 72 69 61  6C                        100, bold, 5, "Arial"
//   01 BC 02 00 00 40 06 00  00 00 00 00 00 00 00 00   text, x 700, y 1600, w 0,
//   00 00 00 00 00 00 00 06  00 00 00 50 61 67 65 20   h 0, left, font 0, black,
//   3A                                                 6, "Page :"
//   xx xx xx xx                                        CRC-32
//
// A file that is short, has another magic or version, a wrong checksum, a
// count or length that runs past the body, a font index outside the table or
// an unknown kind is refused with a message; reading never trusts a count
// before checking it against the bytes that are there.
#pragma once

#include "platform/reports/page.h"

#include <string>
#include <string_view>

namespace platform {

inline constexpr std::uint16_t PageFileVersion = 1;

// The page as the bytes of a page file.
std::string encodePage(const Page& page);
// Reads bytes written by encodePage. On failure returns false, leaves page
// unspecified and says why in error.
bool decodePage(std::string_view bytes, Page& page, std::string& error);

// Writes the page to path (replacing a file of that name).
bool writePageFile(const std::string& path, const Page& page, std::string& error);
bool readPageFile(const std::string& path, Page& page, std::string& error);

// CRC-32 with the zlib/PNG polynomial, as the page file's checksum.
std::uint32_t crc32(std::string_view bytes);

}  // namespace platform
