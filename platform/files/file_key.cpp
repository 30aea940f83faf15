// Derivation, salts and wiping of file keys (see file_key.h).
#include "platform/files/file_key.h"

#include "platform/files/vfs_file.h"

#include <sodium.h>

#include <array>
#include <cstring>
#include <map>
#include <mutex>

namespace platform {

namespace {

using LookupId = std::array<unsigned char, 32>;

// A derived key in locked memory that core dumps leave out; wiped when freed.
struct LockedKey {
    // Null when sodium_malloc fails; deriveFileKey checks this before deriving into it.
    unsigned char* bytes = nullptr;
    LockedKey() : bytes(static_cast<unsigned char*>(sodium_malloc(FileKeyBytes))) {}
    LockedKey(const LockedKey&) = delete;
    LockedKey& operator=(const LockedKey&) = delete;
    ~LockedKey() { sodium_free(bytes); }
};

// The mutex guards the map. The hash key is random for each process, so lookup ids are computed
// from salt and password but hold neither.
struct KeyCache {
    std::mutex lock;
    unsigned char hashKey[crypto_generichash_KEYBYTES];
    std::map<LookupId, LockedKey> keys;
    KeyCache() { randombytes_buf(hashKey, sizeof hashKey); }
};

KeyCache* keyCache()
{
    // Static initialisation runs once, even across threads; null when libsodium cannot start, and
    // then every derivation fails.
    static KeyCache* cache = sodium_init() < 0 ? nullptr : new KeyCache;  // lives as long as the process
    return cache;
}

}  // namespace

std::string newFileSalt()
{
    std::string salt(FileSaltBytes, '\0');
    if (sodium_init() < 0) return {};
    randombytes_buf(salt.data(), salt.size());
    return salt;
}

std::string fileSaltOf(const std::string& path)
{
    // Through the store: a descriptor of our own, closed, would drop the
    // locks this process's connections hold on the file (vfs_file.h).
    VfsFile file;
    std::string salt(FileSaltBytes, '\0');
    // A file shorter than the salt fails the read and yields an empty salt.
    if (!file.open(path) || !file.read(salt.data(), int(salt.size()), 0)) return {};
    return salt;
}

bool deriveFileKey(std::string_view ownerPassword, std::string_view salt, std::string& keyAndSalt)
{
    // Emptied first, so every failing return below leaves the string empty.
    wipeSecret(keyAndSalt);
    KeyCache* cache = keyCache();
    if (!cache || salt.size() != FileSaltBytes) return false;
    LookupId id;
    crypto_generichash_state h;
    // The lookup id is a keyed 32-byte hash of the salt followed by the password.
    crypto_generichash_init(&h, cache->hashKey, sizeof cache->hashKey, id.size());
    crypto_generichash_update(&h, reinterpret_cast<const unsigned char*>(salt.data()), salt.size());
    crypto_generichash_update(&h, reinterpret_cast<const unsigned char*>(ownerPassword.data()), ownerPassword.size());
    crypto_generichash_final(&h, id.data(), id.size());

    // Held through the slow Argon2id run: a second caller with the same id waits, then finds the
    // key cached.
    std::lock_guard<std::mutex> g(cache->lock);
    auto it = cache->keys.find(id);
    if (it == cache->keys.end()) {
        // Derived outside the map, so a failed derivation leaves no entry.
        LockedKey key;
        if (!key.bytes ||
            crypto_pwhash(key.bytes, FileKeyBytes, ownerPassword.data(), ownerPassword.size(),
                          reinterpret_cast<const unsigned char*>(salt.data()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
            return false;
        it = cache->keys.try_emplace(id).first;
        // The swap hands the derived bytes to the map entry; the unused buffer try_emplace
        // allocated is freed by the local's destructor.
        std::swap(it->second.bytes, key.bytes);
    }
    keyAndSalt.reserve(FileKeyBytes + FileSaltBytes);
    // 32 key bytes, then the 16 salt bytes: 48 in all.
    keyAndSalt.assign(reinterpret_cast<const char*>(it->second.bytes), FileKeyBytes);
    keyAndSalt.append(salt);
    return true;
}

void wipeSecret(std::string& secret)
{
    // clear alone would leave the bytes in the buffer; they are zeroed first.
    if (!secret.empty()) sodium_memzero(secret.data(), secret.size());
    secret.clear();
}

}  // namespace platform
