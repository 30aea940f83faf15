// The locks a station holds on a data file survive every read of that
// file's bytes beside its connection: a second keyed-file object opening it
// (the salt), the check of another file against it (its salt), the check of
// its pages, and the old-format probe. Another process's write stays
// refused while a write transaction or a backup's hold is open, and the
// system's lock table still lists this process's locks.
#include "keyed_test_support.h"

#include "platform/files/database_hold.h"
#include "platform/files/file_key.h"
#include "platform/files/page_check.h"
#include "platform/files/same_owner_files.h"
#include "platform/files/transaction.h"
#include "upgrade/old_data_file.h"

#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

FileDeclaration encrypted() { return testDeclaration().owner("QUILMA").encrypt(); }

// The start offsets of this process's POSIX locks on the file at `path`,
// from /proc/locks ("1: POSIX  ADVISORY  WRITE <pid> <maj>:<min>:<inode>
// <start> <end>"). The list is read piece by piece while other processes
// lock and unlock, so one reading may repeat or miss a line: it is read
// until two readings agree.
std::set<std::string> ownLocksOn(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return {};
    auto reading = [&] {
        std::set<std::string> starts;
        std::ifstream locks("/proc/locks");
        for (std::string line; std::getline(locks, line);) {
            std::istringstream words(line);
            std::string number, kind, advisory, type, id, start;
            long owner = 0;
            if (!(words >> number >> kind >> advisory >> type >> owner >> id >> start)) continue;
            if (kind == "POSIX" && owner == ::getpid() && std::stoull(id.substr(id.rfind(':') + 1)) == st.st_ino)
                starts.insert(start);
        }
        return starts;
    };
    std::set<std::string> last = reading();
    for (int tries = 0; tries < 50; ++tries) {
        std::set<std::string> next = reading();
        if (next == last) break;
        last = std::move(next);
    }
    return last;
}

// SQLite's RESERVED lock: a write lock on the byte after PENDING (1 GiB).
constexpr const char* ReservedByte = "1073741825";

// Another station: started before this process takes any lock (SQLite's
// knowledge of this process's locks must not cross the fork), it waits for
// 'g', tries one write to `name` within a short wait and answers 'w'
// (written) or 'r' (refused).
struct OtherStation {
    Child child;
    explicit OtherStation(const std::string& name)
        : child([name](Child& parent) {
              setKeyedWriteWait(200);
              KeyedFile f(encrypted(), name);
              f.OPEN(AccessMode::Shared);
              parent.send(ERRORCODE() == 0 ? 'o' : 'x');
              if (parent.receive() != 'g') return 1;
              fill(f, "OUTSIDE", "", "from another station", 9);
              f.ADD();
              parent.send(ERRORCODE() == 0 ? 'w' : 'r');
              return 0;
          })
    {
    }
    bool ready() { return child.receive() == 'o'; }
    char tryToWrite()
    {
        child.send('g');
        const char answer = child.receive();
        child.wait();
        return answer;
    }
};

void makeFile(const std::string& name, const char* owner = "QUILMA")
{
    KeyedFile f(testDeclaration().owner(owner).encrypt(), name);
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    fill(f, "FIRST", "", "made", 1);
    f.ADD();
    f.CLOSE();
}

// Each way this process reads a held file's bytes beside its connection.
struct Reader {
    const char* what;
    std::function<void(const std::string& held, TempDir& dir)> read;
};

std::vector<Reader> readers()
{
    return {
        {"a second keyed-file object opens and closes it",
         [](const std::string& held, TempDir&) {
             KeyedFile again(encrypted(), held);
             again.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
             EXPECT_EQ(ERRORCODE(), 0) << ERROR();
             again.CLOSE();
         }},
        {"another file is checked against it",
         [](const std::string& held, TempDir& dir) {
             // A file of another password: every page fails, and the held
             // file is the one that tells damage from another password.
             const std::string other = dir.file("OTHER.DAT");
             makeFile(other, "ANOTHER");
             setSameOwnerFiles("tests", [held](const KeyedFile&) { return std::vector<std::string>{held}; });
             KeyedFile f(encrypted(), other);
             f.OPEN(AccessMode::Shared);
             setSameOwnerFiles("tests", nullptr);
             EXPECT_EQ(ERRORCODE(), err::InvalidDataFile) << "the held file opened under the password";
         }},
        {"its pages are checked",
         [](const std::string& held, TempDir&) {
             std::string key;
             ASSERT_TRUE(deriveFileKey("QUILMA", fileSaltOf(held), key));
             EXPECT_TRUE(somePageAuthenticates(held, key));
         }},
        {"the old-format probe reads its header",
         [](const std::string& held, TempDir&) {
             std::string structure, problem;
             EXPECT_EQ(upgrade::ds_ImportQuillon(held, structure, problem), upgrade::OldDatFile::NotOld);
         }},
    };
}

// A file with one record, held by `hold` (a write transaction or a
// backup's hold), read beside its connection by each reader in turn: this
// process's locks on it stay as they were, and another station's write is
// refused until the hold ends.
void expectEveryReaderKeepsTheLocks(const std::function<void(const std::string& name)>& hold,
                                    const std::function<void()>& letGo)
{
    for (const Reader& r : readers()) {
        SCOPED_TRACE(r.what);
        TempDir dir;
        const std::string name = dir.file("HELD.DAT");
        makeFile(name);
        OtherStation other(name);
        ASSERT_TRUE(other.ready());
        hold(name);
        const auto before = ownLocksOn(name);
        ASSERT_FALSE(before.empty());

        r.read(name, dir);

        EXPECT_EQ(ownLocksOn(name), before) << "this process's locks are all still there";
        EXPECT_EQ(other.tryToWrite(), 'r') << "another station's write is still refused";
        letGo();
    }
}

TEST(StoreReads, AWriteTransactionKeepsItsLocksWhateverReadsTheFileBeside)
{
    std::unique_ptr<KeyedFile> writer;
    expectEveryReaderKeepsTheLocks(
        [&](const std::string& name) {
            writer = std::make_unique<KeyedFile>(encrypted(), name);
            writer->OPEN(AccessMode::Shared);
            LOGOUT(2, {writer.get()});
            ASSERT_EQ(ERRORCODE(), 0);
            fill(*writer, "INSIDE", "", "in the transaction", 2);
            writer->ADD();
            ASSERT_EQ(ERRORCODE(), 0);
            const auto held = ownLocksOn(name);
            ASSERT_EQ(held.count(ReservedByte), 1u) << "the write holds RESERVED";
        },
        [&] {
            COMMIT();
            EXPECT_EQ(ERRORCODE(), 0) << ERROR();
            EXPECT_EQ(writer->RECORDS(), 2) << "the transaction's write stands, the other's is not there";
            writer.reset();
        });
}

TEST(StoreReads, ABackupsHoldKeepsItsLockWhateverReadsTheFileBeside)
{
    DatabaseHold hold;
    int directory = -1;
    expectEveryReaderKeepsTheLocks(
        [&](const std::string& name) {
            const std::string dir = name.substr(0, name.rfind('/'));
            directory = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ASSERT_GE(directory, 0);
            struct stat st {};
            ASSERT_EQ(::stat(name.c_str(), &st), 0);
            ASSERT_TRUE(hold.open(directory, name.substr(name.rfind('/') + 1), st.st_dev, st.st_ino));
            ASSERT_EQ(hold.lockShared(), DatabaseHold::Lock::Taken);
        },
        [&] {
            hold.close();
            ::close(directory);
        });
}

}  // namespace
