// Whether a key is an encrypted file's: each page's own authentication,
// checked on a few pages read through the store.
//
// Every page of an encrypted database carries a keyed check (an HMAC) of
// its cipher text and of its own number, under a key derived from the
// file's key and salt: a page that passes shows the key is the file's, a
// wrong key (or a wrong salt) fails every page. So for a file that will not
// open, one page that passes means damage, and none means another key.
//
// Page layout under the cipher's settings (its defaults, 4096-byte pages):
//
//   OFFSET  SIZE  DESCRIPTION
//   0       16    page 1 only: the salt, in the clear (others start at 0)
//   start   ..    cipher text, up to offset 4016
//   4016    16    the page's IV
//   4032    64    HMAC-SHA512 of (cipher text, IV, page number as 4 bytes
//                 little-endian) under the check key
//
// The check key is PBKDF2-HMAC-SHA512 of the file key, with the salt whose
// every byte is XORed with 0x3a, 2 rounds, 32 bytes.
//
// The decision reads a bounded number of pages, whatever the size of the
// file: its first pages and a spread over the rest (SampledPages). A 3 GiB
// file whose pages all fail is judged in a few dozen reads, never by
// reading it whole.
#pragma once

#include "platform/files/vfs_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

inline constexpr std::int64_t CipherPageSize = 4096;
// The first pages checked, and the pages spread over the rest of the file.
inline constexpr std::int64_t FirstPagesChecked = 8;
inline constexpr std::int64_t SpreadPagesChecked = 24;

class PageCheck {
public:
    // `keyAndSalt` as file_key.h gives it (the derived key, then the salt).
    PageCheck(const std::string& path, const std::string& keyAndSalt);
    ~PageCheck();
    PageCheck(const PageCheck&) = delete;
    PageCheck& operator=(const PageCheck&) = delete;

    // False when the file cannot be read or the key is not of the form.
    bool ready() const { return ready_; }
    // Whole pages in the file.
    std::int64_t pages() const { return pages_; }
    // Whether page `number` (from 1) passes its check under the key.
    bool passes(std::int64_t number) const;

private:
    VfsFile file_;
    unsigned char checkKey_[32] = {};
    std::int64_t pages_ = 0;
    bool ready_ = false;
};

// The page numbers the decision reads for a file of `pages` pages, in
// increasing order: every page of a small file; of a larger one its first
// FirstPagesChecked and SpreadPagesChecked more spread evenly up to its last.
// The page holding the lock bytes at 1 GiB, never written, is left out.
std::vector<std::int64_t> sampledPages(std::int64_t pages);

// For an encrypted database that will not open: whether one of its sampled
// pages passes under `keyAndSalt`.
bool somePageAuthenticates(const std::string& path, const std::string& keyAndSalt);

}  // namespace platform
