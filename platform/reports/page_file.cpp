// Page files: encoding and checked decoding (layout in page_file.h).
#include "platform/reports/page_file.h"

#include "platform/system/whole_file.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <limits>

namespace platform {

namespace {

constexpr char Magic[4] = {'T', 'V', 'P', 'G'};
// The header is magic 4, version 2, reserved 2, width 4, height 4, number 4, font count 4, item
// count 4 and body length 4, which is 32 bytes.
constexpr std::size_t HeaderSize = 32;
// A little-endian CRC-32 over the header and body follows the body.
constexpr std::size_t ChecksumSize = 4;

enum : std::uint8_t { KindText = 1, KindLine = 2, KindBox = 3, KindImage = 4 };

// Builds the table for the common reflected CRC-32 polynomial 0xEDB88320 once, on first use. Each
// entry is its byte value shifted through 8 rounds.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Appends little-endian fields to the caller's string. It never fails and never checks sizes.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out) {}
    void u8(std::uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u16(std::uint16_t v) {
        u8(static_cast<std::uint8_t>(v));
        u8(static_cast<std::uint8_t>(v >> 8));
    }
    void u32(std::uint32_t v) {
        char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
        out_.append(b, 4);
    }
    void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
    void rgb(Rgb c) {
        u8(c.r);
        u8(c.g);
        u8(c.b);
    }
    void bytes(std::string_view s) { out_.append(s); }

private:
    std::string& out_;
};

// Reads forward through bytes; every read checks the bytes left first, and
// once a read fails every later one fails too.
class Reader {
public:
    explicit Reader(std::string_view bytes) : b_(bytes) {}
    bool ok() const { return ok_; }
    std::size_t left() const { return b_.size() - pos_; }
    // Marks the reader failed when fewer than n bytes remain. The failure is never cleared, so a
    // caller can make several reads and test ok() once.
    bool need(std::size_t n) {
        if (!ok_ || n > left()) ok_ = false;
        return ok_;
    }
    std::uint8_t u8() { return need(1) ? static_cast<std::uint8_t>(b_[pos_++]) : 0; }
    std::uint16_t u16() {
        if (!need(2)) return 0;
        std::uint16_t v = static_cast<std::uint8_t>(b_[pos_]) |
                          static_cast<std::uint16_t>(static_cast<std::uint8_t>(b_[pos_ + 1]) << 8);
        pos_ += 2;
        return v;
    }
    std::uint32_t u32() {
        if (!need(4)) return 0;
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<std::uint8_t>(b_[pos_ + i]);
        pos_ += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    Rgb rgb() {
        Rgb c;
        c.r = u8();
        c.g = u8();
        c.b = u8();
        return c;
    }
    // The result views the reader's buffer, so it is valid only while those bytes live. Callers
    // copy it into a std::string.
    std::string_view bytes(std::size_t n) {
        if (!need(n)) return {};
        std::string_view s = b_.substr(pos_, n);
        pos_ += n;
        return s;
    }

private:
    std::string_view b_;
    std::size_t pos_ = 0;
    bool ok_ = true;
};

// A text item is 27 bytes plus its UTF-8 text.
void encodeItem(Writer& w, const PageText& t) {
    w.u8(KindText);
    w.i32(t.x);
    w.i32(t.y);
    w.i32(t.width);
    w.i32(t.height);
    w.u8(static_cast<std::uint8_t>(t.align));
    w.u16(t.font);
    w.rgb(t.colour);
    w.u32(static_cast<std::uint32_t>(t.text.size()));
    w.bytes(t.text);
}

// A line item is a fixed 24 bytes, the smallest item kind.
void encodeItem(Writer& w, const PageLine& l) {
    w.u8(KindLine);
    w.i32(l.x1);
    w.i32(l.y1);
    w.i32(l.x2);
    w.i32(l.y2);
    w.i32(l.thickness);
    w.rgb(l.colour);
}

// A box item is a fixed 28 bytes.
void encodeItem(Writer& w, const PageBox& b) {
    w.u8(KindBox);
    w.i32(b.x);
    w.i32(b.y);
    w.i32(b.width);
    w.i32(b.height);
    w.i32(b.thickness);
    w.rgb(b.border);
    w.u8(b.filled ? 1 : 0);
    w.rgb(b.fill);
}

// An image item is 25 bytes followed by width * height * 3 pixel bytes.
void encodeItem(Writer& w, const PageImage& img) {
    // A null pixels pointer is written as a 0 by 0 image with no pixel bytes.
    static const PixelImage none;
    const PixelImage& px = img.pixels ? *img.pixels : none;
    // An image whose pixel count does not match its buffer is written empty
    // rather than as bytes the reader would refuse.
    bool consistent = static_cast<std::uint64_t>(px.width) * px.height * 3 == px.rgb.size();
    w.u8(KindImage);
    w.i32(img.x);
    w.i32(img.y);
    w.i32(img.width);
    w.i32(img.height);
    w.u32(consistent ? px.width : 0);
    w.u32(consistent ? px.height : 0);
    if (consistent && !px.rgb.empty()) {
        w.bytes(std::string_view(reinterpret_cast<const char*>(px.rgb.data()), px.rgb.size()));
    }
}

bool fail(std::string& error, std::string why) {
    error = "damaged page file: " + std::move(why);
    return false;
}

}  // namespace

// The register starts at all ones and is inverted at the end, so an empty input gives 0.
std::uint32_t crc32(std::string_view bytes) {
    const auto& t = crcTable();
    std::uint32_t c = 0xFFFFFFFFu;
    for (char ch : bytes) c = t[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

std::string encodePage(const Page& page) {
    std::string out;
    // Only a first guess at the size; the string still grows as needed.
    out.reserve(HeaderSize + 64 + page.items.size() * 48);
    Writer w(out);
    w.bytes(std::string_view(Magic, 4));
    w.u16(PageFileVersion);
    // Reserved field, always written as 0. decodePage reads it and ignores it.
    w.u16(0);
    w.i32(page.width);
    w.i32(page.height);
    w.u32(page.number);
    w.u32(static_cast<std::uint32_t>(page.fonts.size()));
    w.u32(static_cast<std::uint32_t>(page.items.size()));
    w.u32(0);  // body length, patched below
    for (const PageFont& f : page.fonts) {
        w.u16(f.tenthsOfPoint);
        // Style bits are 1 bold, 2 italic and 4 underline.
        w.u8(static_cast<std::uint8_t>((f.bold ? 1 : 0) | (f.italic ? 2 : 0) | (f.underline ? 4 : 0)));
        std::string_view family(f.family);
        // The family name's length is stored in one byte, so longer names are cut to 255 bytes.
        if (family.size() > 255) family = family.substr(0, 255);
        w.u8(static_cast<std::uint8_t>(family.size()));
        w.bytes(family);
    }
    for (const PageItem& item : page.items) {
        std::visit([&](const auto& it) { encodeItem(w, it); }, item);
    }
    // Body length counts everything after the 32-byte header, which is the font table plus the
    // items.
    std::uint32_t body = static_cast<std::uint32_t>(out.size() - HeaderSize);
    // Patches the body length field at offset 28, least significant byte first.
    for (int i = 0; i < 4; ++i) out[28 + i] = static_cast<char>(body >> (8 * i));
    // The checksum must be taken after the patch, because it covers the whole header, including
    // the body length.
    w.u32(crc32(out));
    return out;
}

bool decodePage(std::string_view bytes, Page& page, std::string& error) {
    // 36 bytes is the smallest possible file: a header and a checksum with an empty body.
    if (bytes.size() < HeaderSize + ChecksumSize) return fail(error, "shorter than its header");
    if (std::memcmp(bytes.data(), Magic, 4) != 0) return fail(error, "not a page file");
    // Reads the 28 header bytes after the magic. The Reader cannot fail here, since those bytes
    // are known to exist.
    Reader h(bytes.substr(4, HeaderSize - 4));
    std::uint16_t version = h.u16();
    h.u16();
    if (version != PageFileVersion) return fail(error, "unknown format version " + std::to_string(version));
    // Clears any fonts and items from an earlier use of page before filling it.
    page = Page{};
    page.width = h.i32();
    page.height = h.i32();
    page.number = h.u32();
    std::uint32_t fontCount = h.u32();
    std::uint32_t itemCount = h.u32();
    std::uint32_t bodyLength = h.u32();
    // The length must account for every byte between the header and the checksum. This also places
    // the checksum exactly at the end of the file.
    if (bodyLength != bytes.size() - HeaderSize - ChecksumSize) return fail(error, "wrong length");
    std::string_view checked = bytes.substr(0, HeaderSize + bodyLength);
    Reader sum(bytes.substr(HeaderSize + bodyLength));
    // The checksum is checked before the body is parsed, so a damaged body is refused as a
    // mismatch.
    if (sum.u32() != crc32(checked)) return fail(error, "checksum mismatch");
    if (page.width <= 0 || page.height <= 0) return fail(error, "page size not positive");

    Reader r(bytes.substr(HeaderSize, bodyLength));
    // Each font takes at least 4 bytes and each item at least 24, so counts
    // beyond that are refused before anything is reserved for them.
    if (fontCount > r.left() / 4 || fontCount > 0xFFFF) return fail(error, "font count too large");
    page.fonts.reserve(fontCount);
    for (std::uint32_t i = 0; i < fontCount; ++i) {
        PageFont f;
        f.tenthsOfPoint = r.u16();
        std::uint8_t style = r.u8();
        f.bold = style & 1;
        f.italic = style & 2;
        f.underline = style & 4;
        std::uint8_t len = r.u8();
        f.family = std::string(r.bytes(len));
        if (!r.ok()) return fail(error, "font table cut short");
        page.fonts.push_back(std::move(f));
    }
    // For example, 48 bytes left allow at most 2 items.
    if (itemCount > r.left() / 24) return fail(error, "item count too large");
    page.items.reserve(itemCount);
    for (std::uint32_t i = 0; i < itemCount; ++i) {
        std::uint8_t kind = r.u8();
        switch (kind) {
            case KindText: {
                PageText t;
                t.x = r.i32();
                t.y = r.i32();
                t.width = r.i32();
                t.height = r.i32();
                std::uint8_t align = r.u8();
                // Only the three TextAlign values 0, 1 and 2 are accepted.
                if (align > 2) return fail(error, "unknown text alignment");
                t.align = static_cast<TextAlign>(align);
                t.font = r.u16();
                t.colour = r.rgb();
                std::uint32_t len = r.u32();
                t.text = std::string(r.bytes(len));
                if (!r.ok()) return fail(error, "text item cut short");
                // Each text item's font must index a font already read from the table.
                if (t.font >= page.fonts.size()) return fail(error, "text names a font that is not there");
                page.items.emplace_back(std::move(t));
                break;
            }
            case KindLine: {
                PageLine l;
                l.x1 = r.i32();
                l.y1 = r.i32();
                l.x2 = r.i32();
                l.y2 = r.i32();
                l.thickness = r.i32();
                l.colour = r.rgb();
                if (!r.ok()) return fail(error, "line item cut short");
                page.items.emplace_back(l);
                break;
            }
            case KindBox: {
                PageBox b;
                b.x = r.i32();
                b.y = r.i32();
                b.width = r.i32();
                b.height = r.i32();
                b.thickness = r.i32();
                b.border = r.rgb();
                b.filled = r.u8() != 0;
                b.fill = r.rgb();
                if (!r.ok()) return fail(error, "box item cut short");
                page.items.emplace_back(b);
                break;
            }
            case KindImage: {
                PageImage img;
                img.x = r.i32();
                img.y = r.i32();
                img.width = r.i32();
                img.height = r.i32();
                auto px = std::make_shared<PixelImage>();
                px->width = r.u32();
                px->height = r.u32();
                if (!r.ok()) return fail(error, "image item cut short");
                // Pixel bytes are compared with what is left before any memory is taken for them.
                std::uint64_t n = static_cast<std::uint64_t>(px->width) * px->height * 3;
                if (n > r.left()) return fail(error, "image pixels cut short");
                std::string_view data = r.bytes(static_cast<std::size_t>(n));
                px->rgb.assign(data.begin(), data.end());
                img.pixels = std::move(px);
                page.items.emplace_back(std::move(img));
                break;
            }
            default:
                return fail(error, "unknown item kind " + std::to_string(kind));
        }
    }
    // Both counts and the body length must agree: leftover bytes are refused even when every item
    // read correctly.
    if (r.left() != 0) return fail(error, "bytes after the last item");
    return true;
}

// A file that cannot be fully written is removed, so no partial page file is left behind.
bool writePageFile(const std::string& path, const Page& page, std::string& error) {
    std::string bytes = encodePage(page);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        error = "cannot create page file " + path;
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose can fail while flushing buffered data, so its result counts as a write failure.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        error = "cannot write page file " + path;
        std::remove(path.c_str());
    }
    return ok;
}

// The file's errors name the path. Decode errors get the path appended, as loadImageFile does for
// images.
bool readPageFile(const std::string& path, Page& page, std::string& error) {
    std::string bytes;
    switch (readWholeFile(path, bytes)) {
        case WholeFileRead::CannotOpen:
            error = "cannot open page file " + path;
            return false;
        case WholeFileRead::CannotRead:
            error = "cannot read page file " + path;
            return false;
        case WholeFileRead::Read:
            break;
    }
    if (!decodePage(bytes, page, error)) {
        error += " (" + path + ")";
        return false;
    }
    return true;
}

}  // namespace platform
