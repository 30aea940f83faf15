// Keyed files keep their positions (keyed_schema.h) at the cost the rule
// allows: EMPTY empties a table in one step and keeps the rule (and writes
// nothing to a file that holds no record), a removal needs no statement
// journal, and a file whose trigger an earlier program made gets the
// current one at its first open for writing.
#include "keyed_test_support.h"

#include "platform/files/keyed_schema.h"
#include "platform/files/transaction.h"

#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

using namespace platform;
using namespace keyedtest;

namespace {

// The trigger as an earlier program made it: its UPDATE may abort (the NOT
// NULL check of `last`), so every removal in a transaction kept a
// statement journal.
constexpr const char* EarlierTrigger =
    "CREATE TRIGGER rec_gone AFTER DELETE ON rec BEGIN UPDATE tarvel_ids SET last = OLD.id WHERE tbl = '' AND "
    "last < OLD.id; END";

// The database file at `path`, read and written beside the keyed file.
class Store {
public:
    explicit Store(const std::string& path) { sqlite3_open(path.c_str(), &db_); }
    ~Store() { sqlite3_close(db_); }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // The first column of the first row as text ("" without a row).
    std::string value(const std::string& sql) const
    {
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
        std::string out;
        if (s && sqlite3_step(s) == SQLITE_ROW && sqlite3_column_text(s, 0))
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    }
    bool run(const std::string& sql) { return sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

    std::string trigger(const std::string& table = "rec") const
    {
        return value("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = '" + table + "_gone'");
    }
    std::string lastRemoved(const std::string& tableKey = "") const
    {
        return value("SELECT last FROM tarvel_ids WHERE tbl = '" + tableKey + "'");
    }
    std::string ids(const std::string& table = "rec") const
    {
        return value("SELECT group_concat(id, ' ') FROM (SELECT id FROM " + table + " ORDER BY id)");
    }
    std::string schemaVersion() const { return value("PRAGMA schema_version"); }

    // The steps of `sql` that make SQLite count it as a statement that may
    // end with ABORT; such a statement that may also change several rows
    // (one that fires a trigger does) keeps a statement journal inside a
    // transaction. The steps are those SQLite's own check of that flag
    // looks for; EXPLAIN lists the steps of the triggers it fires too.
    std::vector<std::string> stepsThatMayAbort(const std::string& sql) const
    {
        constexpr int Abort = 2;   // OE_Abort
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db_, ("EXPLAIN " + sql).c_str(), -1, &s, nullptr);
        std::vector<std::string> found;
        int steps = 0;
        while (s && sqlite3_step(s) == SQLITE_ROW) {
            ++steps;
            const std::string op = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
            const int p1 = sqlite3_column_int(s, 2), p2 = sqlite3_column_int(s, 3);
            if (((op == "Halt" || op == "HaltIfNull") && p1 != SQLITE_OK && p2 == Abort) || op == "Function" ||
                op == "PureFunc" || op == "ParseSchema" || op == "Destroy" || op == "VUpdate" ||
                op == "VCreate" || op == "VDestroy" || op == "VRename")
                found.push_back(op);
        }
        sqlite3_finalize(s);
        if (steps == 0) found.push_back("(no steps: " + sql + ")");
        return found;
    }

private:
    sqlite3* db_ = nullptr;
};

// A file of the test declaration holding records `codes`, in order.
void addRecords(KeyedFile& f, std::initializer_list<const char*> codes)
{
    for (const char* c : codes) {
        fill(f, c, "", c, c[0]);
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << c << " " << ERROR();
    }
}

void removeRecord(KeyedFile& f, const char* codeToRemove)
{
    f.SET();
    for (f.NEXT(); ERRORCODE() == 0 && code(f) != codeToRemove; f.NEXT()) {}
    ASSERT_EQ(ERRORCODE(), 0) << codeToRemove << " not found";
    f.DELETE();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
}

// EMPTY records every id the table held as given out, empties the table and
// leaves it its trigger: on its own, inside a transaction of several files,
// on an exclusive open and in a superfile's table (its neighbour untouched).
// A new record's id then passes every id the table ever held, and removals
// after it are recorded again.
TEST(KeyedFilePositions, EmptyingKeepsTheRuleAndTheTrigger)
{
    struct Case {
        const char* name;
        const char* table;   // "" a file of its own, else a superfile's table
        int mode;
        bool inTransaction;
    };
    const Case cases[] = {
        {"on its own", "", AccessMode::Shared, false},
        {"in a transaction of two files", "", AccessMode::Shared, true},
        {"opened exclusively, in a transaction", "", AccessMode::Exclusive, true},
        {"a superfile's table", "two", AccessMode::Shared, false},
        {"a superfile's table, in a transaction", "two", AccessMode::Shared, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string table = c.table[0] ? std::string("t_") + c.table : "rec";
        const std::string name = dir.path() + (c.table[0] ? "\\P.TPS\\!" + std::string(c.table) : "\\P.DAT");
        const std::string database = dir.file(c.table[0] ? "P.TPS" : "P.DAT");
        KeyedFile neighbour(testDeclaration(), dir.path() + "\\P.TPS\\!one");
        if (c.table[0]) {
            neighbour.CREATE();
            neighbour.OPEN(AccessMode::Shared);
            addRecords(neighbour, {"N1", "N2"});
            removeRecord(neighbour, "N2");
        }
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(c.mode);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        addRecords(f, {"A", "B", "C", "D"});
        removeRecord(f, "B");
        const std::string trigger = KeyedSchema(testDeclaration(), c.table).removalTriggerText();
        {
            const Store store(database);
            ASSERT_EQ(store.ids(table), "1 3 4");
            ASSERT_EQ(store.lastRemoved(c.table), "2");
        }

        KeyedFile other(testDeclaration(), dir.file("Q.DAT"));
        other.CREATE();
        other.OPEN(AccessMode::Shared);
        if (c.inTransaction) {
            LOGOUT(2, {&f, &other});
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            addRecords(other, {"Q"});
        }
        f.EMPTY();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        if (c.inTransaction) {
            COMMIT();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        {
            const Store store(database);
            EXPECT_EQ(store.ids(table), "");
            EXPECT_EQ(store.lastRemoved(c.table), "4") << "the highest id held is given out";
            EXPECT_EQ(store.trigger(table), trigger);
            if (c.table[0]) {
                EXPECT_EQ(store.ids("t_one"), "1");
                EXPECT_EQ(store.lastRemoved("one"), "2");
                EXPECT_EQ(store.trigger("t_one"), KeyedSchema(testDeclaration(), "one").removalTriggerText());
            }
        }
        EXPECT_EQ(readAll(other, KeyId{-1}), c.inTransaction ? "Q/" : "");

        addRecords(f, {"E", "F"});
        removeRecord(f, "F");
        addRecords(f, {"G"});
        const Store store(database);
        EXPECT_EQ(store.ids(table), "5 7") << "ids pass every id the table ever held";
        EXPECT_EQ(store.lastRemoved(c.table), "6");
    }
}

// EMPTY of a file that holds no record writes nothing to it: its bytes and
// its time of change stay, on its own, in a transaction and on an
// exclusive open; the ids it gave out stay given out and its trigger stays.
TEST(KeyedFilePositions, EmptyingAFileThatHoldsNoRecordWritesNothing)
{
    struct Case {
        const char* name;
        int mode;
        bool inTransaction;
    };
    const Case cases[] = {
        {"on its own", AccessMode::Shared, false},
        {"in a transaction", AccessMode::Shared, true},
        {"opened exclusively, in a transaction", AccessMode::Exclusive, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const std::string path = dir.file("P.DAT");
        KeyedFile f(testDeclaration(), path);
        f.CREATE();
        f.OPEN(c.mode);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        addRecords(f, {"A", "B"});
        removeRecord(f, "B");
        removeRecord(f, "A");
        // A time of change long past: any write would move it.
        const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
        std::filesystem::last_write_time(path, longAgo);
        const std::string bytes = testsupport::readBytes(path);
        ASSERT_FALSE(bytes.empty());

        if (c.inTransaction) {
            LOGOUT(2, {&f});
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        f.EMPTY();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        if (c.inTransaction) {
            COMMIT();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        }
        EXPECT_TRUE(testsupport::readBytes(path) == bytes) << "the file's bytes changed";
        EXPECT_EQ(std::filesystem::last_write_time(path), longAgo);
        EXPECT_FALSE(std::filesystem::exists(path + "-journal"));

        addRecords(f, {"C"});
        const Store store(path);
        EXPECT_EQ(store.ids(), "3") << "the ids given out stay given out";
        EXPECT_EQ(store.trigger(), KeyedSchema(testDeclaration(), "").removalTriggerText());
    }
}

// An EMPTY undone with its transaction leaves the records, the ids given
// out and the trigger as they were; so does one that fails.
TEST(KeyedFilePositions, AnEmptyingUndoneLeavesTheTableAsItWas)
{
    TempDir dir;
    KeyedFile f(testDeclaration(), dir.file("P.DAT"));
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    addRecords(f, {"A", "B", "C"});
    removeRecord(f, "C");
    const std::string trigger = KeyedSchema(testDeclaration(), "").removalTriggerText();

    LOGOUT(2, {&f});
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    f.EMPTY();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    ROLLBACK();
    {
        const Store store(dir.file("P.DAT"));
        EXPECT_EQ(store.ids(), "1 2");
        EXPECT_EQ(store.lastRemoved(), "3");
        EXPECT_EQ(store.trigger(), trigger);
    }

    // Another station reads the file: the commit of an EMPTY of its own
    // cannot take the file, and all of it is undone.
    struct ShortWriteWait {
        ShortWriteWait() { setKeyedWriteWait(200); }
        ~ShortWriteWait() { setKeyedWriteWait(10000); }
    } shortWait;
    Store reader(dir.file("P.DAT"));
    ASSERT_TRUE(reader.run("BEGIN"));
    ASSERT_EQ(reader.ids(), "1 2");
    f.EMPTY();
    EXPECT_EQ(ERRORCODE(), err::FileLocked) << ERROR();
    ASSERT_TRUE(reader.run("COMMIT"));
    EXPECT_EQ(reader.ids(), "1 2");
    EXPECT_EQ(reader.lastRemoved(), "3");
    EXPECT_EQ(reader.trigger(), trigger);
    EXPECT_EQ(readAll(f, KeyId{-1}), "A/ B/");
}

// A removal, the file's own statement, holds no step that may abort: inside
// a transaction it keeps no statement journal. The earlier trigger's does.
TEST(KeyedFilePositions, ARemovalKeepsNoStatementJournal)
{
    TempDir dir;
    for (const char* table : {"", "two"}) {
        SCOPED_TRACE(table);
        const std::string name = table[0] ? dir.path() + "\\P.TPS\\!" + table : dir.file("P.DAT");
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        const KeyedSchema schema(testDeclaration(), table);
        const Store store(f.databasePath());
        ASSERT_EQ(store.trigger(schema.table()), schema.removalTriggerText());
        EXPECT_EQ(store.stepsThatMayAbort(schema.deleteRecord("main")), std::vector<std::string>{});
    }
    Store store(dir.file("P.DAT"));
    ASSERT_TRUE(store.run("DROP TRIGGER rec_gone"));
    ASSERT_TRUE(store.run(EarlierTrigger));
    EXPECT_NE(store.stepsThatMayAbort(KeyedSchema(testDeclaration(), "").deleteRecord("main")),
              std::vector<std::string>{});
}

// A file whose trigger an earlier program made: read as it is by a
// read-only open, which changes nothing; given the current trigger by its
// first open for writing that can have the file to itself, keeping the ids
// given out; left alone by the opens after it.
TEST(KeyedFilePositions, AFileWithTheEarlierTriggerGetsTheCurrentOneAtItsFirstOpenForWriting)
{
    TempDir dir;
    const std::string name = dir.file("OLD.DAT");
    std::string removedPosition;
    {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        addRecords(f, {"A", "B", "C"});
        f.SET();
        for (f.NEXT(); ERRORCODE() == 0 && code(f) != "C"; f.NEXT()) {}
        removedPosition = f.POSITION();
        f.DELETE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    Store store(name);
    ASSERT_TRUE(store.run("DROP TRIGGER rec_gone"));
    ASSERT_TRUE(store.run(EarlierTrigger));
    const std::string before = store.schemaVersion();

    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(readAll(f, KeyId{-1}), "A/ B/");
    f.CLOSE();
    EXPECT_EQ(store.schemaVersion(), before) << "a read-only open changes nothing";
    EXPECT_EQ(store.trigger(), EarlierTrigger);

    // While another station reads the file, the trigger cannot be replaced:
    // the open goes on with the earlier one, which keeps the positions.
    {
        Store reader(name);
        ASSERT_TRUE(reader.run("BEGIN"));
        ASSERT_EQ(reader.ids(), "1 2");
        f.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        ASSERT_TRUE(reader.run("COMMIT"));
        EXPECT_EQ(store.trigger(), EarlierTrigger);
        f.CLOSE();
    }

    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(store.trigger(), KeyedSchema(testDeclaration(), "").removalTriggerText());
    EXPECT_EQ(store.lastRemoved(), "3") << "the ids given out are kept";
    addRecords(f, {"D"});
    EXPECT_EQ(store.ids(), "1 2 4");
    f.GET(removedPosition);
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound) << "found " << code(f);
    f.CLOSE();

    const std::string remade = store.schemaVersion();
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(store.schemaVersion(), remade) << "the current trigger is left as it is";
}

}  // namespace
