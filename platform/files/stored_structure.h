// Stored structures: a file declaration as bytes, and back.
//
// storedStructure() writes the 32-bit form; readStoredStructure() reads the
// 32-bit form and the older 16-bit form. The layout (positions 1-based in
// prose, offsets 0-based here; integers little-endian):
//
//   OFFSET  SIZE   DESCRIPTION
//   0       1      "1", the mark of the 32-bit form
//   1       3      driver name ("Qln", "Tps")
//   4       n+1    driver options + 0
//           m+1    owner password + 0
//           1      file attributes (FileFlag)
//           1      key count K (<= 64)
//           1      memo count M (<= 128)
//           4      record length
//   K x { 1 component count j; 4 key attributes (KeyFlag); NAME + 0;
//         label + 0; j x 4 signed 1-based layout entry, negative descending }
//   M x { 1 memo attributes; 4 size; NAME + 0; label + 0 }
//   record layout: 14-byte header 16 00 <size:4> <entries:4> <length:4>, then
//   per field: type code, attribute byte (0x02 always, 0x04 picture, 0x01
//   NAME, 0x08 overlay, 0x10 dimensioned), type parameters, [picture + 0],
//   label + 0, [NAME + 0], [overlay reference], [dimensions].
//
// Compact numbers (string sizes, dimensions, overlay references) take their
// length from the first byte b:
//
//   FIRST BYTE   SIZE   VALUE
//   00-1F        1      b
//   20-3F        2      (b - 0x20) x 256 + next
//   40           2      dimension only: 0x2000 + next
//   40-FF        3      string size: the next two bytes, most significant first
//                       dimension (41-FF): (b - 0x40) x 65536 + next two bytes
//   overlay reference: as a string size once its top bit (0x80, set when the
//   field really overlays another) is removed; the value is the 1-based entry
//   of the field overlaid.
//
// So a dimension from 0x2100 to 0xFFFF has no encoding and a string size
// above 0xFFFF none either: the writer refuses them. Members of a GROUP that
// overlays another field carry no overlay reference of their own: they lie
// from the overlaid field's offset on, and the field after the group goes
// where it would have gone without the group.
//
// Worked example: a STRING(50) labelled "UPG:LABEL" is 12 02 20 32 followed by
// "UPG:LABEL" 00; a decimal of 6 bytes with 2 places is 0A 02 06 02 + label.
//
// Type codes 0x0D and 0x0E (4- and 8-byte floats of another layout) are read
// as their bytes: a STRING of 4 or 8 bytes, whose stored code the reader can
// hand back (typeCodes) so that a conversion can tell them from text.
//
// The reader checks every length against the bytes it has and never reads
// past them: damaged bytes give false and a reason, never a crash. Memos and
// keys come back with their attribute bits and NAME texts as stored.
//
// The writer refuses (false and a reason) a declaration the format cannot
// carry: more than 64 keys or 128 memos, more than 255 components in a key or
// a component naming no field, an owner, driver options or key or memo text
// over 255 bytes, a text holding a zero byte, a size, decimal or dimension
// without an encoding, an overlay that names no earlier field, and a
// structure of 40000 bytes or more (at most 39999: the structure history
// keeps it in a 40000-byte buffer and reads one byte past it).
//
// sameStoredLayout() decides which differences make an open fail with 47:
// the record length, every field's type, size, places, offset and
// dimensions, the keys' components and their DUP / OPT / NOCASE / INDEX bits
// and directions, the memos' sizes and BINARY/BLOB bits, and the OEM and
// ENCRYPT attributes. Labels, NAME attributes, pictures, the driver options,
// the owner text and the CREATE / RECLAIM / THREAD / PRIMARY bits do not
// count: they do not change what is stored.
#pragma once

#include "platform/files/file_declaration.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr std::size_t maxStoredKeys = 64;
inline constexpr std::size_t maxStoredMemos = 128;
inline constexpr std::size_t maxStoredStructureBytes = 39999;

// The checked writer: the bytes of `decl`, or false and why it cannot be
// stored (`out` is then empty).
bool writeStoredStructure(const FileDeclaration& decl, std::string& out, std::string* problem = nullptr);
// The same bytes, but without the 40000-byte bound (a caller that keeps the
// structure in the history checks that bound itself, with its own message);
// empty when the checked writer refuses for any other reason.
std::string storedStructure(const FileDeclaration& decl);
// typeCodes, when given, receives the stored type code of every field row.
bool readStoredStructure(std::string_view bytes, FileDeclaration& out, std::string* problem = nullptr,
                         std::vector<std::uint8_t>* typeCodes = nullptr);
bool sameStoredLayout(const FileDeclaration& a, const FileDeclaration& b);
// Takes the owner password out of stored-structure bytes (either form) and
// clears the owner bit, giving the bytes the writer makes for the same
// declaration without a password. False (bytes unchanged) when they hold no
// owner password or end inside the file block.
bool removeStoredOwner(std::string& bytes);

// Type codes of the record layout.
std::uint8_t storedTypeCode(FieldType t);

}  // namespace platform
