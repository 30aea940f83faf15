// A process that ends by exit() while a logical thread holds a transaction
// over two files, the thread suspended either between its statements or
// inside its COMMIT (waiting for another process's reader to let go): the
// process ends with exit()'s status, nothing crashes on the way out, and
// both files keep what they held before the transaction. Between
// statements the transaction is rolled back before the process ends (no
// journal is left); inside the COMMIT the connection is left to the
// process's end, and its journals roll it back at the next open. A host
// of the library that uses the stores from a worker thread of its own gets
// the same end when another thread calls exit().
#include "counted_postings.h"
#include "keyed_test_support.h"
#include "tests/support/child_process.h"

#include "platform/files/sqlite_db.h"
#include "platform/files/transaction.h"
#include "platform/windows/headless.h"
#include "platform/windows/threads.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <malloc.h>
#include <thread>

using namespace platform;
using namespace keyedtest;
using testsupport::Child;

namespace {

constexpr int ExitStatus = 7;   // neither a sanitizer's report (1) nor its leak report (23)

struct Files {
    explicit Files(const TempDir& dir)
        : a(testDeclaration().owner("QUILMA").encrypt(), dir.file("A.DAT")), b(testDeclaration(), dir.file("B.DAT"))
    {
    }
    bool open()
    {
        for (KeyedFile* f : all()) {
            f->OPEN(AccessMode::Shared);
            if (ERRORCODE()) return false;
        }
        return true;
    }
    std::vector<KeyedFile*> all() { return {&a, &b}; }
    // Made with their counter row at 0, and open.
    bool make()
    {
        for (KeyedFile* f : all()) {
            f->CREATE();
            if (ERRORCODE()) return false;
        }
        if (!open()) return false;
        for (KeyedFile* f : all()) {
            fill(*f, "CNT", "", "0", 0);
            f->ADD();
            if (ERRORCODE()) return false;
        }
        return true;
    }
    // A transaction over both files, open: each counter at 1, a row added.
    bool changeInATransaction()
    {
        LOGOUT(5, all());
        bool ok = ERRORCODE() == 0;
        for (KeyedFile* f : all()) {
            fill(*f, "CNT", "", "", 0);
            f->GET(f->KEY("TST:BY_CODE"));
            putText(f->record(), 13, 20, "1");
            f->PUT();
            fill(*f, "R1", "", "row", 1);
            f->ADD();
            ok = ok && ERRORCODE() == 0;
        }
        return ok && inTransaction();
    }
    // As made: the counters at 0, no row added.
    void expectAsMade()
    {
        ASSERT_TRUE(open()) << ERROR();
        for (KeyedFile* f : all()) {
            EXPECT_EQ(counter(*f), 0) << f->NAME();
            EXPECT_EQ(f->RECORDS(), 1) << f->NAME();
        }
    }
    KeyedFile a, b;
};

std::string journals(const TempDir& dir)
{
    std::string names;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        if (name.ends_with("-journal") || name.find("-mj") != std::string::npos) names += name + " ";
    }
    return names;
}

TEST(TransactionAtExit, EndsWithExitsStatusAndLeavesEveryFileAsItWas)
{
    enum class Where { BetweenStatements, InsideCommit };
    for (Where where : {Where::BetweenStatements, Where::InsideCommit}) {
        SCOPED_TRACE(where == Where::BetweenStatements ? "between statements" : "inside the commit");
        TempDir dir;
        ASSERT_TRUE(Files(dir).make()) << ERROR();
        std::fflush(nullptr);
        Child child([&](Child& self) {
            ::mallopt(M_PERTURB, 0xA5);   // what is used after it was freed does not go unseen
            HeadlessDisplay display;
            Runtime runtime(display);
            Files files(dir);
            if (!files.open()) return 2;
            bool commitReturned = false;
            runtime.START([&] {
                files.changeInATransaction();
                self.send('w');
                if (where == Where::InsideCommit) {
                    self.receive();   // the other process reads B now
                    COMMIT();
                    commitReturned = true;
                }
                Runtime::current()->waitUntil([] { return false; });
            });
            runtime.pump();
            if (where == Where::InsideCommit) runtime.pump();   // the commit waits for the reader
            if (!inTransaction() || commitReturned) return 3;      // the transaction must be open here
            std::fflush(nullptr);
            self.send('m');
            std::exit(ExitStatus);
        });
        ASSERT_TRUE(child.started());
        ASSERT_EQ(child.receive(), 'w');
        SqliteDb reader;
        if (where == Where::InsideCommit) {
            ASSERT_EQ(reader.open(dir.file("B.DAT"), false, true, std::string()), 0);
            ASSERT_EQ(reader.exec("BEGIN"), 0);
            ASSERT_EQ(reader.exec("SELECT count(*) FROM sqlite_master"), 0);   // B's read lock, held
            child.send('r');
        }
        ASSERT_EQ(child.receive(), 'm');
        EXPECT_EQ(child.wait(), ExitStatus);
        if (where == Where::BetweenStatements) EXPECT_EQ(journals(dir), "") << "left to the next open";
        reader.close();
        Files(dir).expectAsMade();
    }
}

TEST(TransactionAtExit, OfAWorkerThreadIsRolledBackWhenAnotherThreadCallsExit)
{
    TempDir dir;
    // Nothing of the store is used on this thread before the child is
    // made: the child's main thread must not inherit an armed end.
    std::fflush(nullptr);
    Child child([&](Child& self) {
        ::mallopt(M_PERTURB, 0xA5);
        std::promise<bool> written;
        // Every call from the worker, as a host that keeps the library on
        // a thread of its own; the worker stays inside its transaction.
        std::thread worker([&] {
            Files files(dir);
            written.set_value(files.make() && files.changeInATransaction());
            for (;;) ::pause();
        });
        if (!written.get_future().get()) return 3;
        std::fflush(nullptr);
        self.send('m');
        std::exit(ExitStatus);
    });
    ASSERT_TRUE(child.started());
    ASSERT_EQ(child.receive(), 'm');
    EXPECT_EQ(child.wait(), ExitStatus);
    EXPECT_EQ(journals(dir), "") << "left to the next open";
    Files(dir).expectAsMade();
}

}  // namespace
