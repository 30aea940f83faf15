// Stored structures: the byte encodings of the format, the round trip of a
// declaration, the 16-bit form, and damaged bytes that never crash the reader.
#include "keyed_test_support.h"

#include "platform/stored_structure.h"

#include <gtest/gtest.h>

#include <random>

using namespace platform;
using namespace keyedtest;

namespace {

// Each int is cut to a char, so tests can splice raw bytes with names and terminators.
std::string bytes(std::initializer_list<int> list)
{
    std::string s;
    for (int b : list) s.push_back(char(b));
    return s;
}

// The structure history's table: 140 bytes, two unique NOCASE keys, a binary memo.
FileDeclaration historyDeclaration()
{
    FileDeclaration d("Upg2", "UPG");
    // These chained settings show up in the file block that KeyAndMemoBlocks checks.
    d.driver("Tps").owner("history owner").encrypt().create();
    // The seven fields lie end to end from offset 0, giving the 140-byte record.
    d.fields({row("UPG:LABEL", FieldType::String, 50, 0), row("UPG:PREFIX", FieldType::String, 20, 50),
              row("UPG:DRIVER", FieldType::String, 10, 70), row("UPG:VERSION", FieldType::Short, 2, 80),
              row("UPG:EXTRA1", FieldType::Long, 4, 82), row("UPG:EXTRA2", FieldType::Long, 4, 86),
              row("UPG:EXTRA3", FieldType::String, 50, 90)});
    d.key("UPG:KEY", {"UPG:LABEL", "UPG:VERSION"}, KeyFlag::Nocase);
    d.key("UPG:PREKEY", {"UPG:PREFIX", "UPG:VERSION"}, KeyFlag::Nocase);
    d.memo("UPG:FMT", 40000, 0x01 | 0x02);
    return d;
}

TEST(StoredStructure, FieldEntriesUseTheRuntimesEncodings)
{
    FileDeclaration d("X", "X");
    FieldInfo arr = row("ASS:DEPREC", FieldType::Decimal, 6, 58, 2);
    // Only the first dimension is set, making ASS:DEPREC an array of 12.
    arr.dims[0] = 12;
    d.fields({row("UPG:LABEL", FieldType::String, 50, 0), row("ASS:RATE", FieldType::Decimal, 6, 50, 2), arr,
              row("X:BIG", FieldType::String, 300, 130), row("X:HUGE", FieldType::String, 10000, 430)});
    const std::string s = storedStructure(d);
    // Each check looks for the entry's leading bytes followed at once by its name and zero, so the
    // encoding and the name's place are both tested. find is used because an entry's position
    // depends on the entries before it.
    EXPECT_NE(s.find(bytes({0x12, 0x02, 0x20, 0x32}) + "UPG:LABEL" + '\0'), std::string::npos);
    EXPECT_NE(s.find(bytes({0x0A, 0x02, 0x06, 0x02}) + "ASS:RATE" + '\0'), std::string::npos);
    EXPECT_NE(s.find(bytes({0x0A, 0x12, 0x06, 0x02}) + "ASS:DEPREC" + '\0' + bytes({0x01, 0x0C})), std::string::npos);
    EXPECT_NE(s.find(bytes({0x12, 0x02, 0x21, 0x2C}) + "X:BIG"), std::string::npos);           // 300: 2-byte form
    EXPECT_NE(s.find(bytes({0x12, 0x02, 0x40, 0x27, 0x10}) + "X:HUGE"), std::string::npos);    // 10000: MSB first
}

TEST(StoredStructure, FileBlockOfAPlainFile)
{
    FileDeclaration d("Control", "CNT");
    d.create().reclaim().thread().oem();
    d.fields({row("CNT:COY_NAME", FieldType::String, 35, 0)});
    const std::string s = storedStructure(d);
    const std::string head = "1Qln" + bytes({0, 0, 0x3C, 0, 0, 35, 0, 0, 0});
    ASSERT_GE(s.size(), head.size() + 14);
    EXPECT_EQ(s.substr(0, head.size()), head);
    // Layout header: GROUP, flags, record size, entries, length with header.
    EXPECT_EQ(s.substr(head.size(), 10), bytes({0x16, 0, 35, 0, 0, 0, 1, 0, 0, 0}));
    // The byte after the 10-byte layout header must equal the length from that header to the end,
    // so the layout block is last.
    EXPECT_EQ(std::size_t(static_cast<unsigned char>(s[head.size() + 10])), s.size() - head.size());
}

TEST(StoredStructure, KeyAndMemoBlocks)
{
    const std::string s = storedStructure(historyDeclaration());
    // Owner present + ENCRYPT + CREATE; two keys; one memo; 140 bytes.
    const std::string fileBlock = "1Tps" + std::string(1, '\0') + "history owner" + '\0' + bytes({0x07, 2, 1, 140, 0, 0, 0});
    EXPECT_EQ(s.substr(0, fileBlock.size()), fileBlock);
    const std::string key = bytes({2, 0x04, 0, 0, 0, 0}) + "UPG:KEY" + '\0' + bytes({1, 0, 0, 0, 4, 0, 0, 0});
    EXPECT_NE(s.find(key), std::string::npos);
    const std::string memo = bytes({0x03, 0x40, 0x9C, 0, 0, 0}) + "UPG:FMT" + '\0';
    EXPECT_NE(s.find(memo), std::string::npos);
}

TEST(StoredStructure, RoundTripKeepsEverythingTheFormatCarries)
{
    // The third declaration adds an owner and encryption to testDeclaration, so both settings go
    // through the round trip.
    for (const FileDeclaration& d : {testDeclaration(), historyDeclaration(), testDeclaration().owner("QUILMA").encrypt()}) {
        const std::string s = storedStructure(d);
        FileDeclaration back;
        std::string why;
        // On failure, why receives the reader's reason and the test prints it.
        ASSERT_TRUE(readStoredStructure(s, back, &why)) << d.label() << ": " << why;
        EXPECT_TRUE(sameStoredLayout(back, d)) << d.label();
        // Writing the read-back declaration again must give the very same bytes.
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
    s += bytes({1, 0x05, 0x00}) + std::string(1, '\0') + "ABC:KEY" + '\0' + bytes({0xFF, 0xFF});  // descending field 1
    s += bytes({0x01, 0x07, 0xD0}) + std::string(1, '\0') + "ABC:NOTES" + '\0';
    std::string layout = bytes({0x06, 0x02}) + "ABC:NUM" + '\0' + bytes({0x12, 0x12, 0x04}) + "ABC:CODES" + '\0' + bytes({1, 2});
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

TEST(StoredStructure, DamagedBytesAreRefusedNotCrashedOn)
{
    const std::string good = storedStructure(testDeclaration());
    FileDeclaration d;
    // Every proper prefix, the empty one included, must be refused.
    for (std::size_t n = 0; n < good.size(); ++n)
        EXPECT_FALSE(readStoredStructure(good.substr(0, n), d)) << "cut at " << n;
    // A fixed seed makes a failing case repeat on every run.
    std::mt19937 random(7);
    for (int i = 0; i < 2000; ++i) {
        std::string bad = good;
        // Each trial overwrites three random positions with random bytes.
        for (int k = 0; k < 3; ++k) bad[random() % bad.size()] = char(random());
        readStoredStructure(bad, d);  // any answer, but no crash and no overrun
    }
    std::string badType = good;
    // A byte 14 places before the TST:CODES name is overwritten. The reader must refuse the
    // result, not accept it.
    badType[good.find("TST:CODES") - 14] = 0x0C;  // no such type code
    EXPECT_FALSE(readStoredStructure(badType, d));
}

}  // namespace
