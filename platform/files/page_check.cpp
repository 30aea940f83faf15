// Page checks of encrypted files (see page_check.h).
#include "platform/files/page_check.h"

#include "platform/files/file_key.h"

#include <sodium.h>

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

// The page that starts at byte 0x40000000: with 4096-byte pages, 262144 whole pages lie before it,
// so it is page 262145 (pages count from 1).
constexpr std::int64_t LockBytePage = 0x40000000 / CipherPageSize + 1;
constexpr std::size_t IvBytes = 16;
constexpr std::size_t CheckBytes = crypto_auth_hmacsha512_BYTES;   // 64
constexpr std::size_t Reserved = IvBytes + CheckBytes;             // 80
constexpr unsigned char SaltMask = 0x3a;

// HMAC-SHA512 of `a` followed by `b`; `b` is skipped when bBytes is zero, and the hash state is
// wiped afterwards.
void hmac(const unsigned char* key, std::size_t keyBytes, const unsigned char* a, std::size_t aBytes,
          const unsigned char* b, std::size_t bBytes, unsigned char out[CheckBytes])
{
    crypto_auth_hmacsha512_state h;
    crypto_auth_hmacsha512_init(&h, key, keyBytes);
    crypto_auth_hmacsha512_update(&h, a, aBytes);
    if (bBytes) crypto_auth_hmacsha512_update(&h, b, bBytes);
    crypto_auth_hmacsha512_final(&h, out);
    sodium_memzero(&h, sizeof h);
}

// PBKDF2-HMAC-SHA512 with 2 rounds, its first 32 bytes (one block).
void deriveCheckKey(const unsigned char* key, const unsigned char* salt, unsigned char out[32])
{
    unsigned char maskedSalt[FileSaltBytes + 4];
    // The masked salt is followed by the 4-byte big-endian block index 1, which PBKDF2 uses for
    // its first output block.
    for (std::size_t i = 0; i < FileSaltBytes; ++i) maskedSalt[i] = salt[i] ^ SaltMask;
    const unsigned char block[4] = {0, 0, 0, 1};
    std::memcpy(maskedSalt + FileSaltBytes, block, 4);
    unsigned char u1[CheckBytes], u2[CheckBytes];
    hmac(key, FileKeyBytes, maskedSalt, sizeof maskedSalt, nullptr, 0, u1);
    hmac(key, FileKeyBytes, u1, sizeof u1, nullptr, 0, u2);
    // Two rounds give U1 XOR U2, kept to the first 32 of its 64 bytes.
    for (std::size_t i = 0; i < 32; ++i) out[i] = u1[i] ^ u2[i];
    sodium_memzero(u1, sizeof u1);
    sodium_memzero(u2, sizeof u2);
}

}  // namespace

PageCheck::PageCheck(const std::string& path, const std::string& keyAndSalt)
{
    // On any failure ready_ stays false, checkKey_ stays zeroed, and every passes() call returns
    // false.
    if (keyAndSalt.size() != FileKeyBytes + FileSaltBytes || sodium_init() < 0 || !file_.open(path)) return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(keyAndSalt.data());
    deriveCheckKey(bytes, bytes + FileKeyBytes, checkKey_);
    const std::int64_t size = file_.size();
    // Only whole pages count. For example, a 10000-byte file gives 2 pages, and its trailing
    // partial page is never checked.
    pages_ = size < 0 ? 0 : size / CipherPageSize;
    ready_ = true;
}

PageCheck::~PageCheck() { sodium_memzero(checkKey_, sizeof checkKey_); }

bool PageCheck::passes(std::int64_t number) const
{
    if (!ready_ || number < 1 || number > pages_) return false;
    unsigned char page[CipherPageSize];
    if (!file_.read(page, int(CipherPageSize), (number - 1) * CipherPageSize)) return false;
    // On page 1 the HMAC input begins after the salt, which is stored in the clear.
    const std::size_t start = number == 1 ? FileSaltBytes : 0;
    // 4096 - 80 + 16 = 4032: the HMAC covers everything up to the stored 64-byte HMAC at offset
    // 4032.
    const std::size_t checked = std::size_t(CipherPageSize) - Reserved + IvBytes;   // cipher text and IV
    // The low 32 bits of the page number, little-endian.
    const unsigned char pageNumber[4] = {static_cast<unsigned char>(number & 0xFF),
                                         static_cast<unsigned char>((number >> 8) & 0xFF),
                                         static_cast<unsigned char>((number >> 16) & 0xFF),
                                         static_cast<unsigned char>((number >> 24) & 0xFF)};
    unsigned char expected[CheckBytes];
    hmac(checkKey_, sizeof checkKey_, page + start, checked - start, pageNumber, sizeof pageNumber, expected);
    // sodium_memcmp compares in time that does not depend on where the bytes differ.
    return sodium_memcmp(expected, page + checked, CheckBytes) == 0;
}

std::vector<std::int64_t> sampledPages(std::int64_t pages)
{
    std::vector<std::int64_t> out;
    auto take = [&](std::int64_t p) {
        // Drops out-of-range pages, the lock page, and any page not above the last one kept, so
        // the result stays strictly increasing.
        if (p >= 1 && p <= pages && p != LockBytePage && (out.empty() || out.back() < p)) out.push_back(p);
    };
    if (pages <= FirstPagesChecked + SpreadPagesChecked) {
        for (std::int64_t p = 1; p <= pages; ++p) take(p);
        return out;
    }
    for (std::int64_t p = 1; p <= FirstPagesChecked; ++p) take(p);
    const std::int64_t rest = pages - FirstPagesChecked;
    for (std::int64_t i = 1; i <= SpreadPagesChecked; ++i) {
        // For example, pages = 1008 gives rest = 1000. Then i = 1 gives 8 + 41 = 49, and i = 24
        // gives page 1008, the last page.
        std::int64_t p = FirstPagesChecked + rest * i / SpreadPagesChecked;
        // If the neighbour was already taken, take() drops it.
        if (p == LockBytePage) --p;   // its neighbour instead
        take(p);
    }
    return out;
}

bool somePageAuthenticates(const std::string& path, const std::string& keyAndSalt)
{
    const PageCheck check(path, keyAndSalt);
    if (!check.ready()) return false;
    const std::vector<std::int64_t> sample = sampledPages(check.pages());
    // Stops reading at the first page that passes.
    return std::any_of(sample.begin(), sample.end(), [&](std::int64_t p) { return check.passes(p); });
}

}  // namespace platform
