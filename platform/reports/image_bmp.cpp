// BMP decoding to 8-bit RGB (see image.h).
//
// Layout read here (little-endian):
//   file header  0 "BM", 2 file size, 6 reserved, 10 offset of the pixels
//   info header 14 header size: 12 (OS/2: 16-bit width/height, then planes,
//                  bit count) or 40/52/56/108/124 (Windows: 32-bit width,
//                  height (negative: rows top-down), planes, bit count,
//                  compression, image size, resolution, colours used,
//                  colours important, then for 52+ the bit-field masks)
//   palette      after the info header (and after 12 mask bytes when a
//                40-byte header has bit fields): 3-byte (OS/2) or 4-byte
//                BGR entries
//   pixels       at the offset; rows padded to 4 bytes, bottom-up unless the
//                height is negative
#include "platform/reports/image.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace platform {

namespace {

enum : std::uint32_t { BiRgb = 0, BiRle8 = 1, BiRle4 = 2, BiBitfields = 3, BiAlphaBitfields = 6 };

// Assembles size bytes starting at at as a little-endian number, reading the last byte first. For
// example, the bytes 36 00 00 00 give 54. The caller must have checked that all size bytes lie
// inside b.
std::uint32_t le(std::string_view b, std::size_t at, int size) {
    std::uint32_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b[at + i]);
    return v;
}

// Holds one colour channel of a bit-field pixel: its mask, the position of its lowest set bit, and
// the length of the run of set bits from there.
struct Mask {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;
    // A zero mask leaves bits at 0, so of() gives 0 for that channel. For 0x03E0 the loops find
    // shift 5 and bits 5.
    void set(std::uint32_t m) {
        mask = m;
        shift = 0;
        bits = 0;
        if (!m) return;
        while (!((m >> shift) & 1)) ++shift;
        while (shift + bits < 32 && ((m >> (shift + bits)) & 1)) ++bits;
    }
    // Scales the channel's value to 0..255 with rounding. For a 5-bit channel, max is 31: the
    // value 31 gives (7905 + 15) / 31 = 255 and the value 16 gives (4080 + 15) / 31 = 132.
    std::uint8_t of(std::uint32_t px) const {
        if (!bits) return 0;
        std::uint32_t v = (px & mask) >> shift;
        std::uint32_t max = bits >= 32 ? 0xFFFFFFFFu : ((1u << bits) - 1);
        return static_cast<std::uint8_t>((static_cast<std::uint64_t>(v) * 255 + max / 2) / max);
    }
};

bool fail(std::string& error, const char* why) {
    error = std::string("damaged BMP image: ") + why;
    return false;
}

// Row counts from the top of the output. There is no bounds check, so callers pass only x < width
// and row < height.
void put(PixelImage& img, std::uint32_t x, std::uint32_t row, std::array<std::uint8_t, 3> c) {
    std::size_t at = (static_cast<std::size_t>(row) * img.width + x) * 3;
    img.rgb[at] = c[0];
    img.rgb[at + 1] = c[1];
    img.rgb[at + 2] = c[2];
}

}  // namespace

bool decodeBmp(std::string_view b, PixelImage& image, std::string& error) {
    // 26 bytes cover every field that the 12-byte OS/2 header form reads. Windows headers are
    // checked against their own length further down.
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') return fail(error, "no BMP header");
    std::uint32_t pixelOffset = le(b, 10, 4);
    std::uint32_t headerSize = le(b, 14, 4);
    std::int64_t width, height;
    std::uint32_t bitCount, compression = BiRgb, coloursUsed = 0;
    std::size_t paletteEntry = 4;
    Mask red, green, blue;
    if (headerSize == 12) {
        width = le(b, 18, 2);
        // The OS/2 height is signed 16-bit, so a negative value still marks top-down rows.
        height = static_cast<std::int16_t>(le(b, 20, 2));
        bitCount = le(b, 24, 2);
        paletteEntry = 3;
    } else if (headerSize >= 40 && headerSize <= 124) {
        // Every Windows field read below, up to colours used at byte 46, lies within 14 + 40
        // bytes.
        if (b.size() < 14 + static_cast<std::size_t>(headerSize)) return fail(error, "cut short in its header");
        width = static_cast<std::int32_t>(le(b, 18, 4));
        height = static_cast<std::int32_t>(le(b, 22, 4));
        bitCount = le(b, 28, 2);
        compression = le(b, 30, 4);
        coloursUsed = le(b, 46, 4);
    } else {
        return fail(error, "unknown header size");
    }
    bool topDown = height < 0;
    if (topDown) height = -height;
    if (width <= 0 || height <= 0) return fail(error, "empty or negative size");
    // Both values are at most 2^31 here, so the 64-bit product cannot overflow.
    if (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) > MaxImagePixels) {
        return fail(error, "too large");
    }
    std::size_t paletteAt = 14 + headerSize;
    if (compression == BiBitfields || compression == BiAlphaBitfields) {
        if (bitCount != 16 && bitCount != 32) return fail(error, "bit fields need 16 or 32 bits a pixel");
        std::size_t masksAt = 14 + 40;  // masks follow the 40-byte part in every header form
        if (b.size() < masksAt + 12) return fail(error, "cut short in its colour masks");
        red.set(le(b, masksAt, 4));
        green.set(le(b, masksAt + 4, 4));
        blue.set(le(b, masksAt + 8, 4));
        // A 40-byte header has no room for the masks, so they take the place where the palette
        // would start, and the palette moves past them.
        if (headerSize == 40) paletteAt += (compression == BiAlphaBitfields) ? 16 : 12;
    } else if (bitCount == 16) {
        red.set(0x7C00);
        green.set(0x03E0);
        blue.set(0x001F);
    } else if (bitCount == 32) {
        red.set(0x00FF0000);
        green.set(0x0000FF00);
        blue.set(0x000000FF);
    }
    bool rle = compression == BiRle8 || compression == BiRle4;
    if (compression == BiRle8 && bitCount != 8) return fail(error, "RLE8 needs 8 bits a pixel");
    if (compression == BiRle4 && bitCount != 4) return fail(error, "RLE4 needs 4 bits a pixel");
    if (!rle && compression != BiRgb && compression != BiBitfields && compression != BiAlphaBitfields) {
        return fail(error, "unsupported compression");
    }
    // Run-length rows are decoded bottom-up only; the RLE loop below counts y from the bottom.
    if (rle && topDown) return fail(error, "run-length rows cannot be top-down");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) {
        return fail(error, "unsupported bits a pixel");
    }

    std::vector<std::array<std::uint8_t, 3>> palette;
    if (bitCount <= 8) {
        // Zero colours used means a full palette of 2^bitCount entries. At 4 bits that is 16
        // entries, taking 64 bytes with 4-byte entries.
        std::size_t count = coloursUsed ? coloursUsed : (std::size_t{1} << bitCount);
        if (count > 256) return fail(error, "palette too large");
        if (paletteAt + count * paletteEntry > b.size()) return fail(error, "cut short in its palette");
        for (std::size_t i = 0; i < count; ++i) {
            std::size_t at = paletteAt + i * paletteEntry;
            // Entries are stored blue, green, red, so they are reversed into RGB order.
            palette.push_back({static_cast<std::uint8_t>(b[at + 2]), static_cast<std::uint8_t>(b[at + 1]),
                               static_cast<std::uint8_t>(b[at])});
        }
    }
    auto colour = [&](std::uint32_t index) -> std::array<std::uint8_t, 3> {
        // An index past a short palette is black rather than a read past it.
        return index < palette.size() ? palette[index] : std::array<std::uint8_t, 3>{0, 0, 0};
    };

    // This keeps b.size() - pixelOffset from wrapping below zero in the size checks that follow.
    if (pixelOffset > b.size()) return fail(error, "pixel offset past the end");
    // Run-length data describes at most 255 pixels in 2 bytes: a picture
    // larger than its data could describe is refused before any memory for
    // it is taken (a few bytes claiming millions of pixels).
    if (rle && static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) >
                   static_cast<std::uint64_t>(b.size() - pixelOffset) * 128) {
        return fail(error, "larger than its run-length data can describe");
    }
    PixelImage img;
    img.width = static_cast<std::uint32_t>(width);
    img.height = static_cast<std::uint32_t>(height);
    // Each row's bits are rounded up to whole 32-bit words. Width 5 at 24 bits is 120 bits, giving
    // (120 + 31) / 32 = 4 words, which is 16 bytes.
    std::size_t rowBytes = ((static_cast<std::size_t>(width) * bitCount + 31) / 32) * 4;
    // Once every row is known to be present, the pixel loop below can index rows without further
    // checks.
    if (!rle && rowBytes * static_cast<std::size_t>(height) > b.size() - pixelOffset) {
        return fail(error, "cut short in its pixels");
    }
    // The buffer is zero-filled so any pixel that run-length data skips or never reaches stays
    // black.
    img.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, 0);

    if (rle) {
        // Rows from the bottom; escapes 0 0 end of line, 0 1 end of bitmap,
        // 0 2 dx dy delta, 0 n absolute run of n pixels (padded to 2 bytes).
        std::size_t p = pixelOffset;
        std::int64_t x = 0, y = 0;   // y counts rows from the bottom
        // Pixels past the right or top edge still advance x but are dropped. The output row flips
        // y, because y counts from the bottom.
        auto set = [&](std::uint32_t index) {
            if (x < width && y < height) put(img, static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(height - 1 - y), colour(index));
            ++x;
        };
        bool four = compression == BiRle4;
        while (y < height) {
            if (p + 2 > b.size()) return fail(error, "run-length data cut short");
            std::uint8_t count = static_cast<std::uint8_t>(b[p]);
            std::uint8_t value = static_cast<std::uint8_t>(b[p + 1]);
            p += 2;
            if (count > 0) {
                // In RLE4, a run alternates the high and low nibble of value. For example, count 5
                // with value 0x12 gives 1, 2, 1, 2, 1.
                for (int i = 0; i < count; ++i) set(four ? ((i & 1) ? (value & 0x0F) : (value >> 4)) : value);
            } else if (value == 0) {
                x = 0;
                ++y;
            } else if (value == 1) {
                // End of bitmap: rows not yet reached stay black.
                break;
            } else if (value == 2) {
                if (p + 2 > b.size()) return fail(error, "run-length delta cut short");
                x += static_cast<std::uint8_t>(b[p]);
                y += static_cast<std::uint8_t>(b[p + 1]);
                p += 2;
            } else {
                // In RLE4, two pixels share a byte. For example, value 5 needs 3 bytes, and the
                // step at 266 pads that to 4.
                std::size_t bytes = four ? (value + 1u) / 2 : value;
                if (p + bytes > b.size()) return fail(error, "run-length run cut short");
                for (int i = 0; i < value; ++i) {
                    std::uint8_t byte = static_cast<std::uint8_t>(b[p + (four ? i / 2 : i)]);
                    set(four ? ((i & 1) ? (byte & 0x0F) : (byte >> 4)) : byte);
                }
                // Absolute runs are padded to an even byte count, so the next escape starts on a
                // 2-byte boundary.
                p += (bytes + 1) & ~std::size_t{1};
            }
        }
        image = std::move(img);
        return true;
    }

    // Bottom-up files store the last picture row first, so stored row r is written to output row
    // height - 1 - r unless the rows are top-down.
    for (std::int64_t r = 0; r < height; ++r) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(b.data() + pixelOffset + rowBytes * r);
        std::uint32_t outRow = static_cast<std::uint32_t>(topDown ? r : height - 1 - r);
        for (std::int64_t x = 0; x < width; ++x) {
            std::array<std::uint8_t, 3> c;
            switch (bitCount) {
                // The leftmost pixel is the most significant bit of each byte.
                case 1: c = colour((row[x / 8] >> (7 - x % 8)) & 1); break;
                case 4: c = colour((x & 1) ? (row[x / 2] & 0x0F) : (row[x / 2] >> 4)); break;
                case 8: c = colour(row[x]); break;
                case 16: {
                    std::uint32_t px = row[2 * x] | (row[2 * x + 1] << 8);
                    c = {red.of(px), green.of(px), blue.of(px)};
                    break;
                }
                // 24-bit pixels are stored blue, green, red.
                case 24: c = {row[3 * x + 2], row[3 * x + 1], row[3 * x]}; break;
                // Only 32 bits can reach this case, because bitCount was limited to six values
                // above.
                default: {
                    std::uint32_t px = row[4 * x] | (row[4 * x + 1] << 8) | (row[4 * x + 2] << 16) |
                                       (static_cast<std::uint32_t>(row[4 * x + 3]) << 24);
                    c = {red.of(px), green.of(px), blue.of(px)};
                    break;
                }
            }
            put(img, static_cast<std::uint32_t>(x), outRow, c);
        }
    }
    image = std::move(img);
    return true;
}

}  // namespace platform
