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
// Worked example: a STRING(50) labelled "UPG:LABEL" is 12 02 20 32 followed by
// "UPG:LABEL" 00; a decimal of 6 bytes with 2 places is 0A 02 06 02 + label.
//
// The reader checks every length against the bytes it has and never reads
// past them: damaged bytes give false and a reason, never a crash.
//
// sameStoredLayout() decides which differences make an open fail with 47:
// the record length, every field's type, size, places, offset and
// dimensions, the keys' components and their DUP / OPT / NOCASE / INDEX bits
// and directions, the memos' sizes and BINARY/BLOB bits, and the OEM and
// ENCRYPT attributes. Labels, NAME attributes, pictures, the driver options,
// the owner text and the CREATE / RECLAIM / THREAD / PRIMARY bits do not
// count: they do not change what is stored.
#pragma once

#include "platform/file_declaration.h"

#include <string>
#include <string_view>

namespace platform {

std::string storedStructure(const FileDeclaration& decl);
bool readStoredStructure(std::string_view bytes, FileDeclaration& out, std::string* problem = nullptr);
bool sameStoredLayout(const FileDeclaration& a, const FileDeclaration& b);

// Type codes of the record layout.
std::uint8_t storedTypeCode(FieldType t);

}  // namespace platform
