// Old DAT files: the header import and the upgrade's answer for them
// (see old_data_file.h).
#include "upgrade/old_data_file.h"

#include "platform/files/stored_structure.h"
#include "platform/files/vfs_file.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "upgrade/messages.h"

#include <cstdint>
#include <vector>

namespace upgrade {

using namespace platform;

namespace {

// The header tables never need more than this: 65535 fields of 27 bytes,
// 255 keys of 255 bytes and as many pictures and arrays.
constexpr std::size_t MostHeaderBytes = 4u << 20;

// has() tests `n <= size - at` after `at <= size`, so a huge `n` cannot wrap the sum. u16 is
// little-endian: bytes 0x34 0x12 give 0x1234.
struct Bytes {
    std::string data;
    bool has(std::size_t at, std::size_t n) const { return at <= data.size() && n <= data.size() - at; }
    unsigned u8(std::size_t at) const { return std::uint8_t(data[at]); }
    unsigned u16(std::size_t at) const { return u8(at) | (u8(at + 1) << 8); }
    // substr clamps `n` at the end of the data, but `at` must not pass it. NULs become spaces so
    // that CLIP can trim them.
    std::string text(std::size_t at, std::size_t n) const
    {
        std::string s = data.substr(at, n);
        for (char& c : s)
            if (c == '\0') c = ' ';
        return s;
    }
};

// NARRDIM is filled only when an array names this row; NUMDIM stays 0 for plain fields, and the
// structure then writes no dimensions.
struct FieldRow {
    std::string NAME;
    unsigned NLEN = 0, NTYPE = 0, NARRNUM = 0, NUMDIM = 0, NDECDEC = 0, PICNUM = 0, NUMGRPFIELDS = 0;
    unsigned NARRDIM[4] = {1, 1, 1, 1};
    std::string PIC;
};

// FIELDS holds 1-based field numbers, each checked against NFIELDS before it is kept.
struct KeyRow {
    std::string NAME;
    unsigned ATTR = 0;
    std::vector<unsigned> FIELDS;
};

// Low byte first; bits above 0xFFFF are dropped.
void le16(std::string& s, unsigned v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

// A string size as the stored-structure reader takes it.
void compactSize(std::string& s, unsigned v)
{
    // Examples: 10 gives one byte 0x0A; 300 (0x12C) gives 0x21 0x2C; 0x2000 gives 0x40 0x20 0x00,
    // high byte first, unlike le16.
    if (v < 0x20) {
        s += char(v);
    } else if (v < 0x2000) {
        s += char(0x20 + (v >> 8));
        s += char(v & 0xFF);
    } else {
        s += char(0x40);
        s += char((v >> 8) & 0xFF);
        s += char(v & 0xFF);
    }
}

// Sets the reason and answers Damaged, so each check below is a single return.
OldDatFile damaged(std::string& problem, std::string what)
{
    problem = std::move(what);
    return OldDatFile::Damaged;
}

}  // namespace

// Reads the header of an old DAT file, checks each table in turn (fields, keys, pictures, arrays)
// and rebuilds it as a stored structure, which is then read back before Sound is returned. Any
// check that fails returns Damaged with the reason, and `structure` stays empty.
OldDatFile ds_ImportQuillon(const std::string& fileName, std::string& structure, std::string& problem)
{
    trace("/debugqv7f", "ds_ImportQuillon");
    trace("/debugqv7", "Testing for DAT - " + fileName);
    structure.clear();
    problem.clear();
    Bytes f;
    // Through the store, as every data file's bytes are read: the name may
    // be a database this process holds locks on (vfs_file.h). What is no
    // regular file is never opened.
    if (!readFileStart(resolvePath(fileName).string(), MostHeaderBytes, f.data)) return OldDatFile::NotOld;
    // A file too short for the mark, or without "Q3", is NotOld rather than Damaged, so the caller
    // may try another name.
    if (!f.has(0, 2) || f.data.compare(0, 2, "Q3") != 0) return OldDatFile::NotOld;
    // 85 bytes is the fixed header; the field table starts right after it.
    if (!f.has(0, 85)) return damaged(problem, "its header is cut short");
    const unsigned ATTR = f.u16(2), NKEYS = f.u8(4), NFIELDS = f.u16(13), NPICS = f.u16(15), NARRAYS = f.u16(17),
                   RECLEN = f.u16(19), MEMOLEN = f.u16(67);
    // Encryption is answered before any table is read, since the tables cannot be checked then.
    if (ATTR & 0x02) {
        problem = "it is encrypted";
        return OldDatFile::Encrypted;
    }
    const std::string MEMONAME = CLIP(f.text(49, 12)), PREFIX = CLIP(f.text(61, 3));
    // The record length is written below as RECLEN - 5, so this guard keeps that value positive
    // and gives every field room.
    if (RECLEN <= 5) return damaged(problem, "its record length is " + std::to_string(RECLEN));
    // The traces come before the checks, so a damaged header can be followed
    // up to the row that spoils it.
    const std::string DebugTables = "/DEBUGQV7a";
    trace(DebugTables, "Num Fields = " + std::to_string(NFIELDS) + " Num Keys = " + std::to_string(NKEYS) +
                           " Num Pics = " + std::to_string(NPICS) + " Num Arrays = " + std::to_string(NARRAYS) +
                           " Memo Name = " + MEMONAME + " prefix  = " + PREFIX);
    if (NFIELDS == 0) return damaged(problem, "it declares no fields");

    std::vector<FieldRow> ST;
    std::size_t at = 85;
    trace(DebugTables, "reading Dat structure - fields ");
    // Each field row is 27 bytes: type, a 16-byte name, then length at +19, places at +22, array
    // number at +23 and picture number at +25.
    for (unsigned i = 0; i < NFIELDS; ++i, at += 27) {
        if (!f.has(at, 27)) return damaged(problem, "field " + std::to_string(i + 1) + " is cut short");
        FieldRow r;
        r.NTYPE = f.u8(at);
        r.NAME = UPPER(CLIP(f.text(at + 1, 16)));
        r.NLEN = f.u16(at + 19);
        r.NDECDEC = f.u8(at + 22);
        r.NARRNUM = f.u8(at + 23);
        r.PICNUM = f.u16(at + 25);
        trace(DebugTables, std::to_string(i + 1) + "/" + std::to_string(NFIELDS) + " Field name = " + r.NAME +
                               " st:ntype = " + std::to_string(r.NTYPE) + " st:nlen = " + std::to_string(r.NLEN) +
                               "st:picnum = " + std::to_string(r.PICNUM));
        if (r.NTYPE < 1 || r.NTYPE > 8)
            return damaged(problem, "field " + r.NAME + " has the unknown type " + std::to_string(r.NTYPE));
        if (r.NAME.empty()) return damaged(problem, "field " + std::to_string(i + 1) + " has no name");
        if (r.NLEN == 0 || r.NLEN >= RECLEN)
            return damaged(problem, "field " + r.NAME + " has the length " + std::to_string(r.NLEN));
        // For a decimal, NLEN is at least 1 here, so 2 * NLEN - 1 cannot wrap. For example, 3
        // bytes allow up to 5 places.
        if (r.NTYPE == 8 && (r.NLEN > 15 || r.NDECDEC > 2 * r.NLEN - 1))
            return damaged(problem, "decimal field " + r.NAME + " has " + std::to_string(r.NLEN) + " bytes and " +
                                        std::to_string(r.NDECDEC) + " places");
        ST.push_back(std::move(r));
    }
    std::vector<KeyRow> KT;
    trace(DebugTables, "reading Dat structure - keys");
    // Key rows vary in size: a 19-byte head, then 6 bytes per component, with the field number 1
    // byte into each. Three components take 37 bytes.
    for (unsigned k = 0; k < NKEYS; ++k) {
        if (!f.has(at, 19)) return damaged(problem, "key " + std::to_string(k + 1) + " is cut short");
        const unsigned n = f.u8(at);
        KeyRow r;
        r.NAME = CLIP(f.text(at + 1, 16));
        r.ATTR = f.u8(at + 17);
        trace(DebugTables, "Key name = " + r.NAME + " attr = " + std::to_string(r.ATTR) + " numfields = " + std::to_string(n));
        if (n == 0 || n > 39)
            return damaged(problem, "key " + r.NAME + " has " + std::to_string(n) + " components");
        if (!f.has(at, 19 + 6 * n)) return damaged(problem, "key " + r.NAME + " is cut short");
        for (unsigned j = 0; j < n; ++j) {
            const unsigned field = f.u16(at + 19 + 6 * j + 1);
            if (field < 1 || field > NFIELDS)
                return damaged(problem, "key " + r.NAME + " names field " + std::to_string(field));
            r.FIELDS.push_back(field);
        }
        KT.push_back(std::move(r));
        at += 19 + 6 * n;
    }
    trace(DebugTables, "reading Dat structure - Pics");
    // A picture is taken from its first p or P up to the next one, plus a trailing b or B. For
    // example, a window "P<<.PB" gives "P<<.PB". Every field with this picture number gets it, and
    // reading goes on 2 + its size bytes later.
    for (unsigned p = 1; p <= NPICS; ++p) {
        if (!f.has(at, 2)) return damaged(problem, "picture " + std::to_string(p) + " is cut short");
        const std::string window = f.data.substr(at + 2, 253);
        const auto first = window.find_first_of("pP");
        const auto last = first == std::string::npos ? first : window.find_first_of("pP", first + 1);
        if (last == std::string::npos) return damaged(problem, "picture " + std::to_string(p) + " has no end");
        std::size_t length = last + 1;
        if (length < window.size() && (window[length] == 'b' || window[length] == 'B')) ++length;
        const std::string pic = window.substr(first, length - first);
        for (FieldRow& r : ST)
            if (r.PICNUM == p) {
                r.PIC = pic;
                trace(DebugTables, "Field : " + r.NAME + "Picture : st:picnum = " + std::to_string(p) +
                                       " p:lenpic = " + std::to_string(f.u16(at)) + "p:pic = " + pic);
            }
        at += 2 + pic.size();
    }
    trace(DebugTables, "reading Dat structure - Arrays");
    // Each array has a 6-byte head starting with its dimension count, then 4 bytes per dimension.
    // Only the first field naming the array takes the dimensions (break). Each dimension must fit
    // the single byte written for it below.
    for (unsigned a = 1; a <= NARRAYS; ++a) {
        if (!f.has(at, 6)) return damaged(problem, "array " + std::to_string(a) + " is cut short");
        const unsigned d = f.u16(at);
        if (d < 1 || d > 4) return damaged(problem, "array " + std::to_string(a) + " has " + std::to_string(d) + " dimensions");
        if (!f.has(at, 6 + 4 * d)) return damaged(problem, "array " + std::to_string(a) + " is cut short");
        for (FieldRow& r : ST)
            if (r.NARRNUM == a) {
                r.NUMDIM = d;
                for (unsigned i = 0; i < d; ++i) {
                    r.NARRDIM[i] = f.u16(at + 6 + 4 * i);
                    if (r.NARRDIM[i] == 0 || r.NARRDIM[i] > 255)
                        return damaged(problem, "field " + r.NAME + " has the dimension " + std::to_string(r.NARRDIM[i]));
                }
                break;
            }
        at += 6 + 4 * d;
    }
    // Group members: the rows after a group until its length is used up
    // (nested groups counted as members, their length not).
    trace(DebugTables, "reading Dat structure - CalcGroupData");
    // Example: a group of length 10 followed by fields of 4 and 6 leaves 6, then 0 at the second,
    // so NUMGRPFIELDS = 2. If the length is never used up, the count stays 0.
    for (std::size_t g = 0; g < ST.size(); ++g) {
        if (ST[g].NTYPE != 7) continue;
        long left = long(ST[g].NLEN);
        for (std::size_t m = g + 1; m < ST.size(); ++m) {
            if (ST[m].NTYPE != 7) left -= long(ST[m].NLEN);
            if (left <= 0) {
                ST[g].NUMGRPFIELDS = unsigned(m - g);
                break;
            }
        }
    }

    std::string& s = structure;
    // The structure begins with the mark "Qln" and its NUL, then owner, file flags, key count,
    // memo count and record length.
    s = std::string("Qln") + '\0';
    s += '\0';   // no owner
    // The file flags are rebuilt bit by bit from the old attributes: 0x20 gives 0x08, 0x80 gives
    // 0x04 and 0x04 gives 0x02, with 0x20 always set.
    s += char(0x20 | (ATTR & 0x20 ? 0x08 : 0) | (ATTR & 0x80 ? 0x04 : 0) | (ATTR & 0x04 ? 0x02 : 0));
    s += char(KT.size());
    s += char(MEMOLEN ? 1 : 0);
    le16(s, RECLEN - 5);
    // Each key is written as its component count, 16-bit flags, a zero byte, its NUL-ended name,
    // then its field numbers.
    for (const KeyRow& k : KT) {
        s += char(k.FIELDS.size());
        // Flag 0x01 is set when either old bit 0x11 is set, 0x02 when 0x40 is clear, and 0x04 when
        // 0x20 is set. Old bit 0x01 is repeated in the high byte.
        le16(s, ((k.ATTR & 0x11) ? 0x01 : 0) | (k.ATTR & 0x40 ? 0 : 0x02) | (k.ATTR & 0x20 ? 0x04 : 0) |
                    ((k.ATTR & 0x01) << 8));
        s += '\0';
        s += k.NAME + '\0';
        for (unsigned field : k.FIELDS) le16(s, field);
    }
    // The memo entry stores its length high byte first. Its name is "PREFIX:NAME" cut to 16 and
    // upper-cased: prefix "ABC" and memo "NOTES" give "ABC:NOTES".
    if (MEMOLEN) {
        s += char(0x01);
        s += char(MEMOLEN >> 8);
        s += char(MEMOLEN & 0xFF);
        s += '\0';
        s += UPPER((PREFIX.empty() ? MEMONAME : PREFIX + ":" + MEMONAME).substr(0, 16)) + '\0';
    }
    // The field block's own length goes at layout + 6 and 7, which is patched once all rows are
    // written.
    const std::size_t layout = s.size();
    s += char(0x16);
    s += '\0';
    le16(s, RECLEN - 5);
    le16(s, NFIELDS);
    le16(s, 0);   // its length, below
    // Indexed by NTYPE, which was checked to be 1 to 8, so entry 0 is never used.
    static const unsigned char codes[] = {0, 0x06, 0x09, 0x12, 0x12, 0x01, 0x02, 0x16, 0x0A};
    // When row i is the last member of a group, the bytes from the group's entry to the end of row
    // i are written at entry + 6, the zero placed after its length and member count. A group with
    // no members counted gets its own entry's length.
    std::vector<std::pair<std::size_t, std::size_t>> groups;   // entry start, last member row
    for (std::size_t i = 0; i < ST.size(); ++i) {
        const FieldRow& r = ST[i];
        const std::size_t entry = s.size();
        s += char(codes[r.NTYPE]);
        // Bit 0x02 is always set; 0x10 marks an array and 0x04 marks a picture that follows.
        s += char(0x02 | (r.NUMDIM ? 0x10 : 0) | (r.PIC.empty() ? 0 : 0x04));
        if (r.NTYPE == 3 || r.NTYPE == 4) compactSize(s, r.NLEN);
        if (r.NTYPE == 7) {
            le16(s, r.NLEN);
            le16(s, r.NUMGRPFIELDS);
            le16(s, 0);
            groups.push_back({entry, i + r.NUMGRPFIELDS});
        }
        if (r.NTYPE == 8) {
            s += char(r.NLEN);
            s += char(r.NDECDEC);
        }
        if (!r.PIC.empty()) s += r.PIC + '\0';
        s += r.NAME + '\0';
        if (r.NUMDIM) {
            s += char(r.NUMDIM);
            for (unsigned d = 0; d < r.NUMDIM; ++d) s += char(r.NARRDIM[d]);
        }
        for (const auto& [start, last] : groups)
            if (last == i) {
                const std::size_t length = s.size() - start;
                s[start + 6] = char(length & 0xFF);
                s[start + 7] = char((length >> 8) & 0xFF);
            }
    }
    // The length counts from the block's own 0x16 head. It must fit the 16 bits patched in below.
    const std::size_t length = s.size() - layout;
    if (length > 0xFFFF) return damaged(problem, "its structure is too large");
    s[layout + 6] = char(length & 0xFF);
    s[layout + 7] = char(length >> 8);

    FileDeclaration check;
    std::string why;
    // The rebuilt bytes are read back by the same reader used for stored structures. On failure
    // they are cleared so that no half-made structure is returned.
    if (!readStoredStructure(s, check, &why)) {
        structure.clear();
        return damaged(problem, "its structure cannot be read (" + why + ")");
    }
    return OldDatFile::Sound;
}

// Uses the part after '!' as the file name. If that is not an old file, it retries with the
// extension after the last slash replaced by ".Dat": "dir/a.b.c" becomes "dir/a.Dat". It answers
// true, after telling the user, whenever either name is an old file, sound or not; the records are
// never converted.
bool OpenOldDatFile(const std::string& fileName)
{
    const auto bang = fileName.find('!');
    std::string name = bang == std::string::npos ? fileName : fileName.substr(bang + 1);
    std::string structure, problem;
    OldDatFile found = ds_ImportQuillon(name, structure, problem);
    if (found == OldDatFile::NotOld) {
        const auto slash = name.find_last_of("/\\");
        const auto dot = name.find('.', slash == std::string::npos ? 0 : slash + 1);
        name = (dot == std::string::npos ? name : name.substr(0, dot)) + ".Dat";
        found = ds_ImportQuillon(name, structure, problem);
    }
    // The name shown is the last one tried, as it lies on disk.
    const std::string shown = pathOnDisk(name);
    switch (found) {
    case OldDatFile::NotOld: return false;
    case OldDatFile::Sound:
        MESSAGE("The file " + shown + " was written by an old version of the program. Its records cannot be "
                "converted by this version: the file is left as it is.",
                "File upgrade", Icon::Exclamation, Button::OK);
        return true;
    case OldDatFile::Damaged:
        MESSAGE("The file " + shown + " is an old data file that is damaged: " + problem +
                ". It cannot be converted and is left as it is.",
                "File upgrade", Icon::Exclamation, Button::OK);
        return true;
    case OldDatFile::Encrypted:
        MESSAGE("The file " + shown + " is an encrypted old data file. It cannot be converted and is left as it is.",
                "File upgrade", Icon::Exclamation, Button::OK);
        return true;
    }
    // Reached only for a value outside the four listed.
    return false;
}

}  // namespace upgrade
