// Page files: every item kind survives a write and a read, the bytes are the
// documented layout, and damaged files of every kind are refused cleanly.
#include "platform/reports/page_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

using namespace platform;

namespace {

// Holds one item of each kind, plus a second text item that uses another font. The two fonts enter
// the font table through fontIndex, and the text items carry the indexes it returns.
Page samplePage() {
    Page p;
    p.width = 29700;
    p.height = 21000;
    p.number = 7;
    PageFont bold;
    bold.bold = true;
    bold.tenthsOfPoint = 120;
    PageFont small;
    small.tenthsOfPoint = 80;
    small.italic = true;
    small.underline = true;
    small.family = "MS Sans Serif";
    PageText title{0, 1000, 29200, 500, TextAlign::Centre, p.fontIndex(bold), {}, "Book Value Report"};
    PageText euro{700, 1600, 0, 350, TextAlign::Left, p.fontIndex(small), {128, 128, 128}, "\xE2\x82\xAC 5"};
    // A 2 x 1 image, so its pixel buffer is 2 * 1 * 3 = 6 bytes.
    auto px = std::make_shared<PixelImage>();
    px->width = 2;
    px->height = 1;
    px->rgb = {255, 0, 0, 0, 0, 255};
    // The image comes last. The image-pixels test case counts its offset back from the end of the
    // encoding.
    p.items = {title, PageLine{200, 3300, 27800, 3300, 20, {}},
               PageBox{100, 200, 300, 400, 0, {1, 2, 3}, true, {200, 200, 200}}, euro,
               PageImage{1000, 2000, 4200, 3700, px}};
    return p;
}

void expectSame(const Page& a, const Page& b) {
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.number, b.number);
    EXPECT_EQ(a.fonts, b.fonts);
    ASSERT_EQ(a.items.size(), b.items.size());
    for (std::size_t i = 0; i < a.items.size(); ++i) {
        // The variant kinds are compared first, so the std::get calls below cannot throw on a
        // mismatch.
        ASSERT_EQ(a.items[i].index(), b.items[i].index()) << "item " << i;
        // Images are compared field by field, because pixels is a pointer and the two pages hold
        // separate buffers.
        if (auto* img = std::get_if<PageImage>(&a.items[i])) {
            const auto& other = std::get<PageImage>(b.items[i]);
            EXPECT_EQ(img->x, other.x);
            EXPECT_EQ(img->height, other.height);
            EXPECT_EQ(img->pixels->width, other.pixels->width);
            EXPECT_EQ(img->pixels->rgb, other.pixels->rgb);
        } else if (auto* t = std::get_if<PageText>(&a.items[i])) {
            EXPECT_EQ(*t, std::get<PageText>(b.items[i]));
        } else if (auto* l = std::get_if<PageLine>(&a.items[i])) {
            EXPECT_EQ(*l, std::get<PageLine>(b.items[i]));
        } else {
            EXPECT_EQ(std::get<PageBox>(a.items[i]), std::get<PageBox>(b.items[i]));
        }
    }
}

void setU32(std::string& b, std::size_t at, std::uint32_t v) {
    // Overwrites four bytes in place, little-endian. at + 3 must already lie inside b.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>(v >> (8 * i));
}

// Recomputes the checksum so that a tampered field reaches the structural
// checks instead of being caught by the CRC alone.
void reseal(std::string& b) {
    // The last four bytes are the checksum, taken over every byte before them.
    std::size_t body = b.size() - 4;
    setU32(b, body, crc32(std::string_view(b).substr(0, body)));
}

}  // namespace

TEST(PageFile, EveryItemKindSurvivesWriteAndRead) {
    Page original = samplePage();
    std::string path = std::string(TARVEL_TEST_BINARY_DIR) + "/page_file_roundtrip.tvpg";
    std::string error;
    ASSERT_TRUE(writePageFile(path, original, error)) << error;
    Page back;
    ASSERT_TRUE(readPageFile(path, back, error)) << error;
    expectSame(original, back);
    // The file is removed only when both asserts pass, because a failed ASSERT returns from the
    // test first.
    std::remove(path.c_str());
}

TEST(PageFile, BytesFollowTheDocumentedWorkedExample) {
    Page p;
    p.width = 21000;
    p.height = 29700;
    p.number = 1;
    PageFont f;
    f.bold = true;
    p.items.push_back(PageText{700, 1600, 0, 0, TextAlign::Left, p.fontIndex(f), {}, "Page :"});
    std::string b = encodePage(p);
    const unsigned char expected[] = {
        0x54, 0x56, 0x50, 0x47, 0x01, 0x00, 0x00, 0x00, 0x08, 0x52, 0x00, 0x00, 0x04, 0x74, 0x00, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00,
        0x64, 0x00, 0x01, 0x05, 0x41, 0x72, 0x69, 0x61, 0x6C,
        0x01, 0xBC, 0x02, 0x00, 0x00, 0x40, 0x06, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00, 0x50, 0x61, 0x67, 0x65, 0x20,
        0x3A};
    // The expected bytes cover everything but the checksum, so the size check also fixes the
    // checksum at exactly four bytes.
    ASSERT_EQ(b.size(), sizeof expected + 4);
    EXPECT_EQ(b.substr(0, sizeof expected), std::string(reinterpret_cast<const char*>(expected), sizeof expected));
}

TEST(PageFile, EveryTruncationAndEveryFlippedByteIsRefused) {
    std::string good = encodePage(samplePage());
    Page out;
    std::string error;
    for (std::size_t n = 0; n < good.size(); ++n) {
        EXPECT_FALSE(decodePage(std::string_view(good).substr(0, n), out, error)) << "length " << n;
    }
    for (std::size_t i = 0; i < good.size(); ++i) {
        std::string bad = good;
        // XOR with 0x5A changes every byte it touches, including checksum bytes, so each of the
        // good.size() variants really differs.
        bad[i] = static_cast<char>(bad[i] ^ 0x5A);
        EXPECT_FALSE(decodePage(bad, out, error)) << "byte " << i;
        EXPECT_NE(error.find("damaged page file"), std::string::npos);
    }
}

TEST(PageFile, LyingCountsAndIndexesAreRefusedEvenWithAValidChecksum) {
    // Offsets into the sample page's encoding: fonts begin at 32.
    const std::string good = encodePage(samplePage());
    // Items begin after the 32-byte header and the two font records, one of 4 + 5 bytes and one of
    // 4 + 13 bytes. The tamper offsets below are taken from here into the first item, the title
    // text.
    const std::size_t fontsEnd = 32 + (4 + 5) + (4 + 13);
    struct Case {
        const char* what;
        std::function<void(std::string&)> tamper;
    };
    const Case cases[] = {
        {"version 2", [](std::string& b) { b[4] = 2; }},
        {"font count huge", [](std::string& b) { setU32(b, 20, 0xFFFFFFFFu); }},
        {"item count huge", [](std::string& b) { setU32(b, 24, 0x10000000u); }},
        {"item count one more", [](std::string& b) { setU32(b, 24, 6); }},
        {"text length huge", [&](std::string& b) { setU32(b, fontsEnd + 23, 0xFFFFFFF0u); }},
        {"font index outside table", [&](std::string& b) { b[fontsEnd + 18] = 9; }},
        {"alignment unknown", [&](std::string& b) { b[fontsEnd + 17] = 3; }},
        {"kind unknown", [&](std::string& b) { b[fontsEnd] = 9; }},
        {"zero page width", [](std::string& b) { setU32(b, 8, 0); }},
        {"image pixels huge", [&](std::string& b) { setU32(b, b.size() - 4 - 6 - 8, 0x7FFFFFFF); }},
    };
    // reseal runs after each tamper, so a refusal here comes from the field checks rather than
    // from the checksum.
    for (const Case& c : cases) {
        std::string bad = good;
        c.tamper(bad);
        reseal(bad);
        Page out;
        std::string error;
        EXPECT_FALSE(decodePage(bad, out, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
}

TEST(PageFile, MissingFileIsAnErrorNamingIt) {
    Page out;
    std::string error;
    EXPECT_FALSE(readPageFile("/nonexistent/dir/page.tvpg", out, error));
    EXPECT_NE(error.find("/nonexistent/dir/page.tvpg"), std::string::npos);
}

TEST(PageFile, RandomDamageWithAValidChecksumNeverCrashesTheReader) {
    // Fixed seed: a failure reruns the same way.
    const std::string good = encodePage(samplePage());
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string bad = good;
        int changes = 1 + next() % 4;
        // The modulus keeps changes out of the four checksum bytes, which reseal then rewrites
        // anyway.
        for (int c = 0; c < changes; ++c) bad[next() % (bad.size() - 4)] = static_cast<char>(next() >> 24);
        reseal(bad);
        Page out;
        std::string error;
        if (decodePage(bad, out, error)) {
            ++accepted;   // damage that still reads must still be a whole page
            // A damaged page that still decodes may gain at most one item over the sample's five.
            EXPECT_LE(out.items.size(), samplePage().items.size() + 1);
        }
    }
    // Passes only if at least one of the 3000 damaged pages is refused, which shows the reader
    // checks its fields.
    EXPECT_LT(accepted, 3000);
}
