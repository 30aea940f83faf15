// The tar format as the backup writes and reads it: POSIX ustar headers,
// with a pax extended header ('x') before a member whose name or size the
// plain header cannot hold, so any name and any size are archived whole.
//
// A ustar header is one 512-byte block:
//
//   OFFSET SIZE DESCRIPTION
//        0  100 name (NUL-filled; a directory's ends with '/')
//      100    8 mode, octal          108 8 uid      116 8 gid
//      124   12 size, octal (11 digits, at most 8 GiB - 1); a larger size
//               is written in base 256 (first byte 0x80) beside the pax one
//      136   12 modification time, octal (seconds since 1970)
//      148    8 checksum: the byte sum of the block with this field blank,
//               6 octal digits, NUL, blank
//      156    1 type: '0' file, '5' directory, 'x' pax header for the next
//               member, 'g' pax global header, 'L' GNU long name
//      257    6 "ustar\0"            263 2 "00"
//      345  155 prefix: a name is prefix + '/' + name when this is set
//
// The member's bytes follow, padded with zeros to a whole block. A pax
// header's bytes are records "<length> <key>=<value>\n" (the length counts
// the whole record, its own digits included); "path" and "size" replace the
// next header's name and size. The archive ends with two zero blocks.
//
// Worked example: a 9 GiB file "d/f" gets an 'x' header whose data is the
// one record "19 size=9663676416\n" (2 + 1 + 15 + 1 bytes), padded to a
// block, then a '0' header with name "d/f" and the size field 0x80 followed
// by 00 00 00 00 00 00 02 40 00 00 00 (9663676416 = 0x240000000).
#pragma once

#include <cstdint>
#include <string>

namespace data {

inline constexpr std::size_t TarBlock = 512;

// Exactly n bytes from fd; false at its end or on an error.
bool readExactly(int fd, char* bytes, std::size_t n);
// All n bytes to fd; false on an error.
bool writeAll(int fd, const char* bytes, std::size_t n);
// The same at `offset`, leaving the file's position where it is.
bool readExactlyAt(int fd, char* bytes, std::size_t n, std::uint64_t offset);
bool writeAllAt(int fd, const char* bytes, std::size_t n, std::uint64_t offset);

inline std::uint64_t tarPadded(std::uint64_t size) { return (size + TarBlock - 1) / TarBlock * TarBlock; }

struct TarMember {
    std::string name;          // '/' separated; a directory's ends with '/'
    bool directory = false;
    std::uint64_t size = 0;    // a directory's is 0
    std::int64_t modified = 0;
};

// The header blocks of a member: a pax header with its records when the
// name or the size needs one, then the ustar header. A whole number of blocks.
std::string tarHeaders(const TarMember& member);

// Reads an archive's headers as tar does. next() reads up to the next
// member's data (pax and GNU long-name headers applied); the caller then
// reads tarPadded(size) bytes of data before the next call.
class TarReader {
public:
    explicit TarReader(int fd) : fd_(fd) {}
    enum class Result { Member, End, Damaged };
    // End: the two zero blocks, and nothing but zeros after them.
    Result next(TarMember& member);
    // Exactly n bytes of the archive; false at its end or on an error.
    bool read(char* bytes, std::size_t n);
    const std::string& problem() const { return problem_; }

private:
    Result damaged(const std::string& why);
    int fd_;
    std::string problem_;
};

}  // namespace data
