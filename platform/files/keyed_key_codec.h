// Key columns: how a key's fields are taken out of a record image so that the
// database orders them exactly as the runtime orders the key.
//
// Each byte-carrying field of a key (groups expanded) becomes one column:
//
//   field type                 column      value
//   STRING / CSTRING / PSTRING BLOB        the text, trailing blanks and zero
//                                          bytes removed, NOCASE through the
//                                          fixed upper-case map (upperChar)
//   BYTE SHORT USHORT LONG     INTEGER     the number
//   ULONG                      INTEGER
//   SREAL REAL                 REAL        the number
//   DECIMAL PDECIMAL           INTEGER     the unscaled value (digits <= 18);
//                              BLOB        an order-preserving text otherwise
//   DATE                       INTEGER     year * 512 + month * 32 + day
//   TIME                       INTEGER     hh mm ss cc as one number
//   anything dimensioned       BLOB        the raw bytes
//
// A descending component is stored inverted (INTEGER ~x, REAL -x, BLOB each
// byte complemented and 0xFF appended), so every index column is ascending
// and a row-value comparison walks the key in declared order.
//
// Guarantees: equal keys give equal columns; memcmp order of BLOBs is the
// runtime's byte order of blank-padded text; a key whose every component is
// blank or zero is reported as blank (OPT keys leave such records out).
#pragma once

#include "platform/files/file_declaration.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct KeyValue {
    enum class Kind : std::uint8_t { Null, Integer, Real, Blob };
    Kind kind = Kind::Null;
    std::int64_t i = 0;
    double r = 0;
    std::string b;

    friend bool operator==(const KeyValue&, const KeyValue&) = default;
};

using KeyValues = std::vector<KeyValue>;

// The column values of key `key` for the record image `record`.
KeyValues extractKey(const FileDeclaration& decl, int key, std::string_view record);
// True when every component of the key is blank or zero in `record`.
bool keyIsBlank(const FileDeclaration& decl, int key, std::string_view record);
// The same from a key's leaves (FileDeclaration::keyLeaves), for callers that
// keep them.
KeyValues extractLeaves(const std::vector<KeyLeaf>& leaves, bool nocase, std::string_view record);
bool leavesBlank(const std::vector<KeyLeaf>& leaves, std::string_view record);
// True when every leaf's bytes are the same in both images (each leaf inside
// both or outside both): then the two give equal values and equal blankness,
// so a caller can skip extracting them.
bool leavesSameBytes(const std::vector<KeyLeaf>& leaves, std::string_view a, std::string_view b);

// Compact, self-delimiting bytes for a run of key values (positions use it).
void appendKeyValues(std::string& out, const KeyValues& values);
// Reads values written by appendKeyValues from `in` at `pos`; false when the
// bytes are not such an encoding.
bool readKeyValues(std::string_view in, std::size_t& pos, std::size_t count, KeyValues& values);

}  // namespace platform
