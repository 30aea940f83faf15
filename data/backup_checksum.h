// The checksum a backup takes of each member's bytes as it copies them into
// the archive, and takes again of the bytes it reads back; the two must
// agree. It guards against a bad write or read (a flipped bit, a block
// lost, moved, zeroed or left stale), not against someone changing the
// archive on purpose, so it is a fast 64-bit hash and not a cryptographic
// one: its cost beside the copy itself stays small, and the chance that a
// damaged member gives the same value is about 2^-64.
//
// The bytes are taken in blocks of 64 KiB from the member's start:
//   1. each block is hashed on its own: four 64-bit lanes, each taking every
//      fourth 8-byte word with a multiply-rotate round, then merged with the
//      tail bytes and the block's length and mixed (the xxHash64 scheme);
//   2. the block hashes are chained in order into the member's value, which
//      is mixed with the member's length at the end;
//   3. zeros known without reading (a hole of a sparse file, or of the
//      archive) give the same value as the same zeros read: a whole block
//      of them chains the all-zero block's hash, worked out once, so a hole
//      costs nothing per byte.
// So the same bytes give the same value however they arrive: in pieces of
// any size, read or known to be a hole.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace data {

class BackupChecksum {
public:
    static constexpr std::size_t BlockSize = 64 << 10;

    void add(const char* bytes, std::size_t n);
    void addZeros(std::uint64_t n);
    // The value of everything added; the checksum is spent after it.
    std::uint64_t value();

private:
    static constexpr std::size_t Stripe = 32;   // one 8-byte word per lane
    void startBlock();
    void stripe(const char* bytes);
    void endBlock();
    std::uint64_t lanes_[4] = {};
    std::array<char, Stripe> partial_{};   // a stripe not yet whole
    std::size_t partialBytes_ = 0;
    std::size_t inBlock_ = 0;     // bytes of the current block so far
    std::uint64_t chain_ = 0;     // the member's value over its whole blocks
    std::uint64_t length_ = 0;    // the member's bytes so far
    bool started_ = false;
};

}  // namespace data
