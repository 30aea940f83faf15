// Stored structures: the byte encodings of the format, the round trip of a
// declaration (overlay groups, large dimensions, memo bytes and NAMEs), the
// limits the writer refuses, the 16-bit form, float codes, and damaged bytes
// that never crash the reader.
#include "keyed_test_support.h"

#include "platform/values/record.h"
#include "platform/files/stored_structure.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <random>

using namespace platform;
using namespace keyedtest;

namespace {

// Each int is narrowed to char, so values above 127 such as 0x9C become that byte, and expected
// encodings can be written as byte lists.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// The structure history's table: 140 bytes, two unique NOCASE keys, a binary memo.
FileDeclaration historyDeclaration()
{
    // The fields are contiguous: EXTRA3 at 90 with size 50 ends at 140, the record length that
    // KeyAndMemoBlocks expects in the file block.
    FileDeclaration d("Upg2", "UPG");
    d.driver("Tps").owner("history owner").encrypt().create();
    d.fields({row("UPG:LABEL", FieldType::String, 50, 0), row("UPG:PREFIX", FieldType::String, 20, 50),
              row("UPG:DRIVER", FieldType::String, 10, 70), row("UPG:VERSION", FieldType::Short, 2, 80),
              row("UPG:EXTRA1", FieldType::Long, 4, 82), row("UPG:EXTRA2", FieldType::Long, 4, 86),
              row("UPG:EXTRA3", FieldType::String, 50, 90)});
    d.key("UPG:KEY", {"UPG:LABEL", "UPG:VERSION"}, KeyFlag::Nocase);
    d.key("UPG:PREKEY", {"UPG:PREFIX", "UPG:VERSION"}, KeyFlag::Nocase);
    // The flags 0x01 | 0x02 are stored as the memo's first byte, 0x03. The size 40000 is 0x9C40,
    // which is written low byte first as 0x40 0x9C.
    d.memo("UPG:FMT", 40000, 0x01 | 0x02);
    return d;
}

// Overlays of every kind: a group over a field, a field over a group, a group
// holding a nested group over a field, each followed by ordinary fields.
#define OVER_FIELDS(F)                  \
    F(STRING, CODE, 4)                  \
    F(GROUP, HALVES, over("CODE"))      \
      F(STRING, LEFT, 2)                \
      F(STRING, RIGHT, 2)               \
    F(END)                              \
    F(LONG, AFTER)                      \
    F(GROUP, PAIR)                      \
      F(SHORT, FIRST)                   \
      F(SHORT, SECOND)                  \
    F(END)                              \
    F(LONG, WHOLE, over("PAIR"))        \
    F(GROUP, NEST, over("AFTER"))       \
      F(GROUP, INNER)                   \
        F(BYTE, B1)                     \
        F(BYTE, B2)                     \
      F(END)                            \
      F(SHORT, REST)                    \
    F(END)                              \
    F(DECIMAL, LAST, 5, 2)
// OverRecord's LAYOUT() supplies the overlay rows that overDeclaration takes, rather than a list
// built with row().
TARVEL_RECORD(OverRecord, "OVR", OVER_FIELDS)

FileDeclaration overDeclaration()
{
    FileDeclaration d("Overlays", "OVR");
    d.create().layout(OverRecord::LAYOUT());
    // This key's first component is HALVES, a group that itself overlays CODE, so keys over
    // overlay groups go through the round trip too.
    d.key("OVR:BY_HALVES", {"OVR:HALVES", "OVR:LAST"}, KeyFlag::Dup);
    d.key("OVR:BY_REST", {"OVR:REST"}, KeyFlag::Dup);
    return d;
}

// Writes, reads back and writes again: the bytes and the layout must agree.
FileDeclaration roundTrip(const FileDeclaration& d, std::string& written)
{
    // EXPECT rather than ASSERT lets every later check still run after a failed write or read, and
    // each failure is labelled with the declaration.
    std::string why;
    EXPECT_TRUE(writeStoredStructure(d, written, &why)) << d.label() << ": " << why;
    FileDeclaration back;
    EXPECT_TRUE(readStoredStructure(written, back, &why)) << d.label() << ": " << why;
    // Both the layout and a second write must match, so a reader that drops information the writer
    // would emit differently shows up as a byte difference.
    EXPECT_TRUE(sameStoredLayout(back, d)) << d.label();
    EXPECT_EQ(storedStructure(back), written) << d.label();
    return back;
}

TEST(StoredStructure, FieldEntriesUseTheRuntimesEncodings)
{
    FileDeclaration d("X", "X");
    // The fields run on without gaps: RATE ends at 56, the 12-element DEPREC covers 58 to 130, BIG
    // starts at 130 and ends at 430, where HUGE starts.
    FieldInfo arr = row("ASS:DEPREC", FieldType::Decimal, 6, 58, 2);
    // A nonzero first dimension makes the row an array. Its entry then has 0x12 where RATE has
    // 0x02 in the second byte, and 0x01 0x0C follows the name, with 0x0C being 12.
    arr.dims[0] = 12;
    d.fields({row("UPG:LABEL", FieldType::String, 50, 0), row("ASS:RATE", FieldType::Decimal, 6, 50, 2), arr,
              row("X:BIG", FieldType::String, 300, 130), row("X:HUGE", FieldType::String, 10000, 430)});
    const std::string s = storedStructure(d);
    // A size below 32 or so fits in one byte, as 50 is 0x32. 300 is 0x12C, stored as 0x20 plus the
    // high byte (0x21) and then the low byte (0x2C).
    EXPECT_NE(s.find(bytes({0x12, 0x02, 0x20, 0x32}) + "UPG:LABEL" + '\0'), std::string::npos);
    EXPECT_NE(s.find(bytes({0x0A, 0x02, 0x06, 0x02}) + "ASS:RATE" + '\0'), std::string::npos);
    EXPECT_NE(s.find(bytes({0x0A, 0x12, 0x06, 0x02}) + "ASS:DEPREC" + '\0' + bytes({0x01, 0x0C})), std::string::npos);
    EXPECT_NE(s.find(bytes({0x12, 0x02, 0x21, 0x2C}) + "X:BIG"), std::string::npos);           // 300: 2-byte form
    EXPECT_NE(s.find(bytes({0x12, 0x02, 0x40, 0x27, 0x10}) + "X:HUGE"), std::string::npos);    // 10000: MSB first
}

TEST(StoredStructure, FileBlockOfAPlainFile)
{
    FileDeclaration d("Control", "CNT");
    // Four file options without an owner or driver options. Together they give the single flags
    // byte 0x3C in the expected head.
    d.create().reclaim().thread().oem();
    d.fields({row("CNT:COY_NAME", FieldType::String, 35, 0)});
    const std::string s = storedStructure(d);
    const std::string head = "1Qln" + bytes({0, 0, 0x3C, 0, 0, 35, 0, 0, 0});
    ASSERT_GE(s.size(), head.size() + 14);
    EXPECT_EQ(s.substr(0, head.size()), head);
    // Layout header: GROUP, flags, record size, entries, length with header.
    EXPECT_EQ(s.substr(head.size(), 10), bytes({0x16, 0, 35, 0, 0, 0, 1, 0, 0, 0}));
    // The header's length byte counts everything from the layout header to the end. That is all of
    // the bytes after the file block here, and one field keeps it under 256.
    EXPECT_EQ(std::size_t(static_cast<unsigned char>(s[head.size() + 10])), s.size() - head.size());
}

TEST(StoredStructure, KeyAndMemoBlocks)
{
    const std::string s = storedStructure(historyDeclaration());
    // Owner present + ENCRYPT + CREATE; two keys; one memo; 140 bytes.
    const std::string fileBlock = "1Tps" + std::string(1, '\0') + "history owner" + '\0' + bytes({0x07, 2, 1, 140, 0, 0, 0});
    EXPECT_EQ(s.substr(0, fileBlock.size()), fileBlock);
    // Two components, then the NOCASE attribute byte and the label. UPG:LABEL is field 1 and
    // UPG:VERSION is field 4, each written as four bytes, low byte first.
    const std::string key = bytes({2, 0x04, 0, 0, 0, 0}) + "UPG:KEY" + '\0' + bytes({1, 0, 0, 0, 4, 0, 0, 0});
    EXPECT_NE(s.find(key), std::string::npos);
    // The memo entry is the flags (0x03), the size 40000 in four bytes, then an empty external
    // name (a lone NUL) before the label.
    const std::string memo = bytes({0x03, 0x40, 0x9C, 0, 0, 0}) + "UPG:FMT" + '\0';
    EXPECT_NE(s.find(memo), std::string::npos);
}

TEST(StoredStructure, RoundTripKeepsEverythingTheFormatCarries)
{
    // These cover a file with no owner, the history table with owner, encryption, keys and memo,
    // and the test table with an owner added.
    for (const FileDeclaration& d : {testDeclaration(), historyDeclaration(), testDeclaration().owner("QUILMA").encrypt()}) {
        const std::string s = storedStructure(d);
        FileDeclaration back;
        std::string why;
        ASSERT_TRUE(readStoredStructure(s, back, &why)) << d.label() << ": " << why;
        EXPECT_TRUE(sameStoredLayout(back, d)) << d.label();
        // Reading must keep everything the writer emits, so writing again reproduces the original
        // bytes exactly.
        EXPECT_EQ(storedStructure(back), s) << d.label();  // byte for byte
        EXPECT_EQ(back.ownerPassword(), d.ownerPassword());
        EXPECT_EQ(back.driverName(), d.driverName());
        ASSERT_EQ(back.keys().size(), d.keys().size());
        for (std::size_t k = 0; k < d.keys().size(); ++k) {
            EXPECT_EQ(back.keys()[k].label, d.keys()[k].label);
            EXPECT_EQ(back.keys()[k].flags, d.keys()[k].flags);
        }
        for (std::size_t f = 0; f < d.fieldRows().size(); ++f) {
            EXPECT_EQ(back.fieldRows()[f].name, d.fieldRows()[f].name);
            EXPECT_EQ(back.fieldRows()[f].offset, d.fieldRows()[f].offset);
        }
    }
}

TEST(StoredStructure, ReadsThe16BitForm)
{
    // No mark; record length 2 bytes; key attributes and components 2 bytes;
    // memo size 2 bytes MSB first; 8-byte layout header; one-byte dimensions.
    std::string s = "Qln" + std::string(1, '\0') + std::string(1, '\0') + bytes({0x20, 1, 1, 12, 0});
    // One component, a two-byte attribute word 0x0005 (Dup and Nocase, checked below), a NUL, the
    // label, then the component 0xFFFF.
    s += bytes({1, 0x05, 0x00}) + std::string(1, '\0') + "ABC:KEY" + '\0' + bytes({0xFF, 0xFF});  // descending field 1
    // 0x07D0 read most significant byte first is 2000, the memo size checked below.
    s += bytes({0x01, 0x07, 0xD0}) + std::string(1, '\0') + "ABC:NOTES" + '\0';
    // ABC:NUM ends at offset 4, so ABC:CODES starts there. It is followed by 1 and then its single
    // dimension, 2.
    std::string layout = bytes({0x06, 0x02}) + "ABC:NUM" + '\0' + bytes({0x12, 0x12, 0x04}) + "ABC:CODES" + '\0' + bytes({1, 2});
    // The entry count (2) and the total length are two-byte fields here. The length is the 8
    // header bytes plus the entries and fits in the low byte.
    s += bytes({0x16, 0, 12, 0, 2, 0, char(8 + layout.size()), 0}) + layout;
    FileDeclaration d;
    std::string why;
    ASSERT_TRUE(readStoredStructure(s, d, &why)) << why;
    EXPECT_EQ(d.recordLength(), 12u);
    ASSERT_EQ(d.fieldRows().size(), 2u);
    EXPECT_EQ(d.fieldRows()[1].offset, 4u);
    EXPECT_EQ(d.fieldRows()[1].dims[0], 2);
    ASSERT_EQ(d.keys().size(), 1u);
    EXPECT_TRUE(d.keys()[0].components[0].descending);
    EXPECT_EQ(d.keys()[0].flags, KeyFlag::Dup | KeyFlag::Nocase);
    ASSERT_EQ(d.memos().size(), 1u);
    EXPECT_EQ(d.memos()[0].size, 2000u);
    EXPECT_EQ(d.memos()[0].label, "ABC:NOTES");
}

TEST(StoredStructure, TheOwnerPasswordComesOutOfStoredBytesOfEitherForm)
{
    // The 32-bit form: the result is what the writer gives without a password.
    for (const FileDeclaration& d : {historyDeclaration(), testDeclaration().owner("QUILMA").encrypt()}) {
        std::string s = storedStructure(d);
        // The copy differs only in an empty owner. Removing the owner from the bytes must reach
        // exactly what writing this copy gives, flags byte included.
        FileDeclaration without = d;
        without.owner("");
        EXPECT_TRUE(removeStoredOwner(s)) << d.label();
        EXPECT_EQ(s, storedStructure(without)) << d.label();
        // The first call must also leave bytes from which no owner can be found, so a repeated
        // call reports that there was nothing to remove.
        EXPECT_FALSE(removeStoredOwner(s)) << d.label();  // nothing left to take out
    }
    // The 16-bit form: driver, options, owner, then the file attributes.
    std::string old = "Qln" + std::string(1, '\0') + "SECRET" + '\0' + bytes({0x05, 0, 0, 12, 0});
    EXPECT_TRUE(removeStoredOwner(old));
    // Removal drops "SECRET" but keeps its terminating NUL, and 0x05 becomes 0x04: the 0x01 bit
    // goes along with the password.
    EXPECT_EQ(old, "Qln" + std::string(2, '\0') + bytes({0x04, 0, 0, 12, 0}));
    // Bytes that end inside the file block stay as they are.
    for (std::string cut : {std::string("1Qln"), "1Qln" + std::string(1, '\0') + "pw", "1Qln" + std::string(1, '\0') + "pw" + '\0'}) {
        const std::string before = cut;
        EXPECT_FALSE(removeStoredOwner(cut));
        EXPECT_EQ(cut, before);
    }
}

TEST(StoredStructure, DamagedBytesAreRefusedNotCrashedOn)
{
    const std::string good = storedStructure(testDeclaration());
    FileDeclaration d;
    // Every proper prefix, from the empty string up to one byte short, must be refused. No
    // declaration ends early and still reads as complete.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(readStoredStructure(good.substr(0, n), d)) << "cut at " << n;
    // The fixed seed 7 makes the same 2000 damaged copies on every run, so a crash can be
    // reproduced.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string bad = good;
        for (int k = 0; k < 3; ++k) bad[random() % bad.size()] = char(random());
        readStoredStructure(bad, d);  // any answer, but no crash and no overrun
    }
    std::string badType = good;
    // The byte 14 before this label is set to 0x0C, which the reader must not take as a field
    // type.
    badType[good.find("TST:CODES") - 14] = 0x0C;  // no such type code
    EXPECT_FALSE(readStoredStructure(badType, d));
    // An overlay reference naming itself or a later entry.
    const std::string over = storedStructure(overDeclaration());
    // With CODE as entry 1, HALVES is entry 2. 0x82 therefore names HALVES itself, and 0x8F names
    // an entry after it.
    for (int ref : {0x80, 0x82, 0x8F}) {
        std::string bad = over;
        // The reference byte comes right after the label and its NUL, that is 10 characters plus 1
        // past the start of the label.
        bad[over.find(std::string("OVR:HALVES") + '\0') + 11] = char(ref);
        std::string why;
        EXPECT_FALSE(readStoredStructure(bad, d, &why)) << ref;
    }
    // A group that claims more members than there are entries.
    std::string bigGroup = good;
    // The byte 8 before this label is set to a member count of 100, far more than the entries that
    // follow.
    bigGroup[good.find("TST:CODES") - 8] = 100;
    EXPECT_FALSE(readStoredStructure(bigGroup, d));
}

TEST(StoredStructure, DimensionsWriteOnlyWhatReadsBack)
{
    // A dimension whose first byte is 0x40 is the 2-byte form 0x2000 + next;
    // the 3-byte form starts at 0x41, so 8448 to 65535 cannot be stored.
    struct Case {
        std::uint16_t dim;
        std::optional<std::string> encoded;  // nothing: the writer refuses
    };
    const Case cases[] = {
        {1, bytes({0x01})},          {31, bytes({0x1F})},         {32, bytes({0x20, 0x20})},
        {300, bytes({0x21, 0x2C})},  {8191, bytes({0x3F, 0xFF})}, {8192, bytes({0x40, 0x00})},
        {8447, bytes({0x40, 0xFF})}, {8448, std::nullopt},        {20000, std::nullopt},
        {65535, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dim);
        FieldInfo arr = row("X:ARR", FieldType::Byte, 1, 0);
        arr.dims[0] = c.dim;
        FileDeclaration d("X", "X");
        // The array holds c.dim one-byte elements from offset 0, so X:NEXT starts at offset c.dim.
        // The read-back offset then shows the decoded dimension.
        d.fields({arr, row("X:NEXT", FieldType::String, 3, c.dim)});
        d.key("X:BY_NEXT", {"X:NEXT"});
        std::string s, why;
        if (!c.encoded) {
            EXPECT_FALSE(writeStoredStructure(d, s, &why));
            EXPECT_NE(why.find("dimension"), std::string::npos) << why;
            // On refusal storedStructure yields an empty string, not a partial encoding.
            EXPECT_EQ(storedStructure(d), "");
            continue;
        }
        const FileDeclaration back = roundTrip(d, s);
        // The dimension lies between the 0x01 after the array's name and 0x12, the first byte of
        // X:NEXT's STRING entry. For example, 8447 = 0x2000 + 0xFF gives 0x40 0xFF.
        EXPECT_NE(s.find(std::string("X:ARR") + '\0' + bytes({0x01}) + *c.encoded + bytes({0x12})), std::string::npos);
        ASSERT_EQ(back.fieldRows().size(), 2u);
        EXPECT_EQ(back.fieldRows()[0].dims[0], c.dim);
        EXPECT_EQ(back.fieldRows()[1].name, "X:NEXT");
        EXPECT_EQ(back.fieldRows()[1].offset, c.dim);
    }
}

TEST(StoredStructure, OverlaysKeepTheirPlaceAndTheirReference)
{
    const FileDeclaration d = overDeclaration();
    std::string s;
    const FileDeclaration back = roundTrip(d, s);
    ASSERT_EQ(back.fieldRows().size(), d.fieldRows().size());
    for (std::size_t i = 0; i < d.fieldRows().size(); ++i) {
        const FieldInfo &want = d.fieldRows()[i], &got = back.fieldRows()[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(got.offset, want.offset);
        // overlay, overEntry and groupFields are compared as well as offsets. Two layouts with the
        // same offsets could still nest or overlay differently.
        EXPECT_EQ(got.overlay, want.overlay);
        EXPECT_EQ(got.overEntry, want.overEntry);
        EXPECT_EQ(got.groupFields, want.groupFields);
    }
    EXPECT_EQ(back.recordLength(), d.recordLength());
    // The reference is the overlaid entry, a group included (PAIR is entry 6,
    // though FIRST lies at the same offset).
    struct Ref {
        const char* label;
        int byte;
    };
    // END lines are not entries. CODE is 1, HALVES 2, LEFT 3, RIGHT 4, AFTER 5 and PAIR 6, so the
    // references are 0x80 plus the overlaid entry's number.
    for (const Ref& r : {Ref{"OVR:HALVES", 0x81}, Ref{"OVR:WHOLE", 0x86}, Ref{"OVR:NEST", 0x85}}) {
        const auto at = s.find(std::string(r.label) + '\0');
        ASSERT_NE(at, std::string::npos) << r.label;
        // The reference is the byte just past the label's terminating NUL.
        EXPECT_EQ(static_cast<unsigned char>(s[at + std::strlen(r.label) + 1]), r.byte) << r.label;
    }

    // Such a declaration makes a file that opens again.
    TempDir dir;
    // Creating and then opening a real file shows that the layout with overlays is accepted, not
    // just encoded.
    KeyedFile f(d, dir.file("OVER.DAT"));
    f.CREATE();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
}

TEST(StoredStructure, OverlayReferencesComeFromOverEntry)
{
    // Entries: 1 A LONG at 0, 2 G GROUP at 4 of {3 B SHORT at 4, 4 C SHORT
    // at 6}, 5 X SHORT over something, 6 Y BYTE at 8.
    struct Case {
        const char* what;
        std::uint32_t overEntry;
        std::uint32_t offset;
        int reference;  // 0: refused
    };
    const Case cases[] = {
        {"over the group", 2, 4, 0x82},
        {"over the first field", 1, 0, 0x81},
        {"over a member", 4, 6, 0x84},
        {"no entry: the first plain field at its offset", 0, 4, 0x83},
        {"itself", 5, 0, 0},
        {"a later entry", 6, 8, 0},
        {"elsewhere than its offset", 4, 4, 0},
        {"no entry and nothing at its offset", 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // X is entry 5, placed after the group and its two members, and is marked as an overlay of
        // entry c.overEntry at c.offset.
        FieldInfo x = row("T:X", FieldType::Short, 2, c.offset);
        x.overlay = true;
        x.overEntry = c.overEntry;
        FileDeclaration d("T", "T");
        // The group row's last argument, 2, makes B and C its members. With X not taking its own
        // space, Y at 8 follows C.
        d.fields({row("T:A", FieldType::Long, 4, 0), row("T:G", FieldType::Group, 4, 4, 0, 2),
                  row("T:B", FieldType::Short, 2, 4), row("T:C", FieldType::Short, 2, 6), x,
                  row("T:Y", FieldType::Byte, 1, 8)});
        std::string s, why;
        if (!c.reference) {
            EXPECT_FALSE(writeStoredStructure(d, s, &why));
            EXPECT_NE(why.find("T:X"), std::string::npos) << why;
            continue;
        }
        const FileDeclaration back = roundTrip(d, s);
        const auto at = s.find(std::string("T:X") + '\0');
        ASSERT_NE(at, std::string::npos);
        // The reference is 4 bytes past the label's start: the 3 characters of "T:X" and the NUL.
        EXPECT_EQ(static_cast<unsigned char>(s[at + 4]), c.reference);
        ASSERT_EQ(back.fieldRows().size(), 6u);
        // The reader stores the low seven bits as overEntry. So the case written with entry 0
        // reads back as entry 3, the field B found at offset 4.
        EXPECT_EQ(back.fieldRows()[4].overEntry, std::uint32_t(c.reference & 0x7F));
        // Y keeping offset 8 shows that the overlaid X did not advance the running offset.
        EXPECT_EQ(back.fieldRows()[5].offset, 8u);
    }
}

TEST(StoredStructure, MemoBytesAndNamesReadBackAsStored)
{
    struct Case {
        int attribute;
        const char* name;
    };
    const std::string original = storedStructure(historyDeclaration());
    const std::string memo = bytes({0x03, 0x40, 0x9C, 0, 0, 0}) + "UPG:FMT" + '\0';
    // The attribute bytes include 0x00 and 0x05 besides the writer's own bits, and some names are
    // non-empty. The reader must keep each as stored.
    for (const Case& c : {Case{0x01, ""}, Case{0x03, "FORMATS"}, Case{0x02, ""}, Case{0x00, "X"}, Case{0x05, "BLOBNAME"}}) {
        SCOPED_TRACE(c.attribute);
        std::string s = original;
        s.replace(s.find(memo), memo.size(),
                  bytes({c.attribute, 0x40, 0x9C, 0, 0}) + c.name + '\0' + "UPG:FMT" + '\0');
        FileDeclaration back;
        std::string why;
        ASSERT_TRUE(readStoredStructure(s, back, &why)) << why;
        ASSERT_EQ(back.memos().size(), 1u);
        EXPECT_EQ(back.memos()[0].flags, c.attribute);
        EXPECT_EQ(back.memos()[0].externalName, c.name);
        EXPECT_EQ(back.memos()[0].label, "UPG:FMT");
        // Writing the read declaration must reproduce the patched bytes, so the attribute and name
        // are carried through unchanged.
        EXPECT_EQ(storedStructure(back), s);
    }
}

TEST(StoredStructure, FloatsOfTheOtherLayoutAreReadAsTheirBytes)
{
    // A LONG and a REAL patched to codes 0x0D and 0x0E: no parameters follow,
    // the fields take 4 and 8 bytes, and the fields after them keep their place.
    FileDeclaration d("F", "F");
    d.fields({row("F:SINGLE", FieldType::Long, 4, 0), row("F:DOUBLE", FieldType::Real, 8, 4),
              row("F:TAIL", FieldType::String, 5, 12)});
    struct Case {
        const char* label;
        int code;
        std::uint32_t size, offset;
    };
    const Case cases[] = {{"F:SINGLE", 0x0D, 4, 0}, {"F:DOUBLE", 0x0E, 8, 4}};
    std::string s = storedStructure(d);
    // For these LONG and REAL entries the type code is the byte two before the label, and it is
    // overwritten with 0x0D or 0x0E.
    for (const Case& c : cases) s[s.find(std::string(c.label) + '\0') - 2] = char(c.code);
    FileDeclaration back;
    std::vector<std::uint8_t> codes;
    std::string why;
    // The fourth argument receives each field's type code as stored. It shows the codes were read
    // as written, while the rows get 4 and 8 bytes.
    ASSERT_TRUE(readStoredStructure(s, back, &why, &codes)) << why;
    ASSERT_EQ(back.fieldRows().size(), 3u);
    EXPECT_EQ(codes, (std::vector<std::uint8_t>{0x0D, 0x0E, 0x12}));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].label);
        EXPECT_EQ(back.fieldRows()[i].size, cases[i].size);
        EXPECT_EQ(back.fieldRows()[i].offset, cases[i].offset);
    }
    EXPECT_EQ(back.fieldRows()[2].offset, 12u);
    // TAIL keeps offset 12 after the 4- and 8-byte floats, and its 5 bytes make the record length
    // 17.
    EXPECT_EQ(back.recordLength(), 17u);
}

TEST(StoredStructure, TheWriterRefusesWhatTheFormatCannotHold)
{
    auto withKeys = [](int n) {
        FileDeclaration d("K", "K");
        d.fields({row("K:A", FieldType::Long, 4, 0)});
        for (int k = 0; k < n; ++k) d.key("K:K" + std::to_string(k), {"K:A"}, KeyFlag::Dup);
        return d;
    };
    auto withMemos = [](int n) {
        FileDeclaration d("M", "M");
        d.fields({row("M:A", FieldType::Long, 4, 0)});
        for (int m = 0; m < n; ++m) d.memo("M:M" + std::to_string(m), 100);
        return d;
    };
    // Fields with long labels, the last one padded so that the structure has
    // exactly `total` bytes.
    auto ofSize = [](std::size_t total) {
        auto build = [](std::size_t pad) {
            std::vector<FieldInfo> rows;
            for (std::uint32_t i = 0; i < 150; ++i) {
                std::string label = "B:F" + std::to_string(i) + std::string(250, 'X');
                if (i == 149) label += std::string(pad, 'P');
                FieldInfo f = row("", FieldType::Byte, 1, i);
                f.name = label;
                rows.push_back(f);
            }
            FileDeclaration d("B", "B");
            d.fields(rows);
            return d;
        };
        const std::size_t base = storedStructure(build(0)).size();
        return build(total - base);
    };
    auto withComponents = [](int n) {
        FileDeclaration d("C", "C");
        d.fields({row("C:A", FieldType::Long, 4, 0)});
        KeyDecl k;
        k.label = "C:KEY";
        // Every component is field 0 ascending. Only the count matters for the limit.
        k.components.assign(std::size_t(n), KeyComponent{0, false});
        d.addKey(k);
        return d;
    };
    auto withString = [](std::uint32_t size) {
        FileDeclaration d("S", "S");
        d.fields({row("S:TEXT", FieldType::String, size, 0)});
        return d;
    };
    struct Case {
        const char* what;
        FileDeclaration decl;
        const char* refusal;  // nullptr: written
    };
    // Each limit is probed at its last accepted value and the first refused one: 64 keys, 128
    // memos, 39999 bytes, 255 components, a 255-byte owner and a 65535-byte string.
    const Case cases[] = {
        {"64 keys", withKeys(64), nullptr},
        {"65 keys", withKeys(65), "65 keys"},
        {"300 keys (no wrapped count)", withKeys(300), "300 keys"},
        {"128 memos", withMemos(128), nullptr},
        {"129 memos", withMemos(129), "129 memos"},
        {"39999 bytes", ofSize(39999), nullptr},
        {"40000 bytes", ofSize(40000), "40000 bytes"},
        {"255 components", withComponents(255), nullptr},
        {"256 components", withComponents(256), "256 components"},
        {"255-byte owner", withKeys(0).owner(std::string(255, 'o')), nullptr},
        {"256-byte owner", withKeys(0).owner(std::string(256, 'o')), "owner"},
        {"a 65535-byte string", withString(65535), nullptr},
        {"a 65536-byte string", withString(65536), "S:TEXT"},
        {"a zero byte in the options", withKeys(0).driverOptions(std::string("A\0B", 3)), "zero byte"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // s starts out non-empty, so a refusal is seen to clear the output and not just leave it
        // alone.
        std::string s = "old", why;
        const bool written = writeStoredStructure(c.decl, s, &why);
        if (c.refusal) {
            EXPECT_FALSE(written);
            EXPECT_TRUE(s.empty());
            EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
        } else {
            ASSERT_TRUE(written) << why;
            // Every accepted structure must fit within maxStoredStructureBytes and read back to
            // the same bytes.
            EXPECT_LE(s.size(), maxStoredStructureBytes);
            FileDeclaration back;
            EXPECT_TRUE(readStoredStructure(s, back, &why)) << why;
            EXPECT_EQ(storedStructure(back), s);
        }
    }
    // Without the bound the bytes are still there for a caller that reports
    // the size itself.
    EXPECT_EQ(storedStructure(ofSize(40000)).size(), 40000u);
}

}  // namespace
