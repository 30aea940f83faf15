// Image decoding: the BMP forms a program's bitmaps come in, JPEG through
// libjpeg, and damaged or missing files refused without a crash.
#include "platform/reports/image.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

using namespace platform;

namespace {

using Pixel = std::array<std::uint8_t, 3>;

// Pixels are stored row by row at three bytes each, so the byte index is (y * width + x) * 3. For
// example, x 1 and y 1 in a 2-wide image gives (1 * 2 + 1) * 3 = 9. Callers keep x below width and
// y below height.
Pixel pixelAt(const PixelImage& img, std::uint32_t x, std::uint32_t y) {
    std::size_t at = (static_cast<std::size_t>(y) * img.width + x) * 3;
    return {img.rgb[at], img.rgb[at + 1], img.rgb[at + 2]};
}

// Appends the low size bytes of v, least significant byte first, which is the little-endian order
// the BMP headers use. A size of 2 keeps only the low 16 bits.
void putLe(std::string& b, std::uint32_t v, int size) {
    for (int i = 0; i < size; ++i) b.push_back(static_cast<char>(v >> (8 * i)));
}

// A BMP with a 40-byte header. pixels: the pixel bytes as stored (rows
// already padded); palette: BGRX entries.
std::string bmp(std::int32_t width, std::int32_t height, int bits, std::uint32_t compression,
                const std::string& palette, const std::string& pixels, const std::string& masks = {}) {
    // The file is the 14-byte file header, the 40-byte info header, then masks, palette and pixels
    // in that order. Only bits, compression, palette and masks vary between cases.
    std::string b = "BM";
    // The pixel data starts after both headers, the masks and the palette. For example, the 8-bit
    // case with its 16-byte palette and no masks gives 14 + 40 + 16 = 70.
    std::uint32_t offset = 14 + 40 + static_cast<std::uint32_t>(masks.size() + palette.size());
    putLe(b, offset + static_cast<std::uint32_t>(pixels.size()), 4);
    putLe(b, 0, 4);
    putLe(b, offset, 4);
    putLe(b, 40, 4);
    putLe(b, static_cast<std::uint32_t>(width), 4);
    // A negative height goes through the cast as its two's-complement bit pattern, which is how
    // the top-down case stores -2.
    putLe(b, static_cast<std::uint32_t>(height), 4);
    putLe(b, 1, 2);
    putLe(b, static_cast<std::uint32_t>(bits), 2);
    putLe(b, compression, 4);
    putLe(b, static_cast<std::uint32_t>(pixels.size()), 4);
    putLe(b, 2835, 4);
    putLe(b, 2835, 4);
    // The palette is counted in four-byte entries. For example, the 4000-byte bad palette declares
    // 4000 / 4 = 1000 colours.
    putLe(b, static_cast<std::uint32_t>(palette.size() / 4), 4);
    putLe(b, 0, 4);
    return b + masks + palette + pixels;
}

// Each int becomes one byte, so byte tables can be written as plain numbers.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int c : v) s.push_back(static_cast<char>(c));
    return s;
}

const Pixel Red{255, 0, 0}, Green{0, 255, 0}, Blue{0, 0, 255}, White{255, 255, 255}, Black{0, 0, 0};

// 2 x 2: top row red, green; bottom row blue, white.
struct BmpCase {
    // Printed with every failed expectation, and compared against "RLE8" to pick that case's
    // different last pixel.
    const char* name;
    std::string file;
};

// The same 2 x 2 picture is stored seven ways, each with its own row padding. A 24-bit row of 6
// bytes is padded to 8, and a 32-bit row needs none. An 8-bit row of 2 bytes, and a 4-bit row of
// one byte, are both padded to 4. The 16-bit case uses compression 3, so its 12 mask bytes sit
// between the headers and the pixels.
std::vector<BmpCase> twoByTwoCases() {
    // Four BGRX entries of four bytes each. The palette cases store indexes into this table.
    const std::string pal = bytes({0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0});  // red green blue white
    return {
        {"24-bit bottom-up",
         bmp(2, 2, 24, 0, "", bytes({255, 0, 0, 255, 255, 255, 0, 0, 0, 0, 255, 0, 255, 0, 0, 0}))},
        {"24-bit top-down",
         bmp(2, -2, 24, 0, "", bytes({0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0}))},
        {"32-bit", bmp(2, 2, 32, 0, "",
                       bytes({255, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0}))},
        {"8-bit palette", bmp(2, 2, 8, 0, pal, bytes({2, 3, 0, 0, 0, 1, 0, 0}))},
        {"4-bit palette", bmp(2, 2, 4, 0, pal, bytes({0x23, 0, 0, 0, 0x01, 0, 0, 0}))},
        {"16-bit 5-6-5 bit fields",
         bmp(2, 2, 16, 3, "", bytes({0x1F, 0x00, 0xFF, 0xFF, 0x00, 0xF8, 0xE0, 0x07}),
             bytes({0x00, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0}))},
        {"RLE8", bmp(2, 2, 8, 1, pal, bytes({2, 2, 0, 0, 1, 0, 1, 1, 0, 1}))},
    };
}

}  // namespace

TEST(ImageBmp, EveryStoredFormDecodesToTheSamePixels) {
    // The RLE8 case stores its bottom row as two blue pixels: check per case.
    for (const BmpCase& c : twoByTwoCases()) {
        PixelImage img;
        std::string error;
        ASSERT_TRUE(decodeImage(c.file, img, error)) << c.name << ": " << error;
        // Width and height are asserted, not just expected, so that pixelAt never reads past the
        // buffer when the size is wrong.
        ASSERT_EQ(img.width, 2u) << c.name;
        ASSERT_EQ(img.height, 2u) << c.name;
        EXPECT_EQ(pixelAt(img, 0, 0), Red) << c.name;
        EXPECT_EQ(pixelAt(img, 1, 0), Green) << c.name;
        EXPECT_EQ(pixelAt(img, 0, 1), Blue) << c.name;
        // Selected by name because only the RLE8 data differs in its last pixel.
        EXPECT_EQ(pixelAt(img, 1, 1), std::string(c.name) == "RLE8" ? Blue : White) << c.name;
    }
}

TEST(ImageBmp, OneBitRowsArePaddedToFourBytes) {
    // 9 x 1: bits 1 0 1 0 1 0 1 0 | 1 -> white black ... white.
    const std::string pal = bytes({0, 0, 0, 0, 255, 255, 255, 0});
    PixelImage img;
    std::string error;
    // Nine pixels at one bit each fill two bytes, so the two zero bytes after them are the padding
    // up to four. This calls decodeBmp directly, without going through format detection.
    ASSERT_TRUE(decodeBmp(bmp(9, 1, 1, 0, pal, bytes({0xAA, 0x80, 0, 0})), img, error)) << error;
    // Odd x is a 0 bit, which maps to the first, black palette entry.
    for (std::uint32_t x = 0; x < 9; ++x) EXPECT_EQ(pixelAt(img, x, 0), x % 2 ? Black : White) << x;
}

TEST(ImageBmp, DamagedFilesAreRefusedAtEveryLength) {
    for (const BmpCase& c : twoByTwoCases()) {
        // Every proper prefix, from the empty string up to one byte short, must be refused.
        for (std::size_t n = 0; n < c.file.size(); ++n) {
            std::string cut = c.file.substr(0, n);
            PixelImage img;
            std::string error;
            EXPECT_FALSE(decodeImage(cut, img, error)) << c.name << " cut at " << n;
        }
    }
    struct Bad {
        const char* name;
        std::string file;
    };
    // Each case has complete headers but an impossible or unsupported value. The huge-size and
    // run-length cases declare far more pixels than the data could hold.
    const Bad bad[] = {
        {"huge size", bmp(100000, 100000, 24, 0, "", "")},
        {"zero width", bmp(0, 2, 24, 0, "", bytes({0, 0, 0, 0}))},
        {"bad bit count", bmp(1, 1, 7, 0, "", bytes({0, 0, 0, 0}))},
        {"unknown compression", bmp(1, 1, 24, 9, "", bytes({0, 0, 0, 0}))},
        {"palette of 1000", bmp(1, 1, 8, 0, std::string(4000, '\0'), bytes({0, 0, 0, 0}))},
        {"run-length data far smaller than its picture",
         bmp(8000, 8000, 8, 1, bytes({0, 0, 0, 0}), bytes({0, 0, 0, 1}))},
    };
    for (const Bad& b : bad) {
        PixelImage img;
        std::string error;
        EXPECT_FALSE(decodeImage(b.file, img, error)) << b.name;
        // The error has to come from the BMP path, so the headers must have been recognised before
        // the refusal.
        EXPECT_NE(error.find("BMP"), std::string::npos) << b.name;
    }
}

namespace {

// Builds a solid-colour RGB JPEG in memory with libjpeg. The image size and input colour space are
// set before jpeg_set_defaults, because the defaults depend on in_color_space.
std::string encodeJpeg(int width, int height, Pixel colour) {
    jpeg_compress_struct c;
    jpeg_error_mgr em;
    c.err = jpeg_std_error(&em);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer and sets out and size once compression finishes.
    // The buffer is released with free after its bytes are copied into the string.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(width);
    c.image_height = static_cast<JDIMENSION>(height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // Every scanline is identical, so one row buffer is filled once and written height times.
    std::vector<unsigned char> row(static_cast<std::size_t>(width) * 3);
    for (int x = 0; x < width; ++x) std::copy(colour.begin(), colour.end(), row.begin() + 3 * x);
    // next_scanline advances with each jpeg_write_scanlines call, so the loop stops after exactly
    // image_height rows.
    while (c.next_scanline < c.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::string s(reinterpret_cast<char*>(out), size);
    std::free(out);
    return s;
}

}  // namespace

TEST(ImageJpeg, DecodesToRgbOfTheStoredSize) {
    std::string file = encodeJpeg(33, 17, {200, 40, 90});
    PixelImage img;
    std::string error;
    ASSERT_TRUE(decodeImage(file, img, error)) << error;
    EXPECT_EQ(img.width, 33u);
    EXPECT_EQ(img.height, 17u);
    // Quality 95 is still lossy, so the centre pixel is allowed a difference of up to 6 in each
    // channel.
    Pixel p = pixelAt(img, 16, 8);
    EXPECT_NEAR(p[0], 200, 6);
    EXPECT_NEAR(p[1], 40, 6);
    EXPECT_NEAR(p[2], 90, 6);
}

TEST(ImageJpeg, DamagedDataIsAnErrorNotACrash) {
    std::string good = encodeJpeg(16, 16, {10, 20, 30});
    // Cuts at 2 and at 20 bytes fall inside the headers and must fail. A cut at a third of the
    // file may still decode.
    for (std::size_t n : {2ul, 20ul, good.size() / 3}) {
        PixelImage img;
        std::string error;
        // A JPEG cut in its scan data may still decode (libjpeg fills the
        // rest); cut in its headers it must fail. Either way: no crash.
        bool ok = decodeImage(good.substr(0, n), img, error);
        if (n <= 20) {
            EXPECT_FALSE(ok) << n;
        }
        if (!ok) {
            EXPECT_NE(error.find("JPEG"), std::string::npos);
        }
    }
    // The first two bytes of the real JPEG are kept, so format detection still chooses JPEG and
    // the filler bytes reach libjpeg.
    std::string garbage = good.substr(0, 2) + std::string(500, '\x55');
    PixelImage img;
    std::string error;
    EXPECT_FALSE(decodeImage(garbage, img, error));
}

TEST(Image, MissingFileAndUnknownFormatAreNamedErrors) {
    PixelImage img;
    std::string error;
    EXPECT_FALSE(loadImageFile("/nonexistent/TRV.BMP", img, error));
    EXPECT_NE(error.find("/nonexistent/TRV.BMP"), std::string::npos);
    EXPECT_FALSE(decodeImage("GIF89a", img, error));
    // A signature that is neither BMP nor JPEG gets this exact message.
    EXPECT_EQ(error, "not a BMP or JPEG image");
}

TEST(Image, RandomDamageNeverCrashesTheDecoders) {
    // Fixed seed: a failure reruns the same way.
    std::vector<std::string> files;
    for (const BmpCase& c : twoByTwoCases()) files.push_back(c.file);
    files.push_back(encodeJpeg(24, 24, {90, 90, 200}));
    std::uint32_t seed = 987;
    // A linear congruential step that wraps modulo 2^32, so every run damages the same bytes.
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (const std::string& good : files) {
        for (int round = 0; round < 400; ++round) {
            std::string bad = good;
            int changes = 1 + next() % 3;
            // Indexes start at 2 so the leading two bytes (BM for the BMP cases) survive and the
            // damage reaches a decoder. next() >> 24 takes the top byte of the step, giving a
            // value from 0 to 255.
            for (int c = 0; c < changes; ++c) bad[2 + next() % (bad.size() - 2)] = static_cast<char>(next() >> 24);
            PixelImage img;
            std::string error;
            if (decodeImage(bad, img, error)) {
                // A decode that succeeds must still hand back a buffer that exactly matches its
                // reported size.
                EXPECT_EQ(img.rgb.size(), static_cast<std::size_t>(img.width) * img.height * 3);
            } else {
                EXPECT_FALSE(error.empty());
            }
        }
    }
}
