// The backup's member checksum (see backup_checksum.h).
#include "data/backup_checksum.h"

#include <algorithm>
#include <cstring>

namespace data {

namespace {

// The five odd 64-bit multipliers that the rounds, the merge and the final mix below use; each
// appears in more than one step.
constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ULL;
constexpr std::uint64_t P2 = 0xC2B2AE3D27D4EB4FULL;
constexpr std::uint64_t P3 = 0x165667B19E3779F9ULL;
constexpr std::uint64_t P4 = 0x85EBCA77C2B2AE63ULL;
constexpr std::uint64_t P5 = 0x27D4EB2F165667C5ULL;

// The shift count must stay within 1..63, because a count of 0 would shift by 64, which C++ leaves
// undefined; every caller passes 1, 7, 11, 12, 18, 27 or 31.
std::uint64_t rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }

std::uint64_t word(const char* p)
{
    std::uint64_t w;
    // memcpy reads the 8 bytes at any alignment and in the host's byte order, so `p` may point
    // anywhere inside a buffer.
    std::memcpy(&w, p, sizeof w);
    return w;
}

std::uint64_t round(std::uint64_t lane, std::uint64_t w) { return rotl(lane + w * P2, 31) * P1; }

std::uint64_t mix(std::uint64_t h)
{
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

void startLanes(std::uint64_t (&lanes)[4])
{
    lanes[0] = P1 + P2;
    lanes[1] = P2;
    lanes[2] = 0;
    // Unsigned arithmetic wraps, so 0 - P1 is 2^64 - P1 and not a negative value.
    lanes[3] = 0 - P1;
}

void stripeInto(std::uint64_t (&lanes)[4], const char* p)
{
    lanes[0] = round(lanes[0], word(p));
    lanes[1] = round(lanes[1], word(p + 8));
    lanes[2] = round(lanes[2], word(p + 16));
    lanes[3] = round(lanes[3], word(p + 24));
}

// One block's hash: its lanes merged, then its tail (fewer than 32 bytes
// after the last whole stripe) and its length.
std::uint64_t blockHash(const std::uint64_t (&lanes)[4], const char* tail, std::size_t tailBytes, std::size_t length)
{
    std::uint64_t h;
    // A block shorter than 32 bytes never filled a stripe, so its lanes are left out and P5 seeds
    // it; a 20-byte block gives P5 + 20, then two 8-byte words, then 4 single bytes.
    if (length >= 32) {
        h = rotl(lanes[0], 1) + rotl(lanes[1], 7) + rotl(lanes[2], 12) + rotl(lanes[3], 18);
        for (std::uint64_t lane : lanes) h = (h ^ round(0, lane)) * P1 + P4;
    } else {
        h = P5;
    }
    h += length;
    for (; tailBytes >= 8; tail += 8, tailBytes -= 8) h = rotl(h ^ round(0, word(tail)), 27) * P1 + P4;
    for (; tailBytes > 0; ++tail, --tailBytes) h = rotl(h ^ (static_cast<unsigned char>(*tail) * P5), 11) * P1;
    return mix(h);
}

// The member's value with one more block's hash chained in.
std::uint64_t chained(std::uint64_t chain, std::uint64_t block) { return rotl(chain ^ block, 27) * P1 + P4; }

const char* zeroBlock()
{
    // Allocated once, zero-filled by the (), and kept for the life of the program; addZeros reads
    // partial runs of zeros from it.
    static const char* zeros = new char[BackupChecksum::BlockSize]();
    return zeros;
}

std::uint64_t zeroBlockHash()
{
    // A static local, so it is computed on the first call only, and C++ makes that first
    // initialisation thread-safe.
    static const std::uint64_t hash = [] {
        std::uint64_t lanes[4];
        startLanes(lanes);
        for (std::size_t at = 0; at < BackupChecksum::BlockSize; at += 32) stripeInto(lanes, zeroBlock() + at);
        return blockHash(lanes, nullptr, 0, BackupChecksum::BlockSize);
    }();
    return hash;
}

}  // namespace

void BackupChecksum::startBlock()
{
    startLanes(lanes_);
    // The chain is seeded only on the first block, so that every later block chains onto the value
    // built so far.
    if (!started_) chain_ = P5;
    started_ = true;
}

void BackupChecksum::stripe(const char* bytes) { stripeInto(lanes_, bytes); }

void BackupChecksum::endBlock()
{
    chain_ = chained(chain_, blockHash(lanes_, partial_.data(), partialBytes_, inBlock_));
    inBlock_ = 0;
    partialBytes_ = 0;
}

void BackupChecksum::add(const char* bytes, std::size_t n)
{
    while (n > 0) {
        if (inBlock_ == 0) startBlock();
        // A piece is split at each block boundary: with inBlock_ 65530 and n 10, 6 bytes end this
        // block and 4 start the next.
        std::size_t take = std::min(n, BlockSize - inBlock_);
        inBlock_ += take;
        length_ += take;
        n -= take;
        // A partial stripe left by the last piece is completed first, so stripes always start at
        // 32-byte offsets from the block's start, whatever the piece sizes.
        if (partialBytes_ > 0) {
            const std::size_t fill = std::min(take, Stripe - partialBytes_);
            std::memcpy(partial_.data() + partialBytes_, bytes, fill);
            partialBytes_ += fill;
            bytes += fill;
            take -= fill;
            if (partialBytes_ == Stripe) {
                stripe(partial_.data());
                partialBytes_ = 0;
            }
        }
        for (; take >= Stripe; bytes += Stripe, take -= Stripe) stripe(bytes);
        if (take > 0) {
            std::memcpy(partial_.data() + partialBytes_, bytes, take);
            partialBytes_ += take;
            bytes += take;
        }
        if (inBlock_ == BlockSize) endBlock();
    }
}

void BackupChecksum::addZeros(std::uint64_t n)
{
    while (n > 0) {
        // The shortcut applies only at a block boundary with a whole block left; with inBlock_ 100
        // and n 200000, add() takes 65436 bytes, two blocks are chained directly, and add() takes
        // the last 3492.
        if (inBlock_ == 0 && n >= BlockSize) {
            if (!started_) startBlock();
            chain_ = chained(chain_, zeroBlockHash());
            length_ += BlockSize;
            n -= BlockSize;
            continue;
        }
        const std::size_t take = std::size_t(std::min<std::uint64_t>(n, BlockSize - inBlock_));
        add(zeroBlock(), take);
        n -= take;
    }
}

std::uint64_t BackupChecksum::value()
{
    // A partial last block is closed into the chain here, so bytes added after this call would not
    // match the same bytes added before it; with nothing added, the value comes from P5 and length
    // 0.
    if (inBlock_ > 0) endBlock();
    if (!started_) chain_ = P5;
    return mix(chain_ ^ (length_ * P3));
}

}  // namespace data
