// Keys of encrypted files.
//
// An encrypted file's key is derived (Argon2id) from its owner password and a
// random salt of that file. The salt is the file's first 16 bytes, where the
// encrypted database keeps it in the clear: a new file gets a fresh salt, an
// existing one is opened with the salt read from it. A derivation that fails
// (out of memory) leaves no key: the caller must then refuse to go on, never
// fall back to a plain file.
//
// Key material is held where it can be wiped: a file's key (key and salt, the
// form SQLCipher takes) lives in its KeyedFile only while the file is open
// and is wiped on close (wipeSecret). Derived keys are kept for the process
// in locked memory left out of core dumps, so that reopening a file stays
// quick; the cache is looked up by a keyed hash, never by the password.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::size_t FileSaltBytes = 16;
inline constexpr std::size_t FileKeyBytes = 32;

// A fresh random salt.
std::string newFileSalt();
// The salt at the start of an existing file, read through the store
// (vfs_file.h); empty when the file is missing, no regular file, or too
// short to hold one. (A file's own open reads it through its connection
// instead: SqliteDb::open with a KeyFromSalt.)
std::string fileSaltOf(const std::string& path);
// The key and salt of a file: the derived key followed by the salt (48 bytes).
// false, with `keyAndSalt` empty, when the derivation failed.
bool deriveFileKey(std::string_view ownerPassword, std::string_view salt, std::string& keyAndSalt);
// Overwrites a secret held in a string, then empties it.
void wipeSecret(std::string& secret);

}  // namespace platform
