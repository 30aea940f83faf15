// Key columns: the stored order of every field kind equals the runtime's
// order of the key, descending components reverse it, and blank keys are
// recognised for OPT.
#include "keyed_test_support.h"

#include "platform/files/keyed_key_codec.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform;
using namespace keyedtest;

namespace {

// SQLite's order of one column value: integers and reals by number, blobs by
// memcmp then length (what the store's indexes do).
int compareValue(const KeyValue& a, const KeyValue& b)
{
    if (a.kind != b.kind) return int(a.kind) - int(b.kind);
    switch (a.kind) {
    case KeyValue::Kind::Null: return 0;
    case KeyValue::Kind::Integer: return a.i < b.i ? -1 : a.i > b.i;
    case KeyValue::Kind::Real: return a.r < b.r ? -1 : a.r > b.r;
    case KeyValue::Kind::Blob: {
        const int c = std::memcmp(a.b.data(), b.b.data(), std::min(a.b.size(), b.b.size()));
        if (c) return c;
        return a.b.size() < b.b.size() ? -1 : a.b.size() > b.b.size();
    }
    }
    return 0;
}

int compareKeys(const KeyValues& a, const KeyValues& b)
{
    for (std::size_t i = 0; i < a.size(); ++i)
        if (int c = compareValue(a[i], b[i])) return c;
    return 0;
}

std::string image(std::string_view code, std::string_view desc, int group, long long cents)
{
    std::string r(45, ' ');
    putText(r, 0, 8, code);
    putText(r, 8, 5, "");
    putText(r, 13, 20, desc);
    putShort(r, 33, std::int16_t(group));
    putDecimal(r, 35, 6, cents);
    putLong(r, 41, 0);
    return r;
}

TEST(KeyedKeyCodec, StoredOrderIsTheKeysOrder)
{
    const FileDeclaration d = testDeclaration();
    const int byCode = d.keyIndex("TST:BY_CODE"), byDesc = d.keyIndex("TST:BY_DESC"),
              byGroup = d.keyIndex("TST:BY_GROUP"), byCost = d.keyIndex("TST:BY_COST");
    struct Case {
        int key;
        std::string lower, higher;  // images, lower sorts first (or equal when same)
        int expected;               // sign of compare(lower, higher)
    } cases[] = {
        {byCode, image("A", "", 0, 0), image("a", "", 0, 0), -1},        // case-sensitive
        {byCode, image("AB", "", 0, 0), image("AB ", "", 0, 0), 0},      // trailing blanks
        {byCode, image("AB", "", 0, 0), image("ABC", "", 0, 0), -1},     // prefix first
        {byDesc, image("", "apple", 0, 0), image("", "APPLE", 0, 0), 0}, // NOCASE
        {byDesc, image("", "\xe9t\xe9", 0, 0), image("", "\xc9T\xc9", 0, 0), 0},  // accented letters too
        {byGroup, image("Z", "", -2, 0), image("A", "", 1, 0), -1},      // signed number first
        {byCost, image("", "", 0, 100), image("", "", 0, -100), -1},     // descending: 1.00 before -1.00
        {byCost, image("", "", 0, -1), image("", "", 0, -100), -1},
        {byCost, image("", "", 0, 0), image("", "", 0, 0), 0},
    };
    for (const auto& c : cases) {
        const int got = compareKeys(extractKey(d, c.key, c.lower), extractKey(d, c.key, c.higher));
        EXPECT_EQ((got > 0) - (got < 0), c.expected) << d.keys()[std::size_t(c.key)].label;
    }
}

TEST(KeyedKeyCodec, DecimalOrderAcrossSignsAndWidths)
{
    // A 16-byte decimal has 31 digits: stored as ordered text, not an integer.
    FileDeclaration d("W", "W");
    d.fields({row("W:NARROW", FieldType::Decimal, 6, 0, 2), row("W:WIDE", FieldType::Decimal, 16, 6, 2)});
    d.key("W:N", {"W:NARROW"});
    d.key("W:W", {"W:WIDE"});
    const long long values[] = {-99999999, -100, -1, 0, 1, 5, 100, 99999999};
    for (int key = 0; key < 2; ++key) {
        std::vector<KeyValues> keys;
        for (long long v : values) {
            std::string r(22, '\0');
            putDecimal(r, 0, 6, v);
            putDecimal(r, 6, 16, v);
            keys.push_back(extractKey(d, key, r));
        }
        for (std::size_t i = 1; i < keys.size(); ++i)
            EXPECT_LT(compareKeys(keys[i - 1], keys[i]), 0) << "key " << key << " at " << values[i];
    }
}

TEST(KeyedKeyCodec, BlankKeysAndPositionBytesRoundTrip)
{
    const FileDeclaration d = testDeclaration();
    const int byCode = d.keyIndex("TST:BY_CODE"), byGroup = d.keyIndex("TST:BY_GROUP");
    EXPECT_TRUE(keyIsBlank(d, byCode, image("", "x", 5, 10)));
    EXPECT_FALSE(keyIsBlank(d, byCode, image("A", "", 0, 0)));
    EXPECT_TRUE(keyIsBlank(d, byGroup, image("", "", 0, 0)));
    EXPECT_FALSE(keyIsBlank(d, byGroup, image("", "", 3, 0)));

    const KeyValues v = extractKey(d, byGroup, image("Ab\"c", "", -7, 0));
    std::string bytes;
    appendKeyValues(bytes, v);
    std::size_t at = 0;
    KeyValues back;
    ASSERT_TRUE(readKeyValues(bytes, at, v.size(), back));
    EXPECT_EQ(back, v);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        at = 0;
        EXPECT_FALSE(readKeyValues(bytes.substr(0, cut), at, v.size(), back)) << cut;
    }
}

// Same leaf bytes stand for equal key values, so a writer may skip the
// extraction; any other difference (a changed leaf, an image too short for
// a leaf on one side only) says nothing and is reported as not the same.
TEST(KeyedKeyCodec, SameLeafBytesMeanEqualKeys)
{
    const FileDeclaration d = testDeclaration();
    const int byGroup = d.keyIndex("TST:BY_GROUP");
    const std::vector<KeyLeaf>& leaves = d.keyLeaves(byGroup);
    const std::string base = image("AB", "x", 3, 100);
    struct Case {
        std::string other;
        bool same;
    } cases[] = {
        {base, true},
        {image("AB", "other text", 3, -5), true},   // fields outside the key
        {image("AC", "x", 3, 100), false},          // a code leaf
        {image("ab", "x", 3, 100), false},          // equal under NOCASE, yet other bytes
        {image("AB", "x", 4, 100), false},          // the group leaf
        {base.substr(0, 20), false},                // a leaf cut off on one side
    };
    for (const auto& c : cases) {
        EXPECT_EQ(leavesSameBytes(leaves, base, c.other), c.same) << c.other;
        if (c.same) {
            EXPECT_EQ(extractKey(d, byGroup, base), extractKey(d, byGroup, c.other)) << c.other;
        }
    }
    EXPECT_TRUE(leavesSameBytes(leaves, base.substr(0, 20), base.substr(0, 20) + "zz")) << "cut off on both sides";
}

}  // namespace
