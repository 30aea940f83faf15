// The backup's member checksum: the same bytes give the same value however
// they arrive (in pieces of any size, zeros read or known to be a hole,
// across the 64 KiB blocks), and the damage a bad write or read does (a
// flipped bit, a zeroed, lost, repeated or moved piece) changes it.
#include "data/backup_checksum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using data::BackupChecksum;

constexpr std::size_t Block = BackupChecksum::BlockSize;

// Bytes with runs of zeros across block boundaries, as a sparse file has.
std::string member()
{
    std::string bytes(3 * Block + 1000, '\0');
    std::uint32_t x = 12345;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        x = x * 1103515245 + 12345;
        bytes[i] = char(x >> 24);
    }
    std::fill(bytes.begin() + std::ptrdiff_t(Block - 100), bytes.begin() + std::ptrdiff_t(2 * Block + 7), '\0');
    return bytes;
}

// The bytes in pieces of `piece`; where `holes` is set, a run of zeros
// within a piece goes in as addZeros, as a hole does.
std::uint64_t checksumOf(const std::string& bytes, std::size_t piece, bool holes)
{
    BackupChecksum c;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t n = std::min(piece, bytes.size() - at);
        const bool zeros = bytes.find_first_not_of('\0', at) >= at + n;
        if (holes && zeros) c.addZeros(n);
        else c.add(bytes.data() + at, n);
    }
    return c.value();
}

TEST(BackupChecksum, TheSameBytesGiveTheSameValueHoweverTheyArrive)
{
    const std::string bytes = member();
    const std::uint64_t whole = checksumOf(bytes, bytes.size(), false);
    struct Case {
        std::size_t piece;
        bool holes;
    };
    const Case cases[] = {{3, false}, {7, false}, {31, false}, {32, false}, {33, false},   {512, true},
                          {4096, true}, {Block - 1, false}, {Block, true}, {Block + 5, true}, {1 << 20, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("pieces of " + std::to_string(c.piece) + (c.holes ? ", zeros as holes" : ""));
        EXPECT_EQ(checksumOf(bytes, c.piece, c.holes), whole);
    }
    // A member all hole: the zero blocks are never hashed, yet agree.
    BackupChecksum hole, read;
    hole.addZeros(5 * Block + 3);
    const std::string zeros(5 * Block + 3, '\0');
    read.add(zeros.data(), zeros.size());
    EXPECT_EQ(hole.value(), read.value());
}

TEST(BackupChecksum, TheDamageOfABadWriteOrReadChangesTheValue)
{
    const std::string bytes = member();
    const std::uint64_t good = checksumOf(bytes, 4096, true);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string flipped = bytes, zeroed = bytes, swapped = bytes, stale = bytes, lastBit = bytes;
    flipped[Block / 2] ^= 0x10;
    lastBit.back() ^= 1;
    std::fill(zeroed.begin() + 2 * Block + 512, zeroed.begin() + 2 * Block + 1024, '\0');
    // Two 4 KiB pieces of the last full block change places.
    std::swap_ranges(swapped.begin() + 2 * Block + 4096, swapped.begin() + 2 * Block + 8192,
                     swapped.begin() + 2 * Block + 16384);
    // A piece holds the bytes of the piece before it (a stale or repeated read).
    std::copy(stale.begin() + 2 * Block + 8192, stale.begin() + 2 * Block + 12288, stale.begin() + 2 * Block + 12288);
    const Case cases[] = {
        {"a bit flipped", flipped},
        {"the last bit flipped", lastBit},
        {"a block of 512 bytes zeroed", zeroed},
        {"two pieces swapped", swapped},
        {"a piece repeated", stale},
        {"the last piece lost", bytes.substr(0, bytes.size() - 1000)},
        {"a zero more at the end", bytes + std::string(1, '\0')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_NE(c.bytes, bytes);
        EXPECT_NE(checksumOf(c.bytes, 4096, true), good);
    }
    BackupChecksum empty, oneZero;
    oneZero.addZeros(1);
    EXPECT_NE(empty.value(), oneZero.value());
}

}  // namespace
