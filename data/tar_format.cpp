// The tar format as the backup writes and reads it (see tar_format.h).
#include "data/tar_format.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace data {

namespace {

using Block = std::array<char, TarBlock>;

// Sizes above this (8 GiB - 1, 8589934591) do not fit the 11 octal digits of the size field, so
// tarHeaders gives them a pax "size" record and writes the field in base 256.
constexpr std::uint64_t LargestOctalSize = 077777777777ULL;   // 11 octal digits

// Writes `value` as width - 1 zero-padded octal digits and a closing NUL. For example, width 8 and
// mode 0644 give "0000644\0".
void octal(char* field, std::size_t width, std::uint64_t value)
{
    // width - 1 digits and a NUL
    std::memset(field, '0', width - 1);
    field[width - 1] = '\0';
    // Digits go from the last digit position leftward and stop once the value is used up, so the
    // leading '0's of the memset remain.
    for (std::size_t i = width - 1; i-- > 0 && value;) {
        field[i] = char('0' + (value & 7));
        value >>= 3;
    }
}

// A size too large for 11 octal digits: base 256, big-endian, marked by
// the top bit of the first byte (understood by GNU tar and the pax readers).
void base256(char* field, std::size_t width, std::uint64_t value)
{
    // Only bytes 1 to width - 1 take the value, big-endian, and byte 0 is set to 0x80 last. With
    // width 12, the 9 GiB example in tar_format.h fills the low bytes with 02 40 00 00 00.
    std::memset(field, 0, width);
    for (std::size_t i = width; i-- > 1 && value;) {
        field[i] = char(value & 0xff);
        value >>= 8;
    }
    field[0] = char(0x80);
}

// Reads a base-256 field (first byte 0x80) or blank-led octal. It only ever clears `ok` and never
// sets it, so the caller starts it true and may share it over several calls, as next() does.
std::uint64_t number(const char* field, std::size_t width, bool& ok)
{
    std::uint64_t value = 0;
    if (static_cast<unsigned char>(field[0]) == 0x80) {
        for (std::size_t i = 1; i < width; ++i) {
            // A value with any of its top 8 bits set would lose them in the next 8-bit shift.
            if (value >> 56) ok = false;
            value = value << 8 | static_cast<unsigned char>(field[i]);
        }
        return value;
    }
    std::size_t i = 0;
    while (i < width && field[i] == ' ') ++i;
    bool digits = false;
    for (; i < width && field[i] >= '0' && field[i] <= '7'; ++i, digits = true) {
        // A value with bits at or above bit 60 is refused before the next 3-bit shift.
        if (value >> 60) ok = false;
        value = value << 3 | std::uint64_t(field[i] - '0');
    }
    // At least one digit is required, ended by the field's end, a NUL or a blank. The checksum
    // layout "012345\0 " passes this check.
    if (!digits || (i < width && field[i] != '\0' && field[i] != ' ')) ok = false;
    return value;
}

// The eight checksum bytes (148 to 155) always count as blanks. The sum is therefore the same
// whether the field is still zero (when writing) or holds the stored sum (when reading).
unsigned checksum(const Block& h)
{
    unsigned sum = 0;
    for (std::size_t i = 0; i < TarBlock; ++i) sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
    return sum;
}

// The name split over the prefix and name fields; false when it does not fit.
bool splitName(const std::string& whole, std::string& prefix, std::string& name)
{
    // A name of 100 bytes or fewer goes whole into the name field with no prefix.
    prefix.clear();
    name = whole;
    if (whole.size() <= 100) return true;
    // The cut is a '/' with at most 155 bytes before it and 100 after it.
    const std::size_t last = whole.size() - (whole.back() == '/' ? 2 : 1);
    // Slashes are tried from right to left, skipping a directory's closing '/', so the name part
    // is never empty. A cut at 0 would leave an empty prefix, so it is excluded. The first cut
    // with a prefix of at most 155 bytes is taken, which gives the longest prefix that fits.
    for (std::size_t cut = whole.rfind('/', last); cut != std::string::npos && cut > 0;
         cut = whole.rfind('/', cut - 1)) {
        // Moving further left only lengthens the name part, so once it exceeds 100 bytes no cut
        // can fit.
        if (whole.size() - cut - 1 > 100) break;
        if (cut <= 155) {
            prefix = whole.substr(0, cut);
            name = whole.substr(cut + 1);
            return true;
        }
    }
    return false;
}

// Builds a header with uid and gid 0 and a negative time clamped to 0. The name and prefix are
// copied without a NUL when they fill their fields exactly.
Block ustar(const std::string& name, const std::string& prefix, char type, std::uint64_t size, std::int64_t modified,
            unsigned mode)
{
    Block h{};
    std::memcpy(h.data(), name.data(), std::min<std::size_t>(name.size(), 100));
    octal(h.data() + 100, 8, mode);
    octal(h.data() + 108, 8, 0);
    octal(h.data() + 116, 8, 0);
    if (size > LargestOctalSize) base256(h.data() + 124, 12, size);
    else octal(h.data() + 124, 12, size);
    octal(h.data() + 136, 12, std::uint64_t(std::max<std::int64_t>(modified, 0)));
    h[156] = type;
    std::memcpy(h.data() + 257, "ustar", 6);
    std::memcpy(h.data() + 263, "00", 2);
    std::memcpy(h.data() + 345, prefix.data(), std::min<std::size_t>(prefix.size(), 155));
    // The checksum is computed before its field is written; checksum() counts that field as blanks
    // either way. It is stored as six digits, a NUL, and the blank at byte 155.
    octal(h.data() + 148, 7, checksum(h));
    h[155] = ' ';
    return h;
}

// One pax record, "<length> <key>=<value>\n", its length counting itself.
std::string paxRecord(const std::string& key, const std::string& value)
{
    // `rest` is everything but the length digits. For "size" and "9663676416", rest is 17; length
    // 18 gives "18" plus 17 = 19, which is not 18, while 19 gives 2 + 17 = 19, a match.
    const std::size_t rest = 1 + key.size() + 1 + value.size() + 1;
    std::size_t length = rest + 1;
    while (std::to_string(length).size() + rest != length) ++length;
    return std::to_string(length) + " " + key + "=" + value + "\n";
}

}  // namespace

std::string tarHeaders(const TarMember& m)
{
    std::string prefix, name;
    const bool nameFits = splitName(m.name, prefix, name);
    // A directory's size is always written as 0, whatever m.size holds.
    const std::uint64_t size = m.directory ? 0 : m.size;
    std::string out;
    if (!nameFits || size > LargestOctalSize) {
        std::string records;
        if (!nameFits) records += paxRecord("path", m.name);
        if (size > LargestOctalSize) records += paxRecord("size", std::to_string(size));
        // The pax header's own name, as readers that do not know 'x' show it.
        const std::string base = m.name.substr(0, m.name.size() - (m.directory ? 1 : 0));
        const std::string tail = base.substr(base.rfind('/') == std::string::npos ? 0 : base.rfind('/') + 1);
        const Block x = ustar("PaxHeaders/" + tail.substr(0, 88), "", 'x', records.size(), m.modified, 0644);
        out.append(x.data(), TarBlock);
        out += records;
        out.append(std::size_t(tarPadded(records.size()) - records.size()), '\0');
        if (!nameFits) {
            // The plain header keeps what it can; a pax reader takes "path".
            prefix.clear();
            name = m.name.substr(0, 100);
        }
    }
    const Block h = ustar(name, prefix, m.directory ? '5' : '0', size, m.modified, m.directory ? 0770 : 0660);
    out.append(h.data(), TarBlock);
    return out;
}

bool TarReader::read(char* bytes, std::size_t n) { return readExactly(fd_, bytes, n); }

namespace {

// Moves all n bytes through `step` (read or write), again after a signal.
template <typename Bytes, typename Step>
bool wholly(Bytes* bytes, std::size_t n, Step step)
{
    // A call interrupted by a signal is retried. A call that moves 0 bytes (end of file) fails,
    // and a short transfer continues from where it stopped.
    while (n > 0) {
        const ssize_t done = step(bytes, n);
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes += done;
        n -= std::size_t(done);
    }
    return true;
}

}  // namespace

bool readExactly(int fd, char* bytes, std::size_t n)
{
    return wholly(bytes, n, [fd](char* at, std::size_t k) { return ::read(fd, at, k); });
}

bool writeAll(int fd, const char* bytes, std::size_t n)
{
    return wholly(bytes, n, [fd](const char* at, std::size_t k) { return ::write(fd, at, k); });
}

bool readExactlyAt(int fd, char* bytes, std::size_t n, std::uint64_t offset)
{
    // Each pread is placed at `offset` plus the bytes already read, so a retried or partial call
    // resumes at the right place without moving the file position.
    return wholly(bytes, n, [fd, start = bytes, offset](char* at, std::size_t k) {
        return ::pread(fd, at, k, off_t(offset + std::uint64_t(at - start)));
    });
}

bool writeAllAt(int fd, const char* bytes, std::size_t n, std::uint64_t offset)
{
    return wholly(bytes, n, [fd, start = bytes, offset](const char* at, std::size_t k) {
        return ::pwrite(fd, at, k, off_t(offset + std::uint64_t(at - start)));
    });
}

TarReader::Result TarReader::damaged(const std::string& why)
{
    problem_ = why;
    return Result::Damaged;
}

// Loops over 'x', 'g' and 'L' headers, keeping their path, size or long name in locals until a
// member header takes them. These values apply only to that one member.
TarReader::Result TarReader::next(TarMember& member)
{
    std::string longName, paxPath, paxSize;
    for (;;) {
        Block h;
        if (!read(h.data(), TarBlock)) return damaged("the archive ends before its end blocks");
        if (std::all_of(h.begin(), h.end(), [](char c) { return c == 0; })) {
            // The first zero block must be followed by a second. Any remaining bytes are then read
            // to the end and must all be zeros.
            if (!read(h.data(), TarBlock) || !std::all_of(h.begin(), h.end(), [](char c) { return c == 0; }))
                return damaged("the archive's end is damaged");
            // Zeros may pad the archive to whole records; nothing else follows.
            ssize_t n;
            while ((n = ::read(fd_, h.data(), TarBlock)) > 0 || (n < 0 && errno == EINTR))
                if (n > 0 && !std::all_of(h.begin(), h.begin() + n, [](char c) { return c == 0; }))
                    return damaged("the archive holds bytes after its end");
            if (n < 0) return damaged("the archive cannot be read");
            // An extended header followed by the end blocks has no member to apply to.
            if (!longName.empty() || !paxPath.empty() || !paxSize.empty())
                return damaged("the archive ends after an extended header");
            return Result::End;
        }
        bool ok = true;
        // One `ok` is shared by the checksum, size and time reads, so the single check after the
        // size and time reads covers both.
        const std::uint64_t sum = number(h.data() + 148, 8, ok);
        if (!ok || sum != checksum(h)) return damaged("a header's checksum is wrong");
        // Only the five letters are compared, so the byte after them may be a NUL or something
        // else.
        if (std::memcmp(h.data() + 257, "ustar", 5) != 0) return damaged("a header is not a ustar header");
        std::uint64_t size = number(h.data() + 124, 12, ok);
        const std::int64_t modified = std::int64_t(number(h.data() + 136, 12, ok));
        if (!ok) return damaged("a header's number is damaged");
        const char type = h[156];
        if (type == 'x' || type == 'g' || type == 'L') {
            // Sizes above 1 MiB are refused before the padded data is allocated.
            if (size > (1 << 20)) return damaged("an extended header is too long");
            std::string bytes(std::size_t(tarPadded(size)), '\0');
            if (!read(bytes.data(), bytes.size())) return damaged("the archive ends inside an extended header");
            bytes.resize(std::size_t(size));
            if (type == 'L') {
                longName = bytes.substr(0, bytes.find('\0'));
                continue;
            }
            // Checks each record as it is read. For "19 size=9663676416\n", space is 2, the length
            // is 19, and the '=' at 7 gives key "size" and a 10-byte value.
            for (std::size_t at = 0; at < bytes.size();) {
                std::size_t space = bytes.find(' ', at);
                const std::string digits = space == std::string::npos ? "" : bytes.substr(at, space - at);
                if (digits.empty() || digits.size() > 7 ||
                    !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                    return damaged("an extended header's record is damaged");
                const std::size_t length = std::stoul(digits);
                const std::size_t equals = bytes.find('=', space);
                if (length <= space - at + 1 || at + length > bytes.size() || bytes[at + length - 1] != '\n' ||
                    equals == std::string::npos || equals >= at + length)
                    return damaged("an extended header's record is damaged");
                const std::string key = bytes.substr(space + 1, equals - space - 1);
                const std::string value = bytes.substr(equals + 1, at + length - 1 - equals - 1);
                // Only 'x' records are used; the records of a 'g' header are checked and then
                // ignored.
                if (type == 'x' && key == "path") paxPath = value;
                if (type == 'x' && key == "size") paxSize = value;
                at += length;
            }
            continue;
        }
        if (type != '0' && type != '\0' && type != '5')
            return damaged(std::string("the archive holds a member of type '") + type + "'");
        if (!paxSize.empty()) {
            // At most 19 decimal digits always fit in a 64-bit unsigned value, so stoull cannot
            // overflow.
            if (paxSize.size() > 19 ||
                !std::all_of(paxSize.begin(), paxSize.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return damaged("an extended header's size is damaged");
            size = std::stoull(paxSize);
        }
        // The pax "path" takes precedence over a GNU long name, which takes precedence over prefix
        // + '/' + name.
        if (!paxPath.empty()) {
            member.name = paxPath;
        } else if (!longName.empty()) {
            member.name = longName;
        } else {
            // strnlen is used because a name that fills all 100 bytes has no closing NUL.
            const std::string name(h.data(), strnlen(h.data(), 100));
            const std::string prefix(h.data() + 345, strnlen(h.data() + 345, 155));
            member.name = prefix.empty() ? name : prefix + "/" + name;
        }
        member.directory = type == '5';
        member.size = member.directory ? 0 : size;
        member.modified = modified;
        if (member.directory && size != 0) return damaged("a directory's header gives it data");
        return Result::Member;
    }
}

}  // namespace data
