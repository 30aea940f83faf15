// The drift check: does a file's current structure still match the
// structure stored for its (label, version)?
//
// Both structures are laid into MAXDEFSIZE-byte buffers the way the
// registration holds them: the stored copy is the memo's bytes (zero
// beyond them); the current buffer is that copy with the current structure
// written over its first bytes. Then, for positions i = 1 .. length + 1 of
// the current structure:
//   - a zero byte at i in the stored copy counts; while exactly two have
//     been counted, byte i + 1 of the stored copy is taken from the current
//     buffer before it is compared, so the bytes after the stored copy's
//     second zero byte, up to and including the current structure's next
//     zero byte, never count as a difference;
//   - the first position where the two buffers differ is a change.
// Structures of different forms (first byte "1" in one and not the other)
// are not compared.
#pragma once

#include <string_view>

namespace upgrade {

enum class Drift { Same, Changed, NotCompared };

Drift compareStructures(std::string_view stored, std::string_view current);

}  // namespace upgrade
