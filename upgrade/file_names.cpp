// Names and stored layouts (see file_names.h).
#include "upgrade/file_names.h"

#include "upgrade/messages.h"

#include <cstdint>

namespace upgrade {

// Splits by position alone, without touching the file system, so any text gives an answer, a bare
// "README" giving only a name.
SplitName nSplit(std::string_view fullName)
{
    trace("/debugqv7f", "nSplit");
    SplitName out;
    std::size_t from = 0;
    // The drive is taken only when the second character is ":"; "C:ASS.DAT" gives drive "C:", no
    // directory, name "ASS" and extension ".DAT".
    if (fullName.size() >= 2 && fullName[1] == ':') {
        out.drive = std::string(fullName.substr(0, 2));
        from = 2;
    }
    const auto last = fullName.find_last_of("\\/");
    // "last >= from" keeps the directory from reaching back into the drive; a name with no
    // separator leaves the directory empty.
    if (last != std::string_view::npos && last >= from) {
        out.directory = std::string(fullName.substr(from, last + 1 - from));
        from = last + 1;
    }
    const std::string_view rest = fullName.substr(from);
    // With no "." rfind gives npos, so substr keeps the whole rest as the name and the extension
    // stays empty.
    const auto dot = rest.rfind('.');
    out.name = std::string(rest.substr(0, dot));
    if (dot != std::string_view::npos) out.extension = std::string(rest.substr(dot));
    return out;
}

std::string ConvertGroup(std::string_view in)
{
    trace("/debugqv7f", "ConvertGroup");
    std::size_t at = 0;
    std::string out;
    // take copies n bytes unchanged; the test is written as n > size - at so it cannot overflow,
    // at never passing size.
    const auto take = [&](std::size_t n) {
        if (n > in.size() - at) return false;
        out.append(in.substr(at, n));
        at += n;
        return true;
    };
    // A 2-byte number written as 4; answers its value (-1 when cut short).
    const auto widen = [&]() -> long {
        if (2 > in.size() - at) return -1;
        const long v = std::uint8_t(in[at]) | (std::uint8_t(in[at + 1]) << 8);
        take(2);
        out.append(2, '\0');
        return v;
    };
    // text copies up to and including the next zero byte, and fails when there is none.
    const auto text = [&] {
        const auto end = in.find('\0', at);
        return end != std::string_view::npos && take(end + 1 - at);
    };
    // Header: 2 bytes as they are, then three 2-byte numbers widened, the second being the entry
    // count; the third one's 4 bytes, at output offsets 10 to 13, receive the total length at the
    // end.
    if (!take(2) || widen() < 0) return {};
    const long count = widen();
    if (count < 0 || widen() < 0) return {};
    struct Group {
        long entry, members;
        std::size_t start;   // its type byte
    };
    std::vector<Group> groups;
    for (long c = 0; c < count; ++c) {
        if (2 > in.size() - at) return {};
        const std::uint8_t type = std::uint8_t(in[at]), attr = std::uint8_t(in[at + 1]);
        const std::size_t start = out.size();
        take(2);
        // Types 0x0A and 0x0B carry two more bytes; types 0x12 to 0x14 carry one, two or three,
        // chosen by the first of them (below 0x20, below 0x40, otherwise).
        if (type == 0x0A || type == 0x0B) {
            if (!take(2)) return {};
        } else if (type >= 0x12 && type <= 0x14) {
            if (at >= in.size()) return {};
            const std::uint8_t b = std::uint8_t(in[at]);
            if (!take(b < 0x20 ? 1 : b < 0x40 ? 2 : 3)) return {};
        } else if (type == 0x16) {
            if (widen() < 0) return {};
            const long members = widen();
            if (members < 0 || members > count - c - 1) return {};
            groups.push_back({c, members, start});
            if (widen() < 0) return {};
        }
        // Attribute bit 0x04 adds one zero-ended text before the name; bit 0x10 adds a run whose
        // first byte gives how many bytes follow it.
        if ((attr & 0x04) && !text()) return {};
        if (!text()) return {};
        if (attr & 0x10) {
            if (at >= in.size()) return {};
            if (!take(1u + std::uint8_t(in[at]))) return {};
        }
        // A group closes once its last member is copied; nested groups ending on the same entry
        // close innermost first. A group at entry 3 with 2 members closes after entry 5.
        while (!groups.empty() && groups.back().entry + groups.back().members == c) {
            // The group's length: from its type byte to the end of its last member.
            const std::size_t length = out.size() - groups.back().start;
            for (int i = 0; i < 4; ++i) out[groups.back().start + 10 + std::size_t(i)] = char((length >> (8 * i)) & 0xFF);
            groups.pop_back();
        }
    }
    for (int i = 0; i < 4; ++i) out[10 + std::size_t(i)] = char((out.size() >> (8 * i)) & 0xFF);
    return out;
}

// Both queues are built by the same loadFieldRows; only their trace texts differ.
std::vector<FieldRow> LoadDstQueue(const platform::FileDeclaration& file)
{
    trace("/debugqv7f", "LoadDstQueue ");
    return loadFieldRows(file);
}

std::vector<FieldRow> LoadSrcQueue(const platform::FileDeclaration& file)
{
    trace("/debugqv7f", "LoadSrcQueue ");
    return loadFieldRows(file);
}

}  // namespace upgrade
