// The page check of encrypted files: each page judged as the cipher's own
// integrity check judges it (pages damaged here and there, a wrong key, a
// wrong salt), from a bounded sample of pages whatever the file's size, so
// a 3 GiB file whose pages all fail is judged from a few dozen pages.
#include "keyed_test_support.h"

#include "platform/files/file_key.h"
#include "platform/files/page_check.h"
#include "platform/files/sqlite_db.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

using namespace platform;
using namespace keyedtest;

namespace {

// The pages the cipher's own check lists as failing under `key`.
std::set<std::int64_t> failingByTheCipher(const std::string& path, const std::string& key)
{
    std::set<std::int64_t> failing;
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    const std::string raw = sqlcipherRawKey(key);
    EXPECT_EQ(sqlite3_key_v2(db, "main", raw.data(), int(raw.size())), SQLITE_OK);
    sqlite3_stmt* s = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db, "PRAGMA cipher_integrity_check", -1, &s, nullptr), SQLITE_OK);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const std::string text = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        if (const auto at = text.find("failed for page "); at != std::string::npos)
            failing.insert(std::stoll(text.substr(at + 16)));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    return failing;
}

// An encrypted file of a few dozen pages; its key and salt.
std::string madeFile(const std::string& name)
{
    KeyedFile f(testDeclaration().owner("QUILMA").encrypt(), name);
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    f.STREAM();
    for (int i = 0; i < 400; ++i) {
        fill(f, "K" + std::to_string(i), "", std::string(18, char('a' + i % 26)), i);
        f.memo("TST:NOTES") = std::string(150, char('A' + i % 26));
        f.ADD();
    }
    f.FLUSH();
    f.CLOSE();
    std::string key;
    EXPECT_TRUE(deriveFileKey("QUILMA", fileSaltOf(f.databasePath()), key));
    return key;
}

void overwrite(const std::string& path, std::int64_t at, const std::string& bytes)
{
    std::fstream io(path, std::ios::binary | std::ios::in | std::ios::out);
    io.seekp(at);
    io.write(bytes.data(), std::streamsize(bytes.size()));
}

TEST(PageCheck, EachPageIsJudgedAsTheCiphersOwnCheckJudgesIt)
{
    TempDir dir;
    const std::string name = dir.file("E.DAT");
    const std::string key = madeFile(name);
    // Damage in the first page past its salt, and in a few others: in the
    // cipher text, the IV and the check itself.
    for (std::int64_t at : {100LL, 2 * 4096 + 10LL, 5 * 4096 + 4020LL, 7 * 4096 + 4090LL})
        overwrite(name, at, "damage");
    std::string wrongKey = key;
    wrongKey[0] = char(wrongKey[0] ^ 1);
    std::string wrongSalt = key;
    wrongSalt[FileKeyBytes] = char(wrongSalt[FileKeyBytes] ^ 1);
    for (const std::string* k : std::initializer_list<const std::string*>{&key, &wrongKey, &wrongSalt}) {
        SCOPED_TRACE(k == &key ? "the file's key" : k == &wrongKey ? "another key" : "another salt");
        const std::set<std::int64_t> expected = failingByTheCipher(name, *k);
        const PageCheck check(name, *k);
        ASSERT_TRUE(check.ready());
        ASSERT_GT(check.pages(), 10);
        std::set<std::int64_t> failing;
        for (std::int64_t p = 1; p <= check.pages(); ++p)
            if (!check.passes(p)) failing.insert(p);
        EXPECT_EQ(failing, expected);
        if (k == &key) {
            EXPECT_EQ(failing, (std::set<std::int64_t>{1, 3, 6, 8}));
        }
        EXPECT_EQ(somePageAuthenticates(name, *k), k == &key);
    }
}

TEST(PageCheck, TheSampleIsBoundedAndSpreadOverTheFile)
{
    struct Row {
        std::int64_t pages;
        std::size_t count;
    } rows[] = {{0, 0}, {1, 1}, {32, 32}, {33, 32}, {786432, 32}};   // 786432 pages: 3 GiB
    for (const Row& r : rows) {
        const std::vector<std::int64_t> sample = sampledPages(r.pages);
        EXPECT_EQ(sample.size(), r.count) << r.pages << " pages";
        EXPECT_TRUE(std::is_sorted(sample.begin(), sample.end()));
        if (sample.empty()) continue;
        EXPECT_EQ(sample.front(), 1);
        EXPECT_EQ(sample.back(), r.pages) << "the last page is among them";
        if (r.pages > 32) {
            EXPECT_EQ(std::vector<std::int64_t>(sample.begin(), sample.begin() + 8),
                      (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8}));
        }
    }
    // The page of the lock bytes (at 1 GiB), never written, is never taken.
    const std::int64_t lockPage = 0x40000000 / CipherPageSize + 1;
    for (std::int64_t pages : {lockPage, 8 + (lockPage - 8) * 24 / 3, 8 + (lockPage - 8) * 24})
        for (std::int64_t p : sampledPages(pages)) EXPECT_NE(p, lockPage) << pages << " pages";
}

// A file of 3 GiB: its pages all fail (another key), or its first ones pass
// (the file's key; the rest a hole). Either is told from the sample alone.
TEST(PageCheck, AHugeFileIsJudgedFromItsSample)
{
    TempDir dir;
    const std::string name = dir.file("HUGE.DAT");
    const std::string key = madeFile(name);
    std::filesystem::resize_file(name, std::uintmax_t(3) << 30);
    std::string wrongKey = key;
    wrongKey[0] = char(wrongKey[0] ^ 1);
    EXPECT_TRUE(somePageAuthenticates(name, key));
    EXPECT_FALSE(somePageAuthenticates(name, wrongKey));
}

}  // namespace
