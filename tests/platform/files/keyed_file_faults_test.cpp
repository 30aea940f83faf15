// Keyed files under injected faults and left-overs: a directory sync that
// fails after the commit point, damaged encrypted files, and super-journals
// left by crashed transactions.
#include "keyed_test_support.h"

#include "platform/files/same_owner_files.h"
#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"
#include "platform/values/logical_thread.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>

using namespace platform;
using namespace keyedtest;

namespace {

// The default file system of SQLite with one fault: the directory's sync
// after a super-journal is deleted fails (the deletion itself happens).
struct FailingDirectorySync {
    FailingDirectorySync()
    {
        real = sqlite3_vfs_find(nullptr);
        shim = *real;
        shim.zName = "tarvel-failing-dirsync";
        shim.xDelete = [](sqlite3_vfs*, const char* path, int dirSync) {
            const bool super = std::strstr(path, "-mj") != nullptr;
            const int rc = real->xDelete(real, path, super ? 0 : dirSync);
            return rc == SQLITE_OK && super && dirSync ? SQLITE_IOERR_DIR_FSYNC : rc;
        };
        sqlite3_vfs_register(&shim, 1);
    }
    ~FailingDirectorySync()
    {
        sqlite3_vfs_unregister(&shim);
        sqlite3_vfs_register(real, 1);
    }
    static inline sqlite3_vfs* real = nullptr;
    sqlite3_vfs shim{};
};

TEST(TransactionFaults, ADirectorySyncFailingAfterTheCommitPointIsAWarning)
{
    TempDir dir;
    KeyedFile a(testDeclaration(), dir.file("A.DAT")), b(testDeclaration(), dir.file("B.DAT"));
    for (KeyedFile* f : {&a, &b}) {
        f->CREATE();
        f->OPEN(AccessMode::Shared);
    }
    {
        FailingDirectorySync fault;
        LOGOUT(2, {&a, &b});
        ASSERT_EQ(ERRORCODE(), 0);
        for (KeyedFile* f : {&a, &b}) {
            fill(*f, "T1", "", "in the transaction", 1);
            f->ADD();
        }
        COMMIT();
        EXPECT_EQ(ERRORCODE(), 0) << ERROR() << " " << FILEERROR();
        EXPECT_EQ(FILEERRORCODE(), SQLITE_IOERR_DIR_FSYNC);
        EXPECT_FALSE(inTransaction());
    }
    for (KeyedFile* f : {&a, &b}) {
        f->CLOSE();
        f->OPEN(AccessMode::Shared);
        EXPECT_EQ(f->RECORDS(), 1) << f->NAME();
    }
}

TEST(TransactionFaults, ResolvedSuperJournalsAreClearedAway)
{
    TempDir dir;
    KeyedFile a(testDeclaration(), dir.file("A.DAT"));
    a.CREATE();
    a.OPEN(AccessMode::Shared);
    const std::string resolved = dir.file(".tarvel.anchor-mj1A2B3C4D");
    const std::string pending = dir.file(".tarvel.anchor-mj5E6F7A8B");
    const std::string gone = dir.file("GONE.DAT-journal"), hot = dir.file("HOT.DAT-journal");
    // One lists a journal that is gone; the other's journal still names it
    // (its file not yet rolled back): that one must stay.
    { std::ofstream(resolved, std::ios::binary) << gone << '\0'; }
    { std::ofstream(pending, std::ios::binary) << hot << '\0'; }
    { std::ofstream(hot, std::ios::binary) << "journal pages ... " << pending << '\0'; }
    LOGOUT(1, {&a});
    ASSERT_EQ(ERRORCODE(), 0);
    COMMIT();
    EXPECT_FALSE(std::filesystem::exists(resolved));
    EXPECT_TRUE(std::filesystem::exists(pending));
}

TEST(KeyedFileDamage, DamagedEncryptedFilesGive36EvenInTheirFirstPageAndAWrongKey47)
{
    TempDir dir;
    const std::string name = dir.file("E.DAT");
    auto create = [&] {
        std::filesystem::remove(name);
        KeyedFile f(testDeclaration().owner("QUILMA").encrypt(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        f.STREAM();
        for (int i = 0; i < 300; ++i) {
            fill(f, "K" + std::to_string(i), "", "desc " + std::to_string(i), i);
            f.ADD();
        }
        f.FLUSH();
    };
    auto openAndRead = [&](const std::string& owner) {
        KeyedFile f(testDeclaration().owner(owner).encrypt(), name);
        f.OPEN(AccessMode::Shared);
        int code = ERRORCODE();
        for (KeyId k : {KeyId{-1}, f.KEY("TST:BY_CODE"), f.KEY("TST:BY_DESC")}) {
            if (code != 0) break;
            if (k.index < 0) f.SET(); else f.SET(k);
            for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {}
            if (ERRORCODE() != err::RecordNotAvailable) code = ERRORCODE();
        }
        return code;
    };
    // Whether the open was refused for its owner password alone.
    auto ownerRefused = [&](const std::string& owner) {
        KeyedFile f(testDeclaration().owner(owner).encrypt(), name);
        f.OPEN(AccessMode::Shared);
        return f.ownerRefused();
    };
    create();
    EXPECT_EQ(openAndRead("QUILMA"), 0);
    EXPECT_EQ(openAndRead("WRONG"), err::InvalidRecordDeclaration);
    EXPECT_TRUE(ownerRefused("WRONG"));
    EXPECT_FALSE(ownerRefused("QUILMA"));
    const long size = long(std::filesystem::file_size(name));
    // Damage anywhere past the first page: the key still opens that page
    // (a page that no read reaches goes unnoticed).
    for (long at = 4096; at < size; at += 2048) {
        create();
        {
            std::fstream io(name, std::ios::binary | std::ios::in | std::ios::out);
            io.seekp(at);
            io.write("damage", 6);
        }
        const int code = openAndRead("QUILMA");
        EXPECT_TRUE(code == 0 || code == err::InvalidDataFile || code == err::KeyFileRebuild)
            << "damage at " << at << " gave " << code;
    }
    // Damage in the first page, past its plain salt: the key still passes
    // the other pages' checks, so it is damage (36), not a wrong key; a
    // wrong key on that damaged file still fails every page (47).
    for (long at : {16L, 100L, 2000L, 4000L}) {
        create();
        {
            std::fstream io(name, std::ios::binary | std::ios::in | std::ios::out);
            io.seekp(at);
            io.write("damage", 6);
        }
        EXPECT_EQ(openAndRead("QUILMA"), err::InvalidDataFile) << "damage at " << at;
        EXPECT_FALSE(ownerRefused("QUILMA")) << "damage, not another owner password, at " << at;
        EXPECT_EQ(openAndRead("WRONG"), err::InvalidRecordDeclaration) << "damage at " << at;
        EXPECT_TRUE(ownerRefused("WRONG")) << "damage at " << at;
    }
    // A file cut short is damage whatever the key.
    create();
    std::filesystem::resize_file(name, std::uintmax_t(size - 100));
    EXPECT_EQ(openAndRead("WRONG"), err::InvalidDataFile);
}

// The owner refusal is the one answer every OPEN gives a file its owner
// password opens no page of, whoever opens it: called once, with the file
// as it is on disk, after the open failed and its locks were let go; never
// for damage, another declaration or a missing file, and never inside a
// pass that reports such files itself (on its own logical thread only).
TEST(KeyedFileDamage, EveryOpenHandsAFileUnderAnotherOwnerToTheOwnerRefusal)
{
    TempDir dir;
    const std::string name = dir.file("E.DAT");
    const std::string superfile = dir.file("S.TPS") + "\\!tab";
    for (const std::string& made : {name, superfile}) {
        KeyedFile f(testDeclaration().owner("QUILMA").encrypt(), made);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << made;
    }
    auto anotherLayout = [] {
        FileDeclaration d("Tests", "TST");
        d.version(1).create();
        d.fields({row("TST:CODE", FieldType::String, 10, 0)});
        return d;
    };
    std::vector<std::string> refused;
    setOwnerRefusal([&](const std::string& pathOnDisk) {
        refused.push_back(pathOnDisk);
        KeyedFile again(testDeclaration().owner("QUILMA").encrypt(), name);
        again.OPEN(AccessMode::Exclusive);
        EXPECT_EQ(ERRORCODE(), 0) << "the refused open holds no lock";
    });
    struct Uninstall {
        ~Uninstall() { setOwnerRefusal(nullptr); }
    } uninstall;
    enum class Scope { None, ThisThread, AnotherThread };
    struct Row {
        const char* what;
        FileDeclaration declaration;
        std::string diskName;
        Scope reported;
        int code;
        bool refusedByOwner;
        std::string told;   // what the refusal is given: the file as it is on disk
    } rows[] = {
        {"another owner password", testDeclaration().owner("WRONG").encrypt(), name, Scope::None,
         err::InvalidRecordDeclaration, true, name},
        {"a superfile's table", testDeclaration().owner("WRONG").encrypt(), superfile, Scope::None,
         err::InvalidRecordDeclaration, true, dir.file("S.TPS~tab")},
        {"in a pass that reports it", testDeclaration().owner("WRONG").encrypt(), name, Scope::ThisThread,
         err::InvalidRecordDeclaration, true, ""},
        {"while another thread's pass reports", testDeclaration().owner("WRONG").encrypt(), name,
         Scope::AnotherThread, err::InvalidRecordDeclaration, true, name},
        {"the right one", testDeclaration().owner("QUILMA").encrypt(), name, Scope::None, 0, false, ""},
        {"another declaration", anotherLayout().owner("QUILMA").encrypt(), name, Scope::None,
         err::InvalidRecordDeclaration, false, ""},
        {"no file", testDeclaration().owner("WRONG").encrypt(), dir.file("NONE.DAT"), Scope::None,
         err::FileNotFound, false, ""},
    };
    for (const Row& r : rows) {
        refused.clear();
        KeyedFile f(r.declaration, r.diskName);
        {
            std::optional<OwnerRefusalsReported> pass;
            if (r.reported == Scope::ThisThread) pass.emplace();
            if (r.reported == Scope::AnotherThread) {
                setCurrentLogicalThread(2);
                pass.emplace();
                setCurrentLogicalThread(1);
            }
            f.OPEN(AccessMode::Shared);
        }
        EXPECT_EQ(ERRORCODE(), r.code) << r.what;
        EXPECT_EQ(f.ownerRefused(), r.refusedByOwner) << r.what;
        if (r.refusedByOwner) {
            EXPECT_EQ(ERROR(), EveryPageFailsText) << r.what;
        }
        EXPECT_EQ(refused, r.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{r.told}) << r.what;
    }
    // Damage in the first page with the right key is damage, not a refusal.
    {
        std::fstream io(name, std::ios::binary | std::ios::in | std::ios::out);
        io.seekp(100);
        io.write("damage", 6);
    }
    refused.clear();
    KeyedFile damaged(testDeclaration().owner("QUILMA").encrypt(), name);
    damaged.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::InvalidDataFile);
    EXPECT_TRUE(refused.empty());
}

// A file whose salt (its first 16 bytes) was overwritten fails every page
// under the right password, as a file of another password does. Another
// file that the same password protects tells them apart: when the password
// opens that one, the file is damaged (36, nobody refused); when it opens
// none of those named (another password's file, a damaged one, none at
// all), the file stays refused.
TEST(KeyedFileDamage, ADamagedSaltIsDamageWhenThePasswordOpensAnotherFileItProtects)
{
    TempDir dir;
    auto make = [&](const char* file, const char* owner) {
        KeyedFile f(testDeclaration().owner(owner).encrypt(), dir.file(file));
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << file;
    };
    auto damageSalt = [&](const char* file) {
        std::fstream io(dir.file(file), std::ios::binary | std::ios::in | std::ios::out);
        io.write("sixteen bytes!!!", 16);
    };
    make("SALT.DAT", "QUILMA");
    make("SOUND.DAT", "QUILMA");
    make("ALSO.DAT", "QUILMA");
    make("OTHER.DAT", "WRONG");
    make("OTHER2.DAT", "WRONG");
    damageSalt("SALT.DAT");
    damageSalt("ALSO.DAT");
    int refusals = 0;
    setOwnerRefusal([&](const std::string&) { ++refusals; });
    std::vector<std::string> named;
    setSameOwnerFiles("tests", [&](const KeyedFile&) { return named; });
    struct Uninstall {
        ~Uninstall()
        {
            setOwnerRefusal(nullptr);
            setSameOwnerFiles("tests", nullptr);
        }
    } uninstall;
    struct Row {
        const char* what;
        std::vector<std::string> named;
        int code;
    } rows[] = {
        {"nothing else named", {}, err::InvalidRecordDeclaration},
        {"itself", {dir.file("SALT.DAT")}, err::InvalidRecordDeclaration},
        {"a file of another password", {dir.file("OTHER.DAT")}, err::InvalidRecordDeclaration},
        {"one damaged the same way, one missing", {dir.file("ALSO.DAT"), dir.file("NONE.DAT")},
         err::InvalidRecordDeclaration},
        {"a sound one after those", {dir.file("OTHER.DAT"), dir.file("ALSO.DAT"), dir.file("SOUND.DAT")},
         err::InvalidDataFile},
        {"a sound one past the few tried",
         {dir.file("OTHER.DAT"), dir.file("ALSO.DAT"), dir.file("OTHER2.DAT"), dir.file("SOUND.DAT")},
         err::InvalidRecordDeclaration},
    };
    for (const Row& r : rows) {
        named = r.named;
        refusals = 0;
        KeyedFile f(testDeclaration().owner("QUILMA").encrypt(), dir.file("SALT.DAT"));
        f.OPEN(AccessMode::Shared);
        EXPECT_EQ(ERRORCODE(), r.code) << r.what;
        EXPECT_EQ(f.ownerRefused(), r.code == err::InvalidRecordDeclaration) << r.what;
        EXPECT_EQ(refusals, f.ownerRefused() ? 1 : 0) << r.what;
    }
}

}  // namespace
