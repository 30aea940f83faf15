// Keyed files in one process: open errors, key orders, positioning, reading,
// writing, positions, WATCH, share modes, the stored declaration (47), keys
// to rebuild (46), damaged files (36), encryption, superfiles and buffers.
#include "keyed_test_support.h"

#include "platform/values/logical_thread.h"
#include "platform/files/stored_structure.h"
#include "platform/files/transaction.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"

#include <gtest/gtest.h>
#include <sqlcipher/sqlite3.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace platform;
using namespace keyedtest;

namespace {

// Fixture for the single-process tests: each test gets its own scratch directory holding
// TESTS.DAT, already created and open for shared use before the body runs, so tests start from an
// empty but usable file.
class KeyedFileTest : public ::testing::Test {
protected:
    // A failed ASSERT here is a fatal failure in SetUp, so gtest skips the test body rather than
    // running it against a file that failed to create or open.
    void SetUp() override
    {
        file.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        file.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    // Fills the buffer through the shared helper and adds it; cents and date default to zero. The
    // ASSERT only returns from this helper, not from the calling test, so a failed add still lets
    // the test go on and report its own mismatches.
    void add(std::string_view code, std::string_view sub, std::string_view desc, int group, long long cents = 0,
             int date = 0)
    {
        fill(file, code, sub, desc, group, cents, date);
        file.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << code << " " << ERROR();
    }
    // Resolves a key label such as "TST:BY_CODE" to the KeyId the file calls take.
    KeyId key(const char* label) { return file.KEY(label); }

    TempDir dir;
    // Members are built in declaration order, so dir exists before this initializer calls
    // dir.file(); swapping the two declarations would use an unconstructed TempDir.
    KeyedFile file{testDeclaration(), dir.file("TESTS.DAT")};
};

TEST(KeyedFileOpen, MissingFileDirectoryAndAlreadyOpen)
{
    TempDir dir;
    // No file of that name exists: the open fails with FileNotFound and must leave the object
    // closed.
    KeyedFile f(testDeclaration(), dir.file("NONE.DAT"));
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
    EXPECT_FALSE(f.isOpen());
    // A missing directory is reported as PathNotFound, not FileNotFound, for OPEN and for CREATE
    // alike.
    f.setName(dir.file("nodir/NONE.DAT"));
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::PathNotFound);
    f.CREATE();
    EXPECT_EQ(ERRORCODE(), err::PathNotFound);
    // Any record call on a file that never opened answers 37.
    f.NEXT();
    EXPECT_EQ(ERRORCODE(), 37);  // not open

    f.setName(dir.file("NONE.DAT"));
    f.CREATE();
    ASSERT_EQ(ERRORCODE(), 0);
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);
    // Opening twice is refused with FileAlreadyOpen, and the first open stays in force.
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::FileAlreadyOpen);
    EXPECT_TRUE(f.isOpen());
}

// A file the user may not read, or one in a directory the user may not
// search, is access denied (5), not "File Not Found". Run as an ordinary
// user: a root test drops to "nobody" in a child first.
TEST(KeyedFileOpen, AFileTheUserMayNotReadIsDeniedNotMissing)
{
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    const std::string closed = dir.file("closed");
    std::filesystem::create_directory(closed);
    // Both files are made while the directories are still readable; their permissions are removed
    // only afterwards.
    for (const std::string& name : {dir.file("LOCKED.DAT"), closed + "/INSIDE.DAT"}) {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    ::chmod(dir.file("LOCKED.DAT").c_str(), 0);
    ::chmod(closed.c_str(), 0);
    // The checks run in a child process so that dropping privileges there leaves the test runner's
    // own user untouched.
    testsupport::Child child([&](testsupport::Child&) {
        // Under root every permission check passes, so the child becomes uid and gid 65534 first.
        // The group is changed before the user, since after giving up root the process can no
        // longer change its group; exit code 90 means the drop failed.
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) return 90;
        KeyedFile locked(testDeclaration(), dir.file("LOCKED.DAT"));
        locked.OPEN(AccessMode::Shared);
        if (ERRORCODE() != err::AccessDenied) return 10 + ERRORCODE();
        KeyedFile inside(testDeclaration(), closed + "/INSIDE.DAT");
        inside.OPEN(AccessMode::Shared);
        if (ERRORCODE() != err::AccessDenied) return 50 + ERRORCODE();
        return 0;
    });
    EXPECT_EQ(child.wait(), 0) << "10 + the error of the unreadable file, 50 + that of the unsearchable directory";
    ::chmod(closed.c_str(), 0755);
}

// File names may use backslashes as separators and a case different from the one on disk.
TEST(KeyedFileOpen, NamesResolveWithBackslashesAndWithoutRegardToCase)
{
    TempDir dir;
    KeyedFile a(testDeclaration(), dir.file("Mixed.Dat"));
    a.CREATE();
    ASSERT_EQ(ERRORCODE(), 0);
    // The file was created as "Mixed.Dat" with a slash; here it is named with a backslash and in
    // upper case, and must still open.
    std::string windowsName = dir.path() + "\\MIXED.DAT";
    KeyedFile b(testDeclaration(), windowsName);
    b.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
}

TEST_F(KeyedFileTest, KeyOrdersFollowCaseBlanksDuplicatesAndOpt)
{
    // File order of these six records is b, A, a, B, blank, "A "; every expected string below is a
    // reordering of them, written as code/sub.
    add("b", "", "Zeta", 2, 500);
    add("A", "", "alpha", 1, 100);
    add("a", "", "Alpha", 3, 100);     // same description but case: DUP tie, added later
    add("B", "1", "beta", 4, -50);
    add("", "", "", 5, 0);             // blank code and description: left out of OPT keys
    add("A ", "2", "gamma", 6, 900);   // trailing blank insignificant

    struct Case {
        const char* key;
        bool backward;
        const char* expected;
    } cases[] = {
        {"TST:BY_CODE", false, "A/ A/2 B/1 a/ b/"},      // exact byte order, OPT drops the blank
        {"TST:BY_CODE", true, "b/ a/ B/1 A/2 A/"},
        {"TST:BY_DESC", false, "A/ a/ B/1 A/2 b/"},      // NOCASE; tie alpha/Alpha by record order
        {"TST:BY_GROUP", false, "A/ b/ a/ B/1 / A/2"},   // not OPT: the blank record is there
        {"TST:BY_COST", false, "A/2 b/ A/ a/ / B/1"},    // descending decimal, ties by record order
    };
    // Each case reads the whole file through one key, forward or backward, and compares the
    // code/sub list. BY_COST worked through: costs 900, 500, 100, 100, 0 and -50 give "A/2 b/ A/
    // a/ / B/1", the two 100s in record order.
    for (const auto& c : cases)
        EXPECT_EQ(readAll(file, key(c.key), c.backward), c.expected) << c.key << (c.backward ? " backward" : "");
    // KeyId{-1} reads in file order, which is the order of adding; "A " shows as "A" because its
    // trailing blank carries no meaning.
    EXPECT_EQ(readAll(file, KeyId{-1}), "b/ A/ a/ B/1 / A/2");  // file order
    // RECORDS counts the blank record too, though the OPT keys leave it out.
    EXPECT_EQ(file.RECORDS(), 6);
}

TEST_F(KeyedFileTest, UniqueKeyRefusesDuplicatesIgnoringCaseOnAddAndPut)
{
    add("abc", "", "one", 7);
    // Same group and the same code except for case: BY_GROUP compares without case and is unique,
    // so this add is refused and the count stays at one.
    fill(file, "ABC", "", "two", 7);
    file.ADD();
    EXPECT_EQ(ERRORCODE(), err::DuplicateKey);  // BY_GROUP is NOCASE and unique
    EXPECT_EQ(file.RECORDS(), 1);

    add("xyz", "", "three", 7);
    // Rewrites the xyz record's code as "ABC " over its eight bytes. With the trailing blank
    // ignored and case ignored it collides with "abc", so PUT is refused.
    putText(file.record(), 0, 8, "ABC ");
    file.PUT();
    EXPECT_EQ(ERRORCODE(), err::DuplicateKey);
    // Re-reads the stored record from its own position to show that the refused PUT left it as it
    // was.
    file.GET(file.POSITION());
    EXPECT_EQ(code(file), "xyz");  // the failed PUT wrote nothing
}

TEST_F(KeyedFileTest, SetFromBufferIsALowerBoundAndPreviousAnUpperBound)
{
    for (const char* c : {"A10", "A20", "A30", "B10"}) add(c, "", c, 1);
    const KeyId byCode = key("TST:BY_CODE");
    // Lowest rest of the key: a prefix seek on the first component.
    file.CLEAR(ClearMode::Lowest);
    // With the rest of the buffer at its lowest, "A2" acts as a prefix: SET from the buffer starts
    // at the first key not below it, so NEXT gives A20, not A10.
    putText(file.record(), 0, 8, "A2");
    file.SET(byCode, byCode);
    file.NEXT();
    EXPECT_EQ(code(file), "A20");
    file.NEXT();
    EXPECT_EQ(code(file), "A30");
    // PREVIOUS after two NEXTs steps back one record, from A30 to A20.
    file.PREVIOUS();
    EXPECT_EQ(code(file), "A20");

    // Seeking with PREVIOUS from an exact value starts at that value itself: the first PREVIOUS
    // returns A30, then A20.
    fill(file, "A30", "", "", 0);
    file.SET(byCode, byCode);
    file.PREVIOUS();
    EXPECT_EQ(code(file), "A30");  // <= the value
    file.PREVIOUS();
    EXPECT_EQ(code(file), "A20");

    // No code sorts at or above "Z", so NEXT from there finds nothing and reports
    // RecordNotAvailable.
    fill(file, "Z", "", "", 0);
    file.SET(byCode, byCode);
    file.NEXT();
    EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable);
    // SET with the key alone, without the buffer, positions at the end for PREVIOUS, so it returns
    // the highest code, B10.
    file.SET(byCode);
    file.PREVIOUS();  // the last record (the highest code)
    EXPECT_EQ(code(file), "B10");
}

TEST_F(KeyedFileTest, GetByKeyFindsExactValuesOnly)
{
    add("A1", "", "Desk", 1);
    add("A2", "", "Chair", 2);
    // BY_DESC ignores case, so "desk" finds the record stored as "Desk".
    fill(file, "", "", "desk", 0);
    file.GET(key("TST:BY_DESC"));
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(code(file), "A1");
    // GET matches whole values only: the prefix "des" finds nothing.
    fill(file, "", "", "des", 0);
    file.GET(key("TST:BY_DESC"));
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound);
    fill(file, "", "", "", 0);
    file.GET(key("TST:BY_DESC"));  // blank: not in an OPT key
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound);
    // BY_GROUP is made of group and code, so both are filled in for the lookup.
    fill(file, "A2", "", "", 2);
    file.GET(key("TST:BY_GROUP"));
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(getText(file.record(), 13, 20), "Chair");
}

TEST_F(KeyedFileTest, PositionsSurviveTheDeletionOfTheirRecord)
{
    // The group is the letter's character code, so groups differ and the unique BY_GROUP key
    // accepts all four.
    for (const char* c : {"A", "B", "C", "D"}) add(c, "", c, int(c[0]));
    // The same checks run through two keys and through file order (index -1), each with the
    // matching SET and POSITION form.
    for (KeyId k : {key("TST:BY_CODE"), key("TST:BY_DESC"), KeyId{-1}}) {
        if (k.index < 0) file.SET(); else file.SET(k);
        do file.NEXT(); while (ERRORCODE() == 0 && code(file) != "B");
        ASSERT_EQ(code(file), "B");
        // Notes the records on each side of B in this order, then returns to B with one more NEXT
        // so that B is current again when its position is taken.
        file.NEXT();
        const std::string after = code(file);
        file.PREVIOUS();
        file.PREVIOUS();
        const std::string before = code(file);
        file.NEXT();
        const std::string pos = k.index < 0 ? file.POSITION() : file.POSITION(k);
        // A position stays within 512 bytes whichever order it was taken in.
        EXPECT_LE(pos.size(), 512u);
        // Reset: the record itself is read next.
        file.RESET(k, pos);
        // After RESET to a record's position, both NEXT and PREVIOUS read that record itself
        // first.
        file.NEXT();
        EXPECT_EQ(code(file), "B");
        file.RESET(k, pos);
        file.PREVIOUS();
        EXPECT_EQ(code(file), "B");
        file.GET(k, pos);
        EXPECT_EQ(code(file), "B");
        // Delete B: the position still names its place.
        file.DELETE();
        ASSERT_EQ(ERRORCODE(), 0);
        // Once B is gone, RESET to its position still places the scan where B stood: NEXT reads
        // the record after it and PREVIOUS the one before.
        file.RESET(k, pos);
        file.NEXT();
        EXPECT_EQ(code(file), after) << k.index;
        file.RESET(k, pos);
        file.PREVIOUS();
        EXPECT_EQ(code(file), before) << k.index;
        // REGET at the deleted position reads nothing and reports RecordNotFound.
        file.REGET(k, pos);
        EXPECT_EQ(ERRORCODE(), err::RecordNotFound);
        // B is added again for the next order's round, followed by a Z record with a code and
        // group of its own, so that in file order the new B is not the last record and still has a
        // record after it.
        add("B", "", "B", 'B');
        add("Z" + std::to_string(k.index + 1), "", "Z", 100 + k.index);  // B is never last in file order
    }
    // A string that is no position at all is answered with RecordNotFound.
    file.GET(std::string_view("garbage"));
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound);
}

TEST_F(KeyedFileTest, DeletingDuringAScanContinuesWithTheNextRecord)
{
    for (int i = 0; i < 30; ++i) add("C" + std::to_string(100 + i), "", "x", i);
    file.SET(key("TST:BY_CODE"));
    int seen = 0;
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
        ++seen;
        // Deletes the 1st, 3rd, 5th record seen and so on, 15 of the 30. Seeing all 30 shows that
        // NEXT after a DELETE goes on from the deleted record's place and neither skips nor
        // repeats a record.
        if (seen % 2) file.DELETE();
    }
    EXPECT_EQ(seen, 30);
    EXPECT_EQ(file.RECORDS(), 15);
}

TEST_F(KeyedFileTest, PutAndDeleteNeedACurrentRecord)
{
    // With no current record, PUT and DELETE have nothing to act on and answer RecordNotAvailable.
    file.clearCurrentRecord();
    file.PUT();
    EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable);
    file.DELETE();
    EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable);
    // The added record becomes current, so the PUT that follows it succeeds.
    add("A", "", "x", 1);
    putText(file.record(), 13, 20, "changed");
    file.PUT();
    EXPECT_EQ(ERRORCODE(), 0);
    file.SET(key("TST:BY_DESC"));
    file.NEXT();
    EXPECT_EQ(getText(file.record(), 13, 20), "changed");
}

TEST_F(KeyedFileTest, MemosTravelWithTheirRecordAndAreCutToTheirSize)
{
    fill(file, "M", "", "memo", 1);
    // The memo is given 300 characters but comes back cut to 200, the size it is stored with.
    file.memo("TST:NOTES") = std::string(300, 'n');
    file.ADD();
    // CLEAR blanks the memo along with the record; memo(0) is the first memo, the one set by label
    // above.
    file.CLEAR();
    EXPECT_TRUE(file.memo(0).empty());
    file.SET();
    file.NEXT();
    EXPECT_EQ(file.memo(0), std::string(200, 'n'));
}

TEST_F(KeyedFileTest, WatchRefusesAPutOverAnotherStationsChange)
{
    add("W", "", "first", 1);
    // A second KeyedFile on the same name in the same process acts as another station.
    KeyedFile other(testDeclaration(), dir.file("TESTS.DAT"));
    other.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);

    file.SET();
    // WATCH comes before the read, so the check covers the record NEXT reads.
    file.WATCH();
    file.NEXT();
    other.SET();
    other.NEXT();
    putText(other.record(), 13, 20, "other");
    other.PUT();  // unwatched: overwrites
    ASSERT_EQ(ERRORCODE(), 0);

    putText(file.record(), 13, 20, "mine");
    file.PUT();
    // The stored record is no longer the one this station read under WATCH, so PUT is refused with
    // RecordChanged.
    EXPECT_EQ(ERRORCODE(), err::RecordChanged);
    other.GET(other.POSITION());
    EXPECT_EQ(getText(other.record(), 13, 20), "other");  // nothing written

    // Watch again, re-read from the kept position: the stored record wins,
    // and a second save succeeds.
    const std::string pos = file.POSITION();
    // WATCH is armed again before the re-read, so the next PUT compares against the record as it
    // now stands, and succeeds.
    file.WATCH();
    file.GET(pos);
    EXPECT_EQ(getText(file.record(), 13, 20), "other");
    putText(file.record(), 13, 20, "mine");
    file.PUT();
    EXPECT_EQ(ERRORCODE(), 0);
    other.GET(pos);
    EXPECT_EQ(getText(other.record(), 13, 20), "mine");
}

TEST_F(KeyedFileTest, UnwatchedPutOverAnotherStationsKeyChangeKeepsKeysTrue)
{
    add("K1", "", "first", 1);
    KeyedFile other(testDeclaration(), dir.file("TESTS.DAT"));
    other.OPEN(AccessMode::Shared);
    file.SET();
    file.NEXT();
    other.SET();
    other.NEXT();
    // The other station changes the record's key field, K1 to K2, and saves it.
    putText(other.record(), 0, 8, "K2");
    other.PUT();
    putText(file.record(), 13, 20, "second");
    file.PUT();  // unwatched: our whole record wins, keys included
    ASSERT_EQ(ERRORCODE(), 0);
    // Only K1 remains in BY_CODE and a lookup of K2 fails: the key entries follow the whole record
    // this station wrote, not a mix of both writes.
    EXPECT_EQ(readAll(file, key("TST:BY_CODE")), "K1/");
    fill(file, "K2", "", "", 0);
    file.GET(key("TST:BY_CODE"));
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound);
}

TEST_F(KeyedFileTest, ReadAheadNeverShowsAStaleRecordAfterOwnWrites)
{
    for (const char* c : {"A", "B", "C", "D"}) add(c, "", "old", c[0]);
    // Logical thread 2 keeps its own buffer and scan; its NEXT reads A and holds B, C and D read
    // ahead.
    setCurrentLogicalThread(2);
    file.SET(key("TST:BY_CODE"));
    file.NEXT();  // A; B, C and D are read ahead
    setCurrentLogicalThread(1);
    // Meanwhile thread 1 rewrites B and deletes C on the same file.
    file.SET(key("TST:BY_CODE"));
    file.NEXT();
    file.NEXT();  // B
    putText(file.record(), 13, 20, "new");
    file.PUT();
    file.NEXT();  // C
    file.DELETE();
    setCurrentLogicalThread(2);
    // Thread 2 must not serve what it read ahead: it sees B with the new description, and C is
    // skipped.
    file.NEXT();
    EXPECT_EQ(code(file), "B");
    EXPECT_EQ(getText(file.record(), 13, 20), "new");
    file.NEXT();
    EXPECT_EQ(code(file), "D");
    setCurrentLogicalThread(1);
}

TEST_F(KeyedFileTest, HeldRecordsRefuseAnotherHolder)
{
    add("H", "", "held", 1);
    KeyedFile other(testDeclaration(), dir.file("TESTS.DAT"));
    other.OPEN(AccessMode::Shared);
    file.SET();
    // HOLD before the read places a hold on the record NEXT reads.
    file.HOLD();
    file.NEXT();
    ASSERT_EQ(ERRORCODE(), 0);
    // SEND("HELD") reports whether this file holds a record: "ON" here.
    EXPECT_EQ(file.SEND("HELD"), "ON");
    const std::string pos = file.POSITION();
    // The other station asks for a hold on the same record and is refused with 43, holding
    // nothing.
    other.HOLD();
    other.GET(pos);
    EXPECT_EQ(ERRORCODE(), 43);
    EXPECT_EQ(other.SEND("HELD"), "OFF");
    // Once the first holder releases the record, the same held GET succeeds.
    file.RELEASE();
    other.HOLD();
    other.GET(pos);
    EXPECT_EQ(ERRORCODE(), 0);
}

TEST_F(KeyedFileTest, IndexShowsTheOrderOfItsLastBuild)
{
    add("A", "", "x", 1, 0, 30);
    add("B", "", "x", 2, 0, 10);
    const KeyId byDate = key("TST:BY_DATE");
    // With dates 30 and 10, B comes first; the index is built the first time it is read.
    EXPECT_EQ(readAll(file, byDate), "B/ A/");  // built on first use
    add("C", "", "x", 3, 0, 5);
    // C, added after that build, does not appear in the index yet.
    EXPECT_EQ(readAll(file, byDate), "B/ A/");
    // Building this index alone brings C in; with date 5 it sorts first.
    file.BUILD(byDate);
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(readAll(file, byDate), "C/ B/ A/");
    // BUILD with no key rebuilds the whole file, and the keys stay in step afterwards.
    file.BUILD();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(readAll(file, key("TST:BY_CODE")), "A/ B/ C/");
}

TEST_F(KeyedFileTest, EmptyPackAndSendKeepTheFileUsable)
{
    for (int i = 0; i < 50; ++i) add("E" + std::to_string(i), "", "x", i);
    // Both driver options are taken silently: SEND answers with an empty string.
    EXPECT_EQ(file.SEND("QUICKSCAN=on"), "");
    EXPECT_EQ(file.SEND("Recover=10"), "");
    // STREAM and FLUSH enclose a batch of adds; 50 earlier plus 10 here give 60.
    file.STREAM();
    for (int i = 50; i < 60; ++i) add("E" + std::to_string(i), "", "x", i);
    file.FLUSH();
    EXPECT_EQ(file.RECORDS(), 60);
    // EMPTY removes every record and PACK leaves the file usable for new adds.
    file.EMPTY();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(file.RECORDS(), 0);
    file.PACK();
    EXPECT_EQ(ERRORCODE(), 0);
    add("after", "", "x", 1);
    EXPECT_EQ(readAll(file, key("TST:BY_CODE")), "after/");
}

TEST_F(KeyedFileTest, ThreadFilesHaveABufferPerLogicalThread)
{
    add("T1", "", "x", 1);
    setCurrentLogicalThread(2);
    // Thread 2 has its own buffer, still blank, even after thread 1's add.
    EXPECT_EQ(code(file), "");  // thread 2's buffer is still blank
    file.SET();
    file.NEXT();
    EXPECT_EQ(code(file), "T1");
    // A change to thread 2's buffer leaves thread 1's untouched: it still shows T1.
    putText(file.record(), 0, 8, "T2");
    setCurrentLogicalThread(1);
    EXPECT_EQ(code(file), "T1");
}

// A position is never given to another record: whoever removes the record
// at a kept position and whoever adds records after it (this station or
// another, in a transaction or not, after EMPTY, PACK, BUILD or a new
// open, in a superfile's table), a read at that position finds no record.
TEST(KeyedFilePositions, ARemovedRecordsPositionIsNeverGivenToAnother)
{
    // Removes the record at the position, which must still be there. These ASSERTs return only
    // from the lambda.
    const auto removeB = [](KeyedFile& f, const std::string& pos) {
        f.GET(pos);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        f.DELETE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    };
    // The one record each case adds after B's removal.
    const auto addC = [](KeyedFile& f) {
        fill(f, "C", "", "C", 3);
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    };
    using Steps = std::function<void(KeyedFile& mine, KeyedFile& other, const std::string& pos)>;
    // Each case removes B by some route and adds C, using either connection as the steps need.
    const struct {
        const char* name;
        const char* disk;   // in the scratch directory
        Steps steps;
    } cases[] = {
        {"removed and added here", "P.DAT", [&](KeyedFile& mine, KeyedFile&, const std::string& pos) {
             removeB(mine, pos);
             addC(mine);
         }},
        {"removed here, added by another station", "P.DAT", [&](KeyedFile& mine, KeyedFile& other, const std::string& pos) {
             removeB(mine, pos);
             addC(other);
         }},
        {"both by another station, in a transaction", "P.DAT",
         [&](KeyedFile&, KeyedFile& other, const std::string& pos) {
             // The transaction covers only other; it removes B and adds C, then commits both.
             LOGOUT(2, {&other});
             ASSERT_EQ(ERRORCODE(), 0) << ERROR();
             removeB(other, pos);
             addC(other);
             COMMIT();
             ASSERT_EQ(ERRORCODE(), 0) << ERROR();
         }},
        {"emptied, then added", "P.DAT", [&](KeyedFile&, KeyedFile& other, const std::string&) {
             // EMPTY takes A and B alike, so A is added again to make the final file order "A/ C/"
             // as in every other case.
             other.EMPTY();
             ASSERT_EQ(ERRORCODE(), 0) << ERROR();
             fill(other, "A", "", "A", 1);
             other.ADD();
             addC(other);
         }},
        {"removed, packed and built, then added", "P.DAT",
         [&](KeyedFile&, KeyedFile& other, const std::string& pos) {
             removeB(other, pos);
             other.PACK();
             other.BUILD();
             ASSERT_EQ(ERRORCODE(), 0) << ERROR();
             addC(other);
         }},
        {"removed, the file opened again, then added", "P.DAT",
         [&](KeyedFile&, KeyedFile& other, const std::string& pos) {
             removeB(other, pos);
             other.CLOSE();
             other.OPEN(AccessMode::Shared);
             addC(other);
         }},
        {"a superfile's table", "P.TPS\\!two", [&](KeyedFile& mine, KeyedFile& other, const std::string& pos) {
             removeB(mine, pos);
             addC(other);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The name is built with a backslash separator.
        const std::string name = dir.path() + "\\" + c.disk;
        // For the superfile case a neighbouring table with four records is made first, so the
        // tested table lives beside another in the same database.
        if (std::string(c.disk).find('!') != std::string::npos) {
            KeyedFile neighbour(testDeclaration(), dir.path() + "\\P.TPS\\!one");
            neighbour.CREATE();
            neighbour.OPEN(AccessMode::Shared);
            for (const char* code : {"N1", "N2", "N3", "N4"}) {
                fill(neighbour, code, "", code, 9);
                neighbour.ADD();
            }
        }
        // Two connections to the same name: mine keeps the position, other plays another station.
        KeyedFile mine(testDeclaration(), name), other(testDeclaration(), name);
        mine.CREATE();
        mine.OPEN(AccessMode::Shared);
        other.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        fill(mine, "A", "", "A", 1);
        mine.ADD();
        fill(mine, "B", "", "B", 2);
        mine.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        const std::string pos = mine.POSITION();   // the last record's: the one an add would take over
        c.steps(mine, other, pos);
        // Whatever the case did, a read at B's old position must find nothing, C least of all.
        mine.GET(pos);
        EXPECT_EQ(ERRORCODE(), err::RecordNotFound) << "found " << code(mine);
        // File order must be A then C in each case.
        EXPECT_EQ(readAll(mine, KeyId{-1}), "A/ C/");
    }
}

// A file made before its positions were kept: read as it is by a read-only
// open, which leaves it unchanged, and given what keeps them by its first
// open with write access; from then on a removed last record's position is
// never given to the next record either.
TEST(KeyedFilePositions, AFileMadeBeforeKeepsPositionsFromItsFirstOpenForWriting)
{
    TempDir dir;
    const std::string name = dir.file("OLD.DAT");
    {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        for (const char* c : {"A", "B", "C"}) {
            fill(f, c, "", c, c[0]);
            f.ADD();
        }
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    // Counts the two schema objects that keep positions, using SQLite directly in read-only mode;
    // -1 means the query could not run.
    const auto objects = [&] {
        sqlite3* db = nullptr;
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name IN ('tarvel_ids', 'rec_gone')", -1, &s,
                           nullptr);
        const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
        sqlite3_finalize(s);
        sqlite3_close(db);
        return n;
    };
    ASSERT_EQ(objects(), 2) << "a new file keeps its positions";
    {
        // Dropping the trigger and the table makes the file look like one made before positions
        // were kept.
        sqlite3* db = nullptr;
        sqlite3_open(name.c_str(), &db);
        ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER rec_gone; DROP TABLE tarvel_ids;", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(db);
    }
    KeyedFile f(testDeclaration(), name);
    // A read-only open still reads every record, and afterwards the two objects are still absent.
    f.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(readAll(f, KeyId{-1}), "A/ B/ C/");
    f.CLOSE();
    EXPECT_EQ(objects(), 0) << "a read-only open changes nothing";

    // The first open with write access puts both objects back.
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(objects(), 2);
    f.SET();
    // Scans to C, which is both the last record in file order and the one just read.
    for (f.NEXT(); ERRORCODE() == 0 && code(f) != "C"; f.NEXT()) {}
    // C's position is kept, C removed and D added; D must not take over C's position.
    const std::string pos = f.POSITION();
    f.DELETE();
    fill(f, "D", "", "D", 'D');
    f.ADD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    f.GET(pos);
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound) << "found " << code(f);
    EXPECT_EQ(readAll(f, KeyId{-1}), "A/ B/ D/");
}

TEST(KeyedFileClear, LowestAndHighestBoundEveryKey)
{
    TempDir dir;
    KeyedFile f(testDeclaration(), dir.file("C.DAT"));
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    // A single record whose cost is negative, -12345 cents.
    fill(f, "M", "", "m", 0, -12345);
    f.ADD();
    const KeyId byCost = f.KEY("TST:BY_COST");
    f.CLEAR(ClearMode::Lowest);
    f.SET(byCost, byCost);   // descending: the lowest value sorts last
    f.PREVIOUS();
    EXPECT_EQ(code(f), "M");
    // On the descending key the highest value sorts first, so NEXT from it finds M.
    f.CLEAR(ClearMode::Highest);
    f.SET(byCost, byCost);
    f.NEXT();
    EXPECT_EQ(code(f), "M");
}

TEST(KeyedFileShare, ModesConflictAsTheRuntimesDo)
{
    TempDir dir;
    KeyedFile a(testDeclaration(), dir.file("S.DAT")), b(testDeclaration(), dir.file("S.DAT"));
    a.CREATE();
    // One pair of share modes per case: a opens with the first, b with the second, and expected is
    // b's error.
    struct Case {
        int first, second;
        int expected;
    } cases[] = {
        {AccessMode::Shared, AccessMode::Shared, 0},
        {AccessMode::Shared, AccessMode::Exclusive, err::FileLocked},
        {AccessMode::Exclusive, AccessMode::Shared, err::FileLocked},
        {AccessMode::Exclusive, AccessMode::ReadOnly | AccessMode::DenyNone, err::FileLocked},
        {AccessMode::ReadWrite | AccessMode::DenyWrite, AccessMode::Shared, err::FileLocked},
        {AccessMode::ReadWrite | AccessMode::DenyWrite, AccessMode::ReadOnly | AccessMode::DenyNone, 0},
        {AccessMode::ReadOnly | AccessMode::DenyNone, AccessMode::ReadWrite | AccessMode::DenyWrite, 0},
        {AccessMode::Shared, AccessMode::ReadWrite | AccessMode::DenyWrite, err::FileLocked},
    };
    // Each round closes both files, so the next case starts with no holder.
    for (const auto& c : cases) {
        a.OPEN(c.first);
        ASSERT_EQ(ERRORCODE(), 0);
        b.OPEN(c.second);
        // The modes are bit flags, so they are printed in hex on failure.
        EXPECT_EQ(ERRORCODE(), c.expected) << std::hex << c.first << " then " << c.second;
        a.CLOSE();
        b.CLOSE();
    }
    // After the holder closes, the exclusive open succeeds.
    b.OPEN(AccessMode::Exclusive);
    // Once the holder has closed, an exclusive open succeeds.
    EXPECT_EQ(ERRORCODE(), 0);
    b.CLOSE();
    // Writing through a read-only open is refused.
    a.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    // The file is open read-only, so the add is refused with AccessDenied.
    fill(a, "R", "", "", 1);
    a.ADD();
    EXPECT_EQ(ERRORCODE(), err::AccessDenied);
}

// An exclusive open handed on to users that joined it lets others in as a
// shared open would, and goes on as it was: its record stays current, and
// it still writes.
TEST(KeyedFileShare, AnExclusiveOpenSharedInPlaceLetsOthersInAndKeepsItsRecord)
{
    TempDir dir;
    KeyedFile a(testDeclaration(), dir.file("S.DAT")), b(testDeclaration(), dir.file("S.DAT"));
    a.CREATE();
    a.OPEN(AccessMode::Exclusive);
    fill(a, "A", "", "a", 1);
    a.ADD();
    a.SET();
    a.NEXT();
    ASSERT_EQ(ERRORCODE(), 0);
    // Turns the exclusive open into a shared one in place; openMode reports Shared afterwards.
    a.shareOpen();
    EXPECT_EQ(a.openMode(), AccessMode::Shared);
    b.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0) << "another open comes in beside it";
    b.CLOSE();
    // An exclusive open would keep this file's shared open out, so it is refused.
    b.OPEN(AccessMode::Exclusive);
    EXPECT_EQ(ERRORCODE(), err::FileLocked) << "but none that would keep it out";
    // The record read while exclusive is still current, so PUT works without a new read.
    a.PUT();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    fill(a, "B", "", "b", 2);
    a.ADD();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(a.RECORDS(), 2);
    a.CLOSE();

    // A read-only open stays as it is: nothing can make it one that writes.
    a.OPEN(AccessMode::ReadOnly | AccessMode::DenyWrite);
    // On a read-only DenyWrite open the call leaves the mode as it was.
    a.shareOpen();
    EXPECT_EQ(a.openMode(), AccessMode::ReadOnly | AccessMode::DenyWrite);
    b.OPEN(AccessMode::Shared);
    // a still denies writing, so a shared open, which writes, is refused.
    EXPECT_EQ(ERRORCODE(), err::FileLocked);
}

TEST(KeyedFileDeclaration, OnlyStoredDifferencesFailWith47)
{
    TempDir dir;
    const std::string name = dir.file("D.DAT");
    {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    // Returns the error of a shared open of the stored file under the given declaration.
    auto opensWith = [&](FileDeclaration d) {
        KeyedFile f(std::move(d), name);
        f.OPEN(AccessMode::Shared);
        return ERRORCODE();
    };
    struct Case {
        const char* what;
        std::function<void(FileDeclaration&)> change;
        int expected;
    } cases[] = {
        {"same", [](FileDeclaration&) {}, 0},
        {"CREATE RECLAIM THREAD bits", [](FileDeclaration& d) { d.attributes(FileFlag::Oem); }, 0},
        {"labels and driver options", [](FileDeclaration& d) { d.driverOptions("002"); }, 0},
        {"OEM bit", [](FileDeclaration& d) { d.attributes(FileFlag::Create); }, err::InvalidRecordDeclaration},
        {"extra key", [](FileDeclaration& d) { d.key("TST:MORE", {"TST:SUB"}); }, err::InvalidRecordDeclaration},
        {"memo size", [](FileDeclaration& d) { d.memo("TST:MORE", 10); }, err::InvalidRecordDeclaration},
    };
    // Each case changes a fresh copy of the test declaration.
    for (const auto& c : cases) {
        FileDeclaration d = testDeclaration();
        c.change(d);
        EXPECT_EQ(opensWith(d), c.expected) << c.what;
    }
    // Key names and their decorations do not count; their flags do.
    FileDeclaration renamed("Renamed", "REN");
    // A declaration under another name and prefix, version 9; only its stored form must match.
    renamed.version(9).create().thread().oem();
    std::vector<FieldInfo> rows;
    const FileDeclaration original = testDeclaration();
    // Copies every field row, replacing the four-character "TST:" prefix with "REN:".
    for (FieldInfo f : original.fieldRows()) {
        f.name = "REN:" + f.name.substr(4);
        rows.push_back(f);
    }
    rows.push_back(row("REN:NOTES", FieldType::Memo, 200, 0));
    renamed.fields(rows);
    // The keys follow the test declaration's keys by position and with the same flags, under other
    // names.
    renamed.key("REN:ONE", {"REN:CODES"}, KeyFlag::Dup | KeyFlag::Opt | KeyFlag::Primary);
    renamed.key("REN:TWO", {"REN:DESC"}, KeyFlag::Dup | KeyFlag::Nocase | KeyFlag::Opt);
    renamed.key("REN:THREE", {"REN:GROUP", "REN:CODES"}, KeyFlag::Nocase);
    renamed.key("REN:FOUR", {"-REN:COST"}, KeyFlag::Dup);
    renamed.index("REN:FIVE", {"REN:DATE", "REN:CODES"}, KeyFlag::Nocase);
    EXPECT_EQ(opensWith(renamed), 0);
    // A declaration with only the first key, whose flags now add Nocase, is refused with 47.
    renamed = FileDeclaration("Renamed", "REN");
    renamed.fields(rows);
    renamed.key("REN:ONE", {"REN:CODES"}, KeyFlag::Dup | KeyFlag::Opt | KeyFlag::Nocase);
    EXPECT_EQ(opensWith(renamed), err::InvalidRecordDeclaration);
}

TEST(KeyedFileDeclaration, CreateRefusesALayoutTheStoredStructureCannotCarry)
{
    TempDir dir;
    FileDeclaration gap("Gap", "GAP");
    gap.fields({row("GAP:A", FieldType::String, 4, 0), row("GAP:B", FieldType::String, 4, 6)});  // bytes 4-5 unused
    KeyedFile f(gap, dir.file("GAP.DAT"));
    f.CREATE();
    EXPECT_EQ(ERRORCODE(), err::InvalidRecordDeclaration);
    FileDeclaration badKey = testDeclaration();
    // A key on a field the record does not have.
    badKey.key("TST:NOWHERE", {"TST:MISSING"});
    KeyedFile g(badKey, dir.file("BAD.DAT"));
    g.CREATE();
    EXPECT_EQ(ERRORCODE(), err::InvalidRecordDeclaration);
    // The refused create leaves no file behind.
    EXPECT_FALSE(std::filesystem::exists(dir.file("GAP.DAT")));
}

TEST(KeyedFileDamage, DamagedFilesGive36Or46NeverACrash)
{
    TempDir dir;
    const std::string name = dir.file("X.DAT");
    // Makes a fresh file of 200 records, added in one streamed batch.
    auto create = [&] {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        f.STREAM();
        for (int i = 0; i < 200; ++i) {
            fill(f, "K" + std::to_string(i), "", "desc " + std::to_string(i), i);
            f.ADD();
        }
        f.FLUSH();
    };
    // Returns the open's error or, after an open that worked, an error met while reading the file
    // in file order and through three keys. RecordNotAvailable is the normal end of a scan and is
    // not counted; a later key's error overwrites an earlier one.
    auto reopen = [&] {
        KeyedFile f(testDeclaration(), name);
        f.OPEN(AccessMode::Shared);
        int code = ERRORCODE();
        if (code == 0) {
            // Reading may still meet the damage: it must report, not crash.
            for (KeyId k : {KeyId{-1}, f.KEY("TST:BY_CODE"), f.KEY("TST:BY_DESC"), f.KEY("TST:BY_GROUP")}) {
                if (k.index < 0) f.SET(); else f.SET(k);
                for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {}
                if (ERRORCODE() != err::RecordNotAvailable) code = ERRORCODE();
            }
        }
        return code;
    };
    // Not a database at all.
    { std::ofstream(name, std::ios::binary) << "this is not a data file at all, just text"; }
    // A file of plain text is answered with InvalidDataFile.
    EXPECT_EQ(reopen(), err::InvalidDataFile);
    // Pages overwritten at many places: the header, the schema, table and
    // index pages.
    for (long at = 0; at < 40000; at += 1500) {
        // The file is made afresh for every offset, so each round has exactly one damaged place.
        std::filesystem::remove(name);
        create();
        {
            std::fstream io(name, std::ios::binary | std::ios::in | std::ios::out);
            io.seekp(at);
            // 700 bytes of filler are written over the file at each offset.
            std::string junk(700, '\xA5');
            io.write(junk.data(), std::streamsize(junk.size()));
        }
        const int code = reopen();
        // Depending on what the filler hit, the file may still read (0), be damaged (36) or need
        // its keys rebuilt (46); any other answer fails.
        EXPECT_TRUE(code == 0 || code == err::InvalidDataFile || code == err::KeyFileRebuild)
            << "damage at " << at << " gave " << code << " " << FILEERROR();
    }
    // A missing index: 46, mended by BUILD of the closed file.
    std::filesystem::remove(name);
    create();
    {
        sqlite3* db = nullptr;
        sqlite3_open(name.c_str(), &db);
        // With index rec_k1 dropped, the file reports 46 until BUILD on the closed file restores
        // it.
        sqlite3_exec(db, "DROP INDEX rec_k1", nullptr, nullptr, nullptr);
        sqlite3_close(db);
    }
    EXPECT_EQ(reopen(), err::KeyFileRebuild);
    KeyedFile f(testDeclaration(), name);
    f.BUILD();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(reopen(), 0);
}

TEST(KeyedFileDamage, ADamagedKeyGives46AndBuildMendsIt)
{
    TempDir dir;
    const std::string name = dir.file("I.DAT");
    {
        KeyedFile f(testDeclaration(), name);
        f.CREATE();
        f.OPEN(AccessMode::Shared);
        for (int i = 0; i < 300; ++i) {
            // Descriptions are scrambled relative to codes: record 1 gets "desc 7", record 2 "desc
            // 14".
            fill(f, "K" + std::to_string(i), "", "desc " + std::to_string(i * 7 % 300), i);
            f.memo(0) = "memo " + std::to_string(i);
            f.ADD();
        }
    }
    // Looks up the page where index rec_k1 starts.
    int root = 0;
    {
        sqlite3* db = nullptr;
        sqlite3_open(name.c_str(), &db);
        sqlite3_stmt* s = nullptr;
        sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'rec_k1'", -1, &s, nullptr);
        if (sqlite3_step(s) == SQLITE_ROW) root = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        sqlite3_close(db);
    }
    ASSERT_GT(root, 0);
    {
        std::fstream io(name, std::ios::binary | std::ios::in | std::ios::out);
        // Page numbers start at 1, so page n starts at (n - 1) * 4096 when pages are 4096 bytes
        // long; the filler goes in from byte 8 of that page.
        io.seekp((root - 1) * 4096L + 8);
        const std::string junk(2000, '\x5A');
        io.write(junk.data(), std::streamsize(junk.size()));
    }
    KeyedFile f(testDeclaration(), name);
    f.OPEN(AccessMode::Shared);
    // The damage lies inside one index only, so the open itself still succeeds.
    ASSERT_EQ(ERRORCODE(), 0);
    f.SET(f.KEY("TST:BY_DESC"));
    f.NEXT();
    // Reading through BY_DESC reaches the damaged index and reports 46.
    EXPECT_EQ(ERRORCODE(), err::KeyFileRebuild);
    f.CLOSE();
    // BUILD runs on the closed file; afterwards all 300 records are back in BY_DESC order.
    f.BUILD();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);
    int n = 0;
    f.SET(f.KEY("TST:BY_DESC"));
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) ++n;
    EXPECT_EQ(n, 300);
    // Looks up K17 through BY_GROUP, which takes group and code.
    fill(f, "K17", "", "", 17);
    f.GET(f.KEY("TST:BY_GROUP"));
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(f.memo(0), "memo 17");  // records keep their memos through the copy
}

TEST(KeyedFileEncryption, TheBuiltInEngineChecksCellSizesOnEveryConnection)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    // Returns the first column of a one-row result as text, or empty if the statement fails or
    // gives no row.
    auto text = [db](const char* sql) {
        sqlite3_stmt* s = nullptr;
        std::string out;
        if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
            out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        sqlite3_finalize(s);
        return out;
    };
    // Cell size checks are on by default, on every new connection.
    EXPECT_EQ(text("PRAGMA cell_size_check"), "1");
    EXPECT_EQ(text("PRAGMA cipher_version").substr(0, 2), "4.");
    // 3042000 is SQLite's number for version 3.42.0.
    EXPECT_GE(sqlite3_libversion_number(), 3042000);
    sqlite3_close(db);
}

TEST(KeyedFileEncryption, OwnerFilesAreUnreadableWithoutTheirPassword)
{
    TempDir dir;
    const std::string name = dir.file("ENC.DAT");
    // Each call gives a fresh declaration with owner QUILMA and encryption on.
    auto decl = [] { return testDeclaration().owner("QUILMA").encrypt(); };
    {
        KeyedFile f(decl(), name);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        f.OPEN(AccessMode::Shared);
        fill(f, "SECRET1", "", "Plainly visible text", 1);
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    std::ifstream in(name, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    // Neither the stored text nor the plain SQLite header string shows up in the file's bytes.
    EXPECT_EQ(bytes.find("Plainly visible"), std::string::npos);
    EXPECT_EQ(bytes.find("SQLite format"), std::string::npos);

    KeyedFile wrong(decl(), name);
    // A wrong owner password gives 47; opening without an owner at all gives 36.
    wrong.setOwner("WRONG");
    wrong.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::InvalidRecordDeclaration);
    KeyedFile plain(testDeclaration(), name);
    plain.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::InvalidDataFile);

    KeyedFile right(decl(), name);
    right.setOwner("QUILMA");
    right.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);
    right.SET();
    right.NEXT();
    EXPECT_EQ(code(right), "SECRET1");
}

TEST(KeyedFileEncryption, EveryFileHasASaltOfItsOwnAndOpensWithIt)
{
    TempDir dir;
    auto decl = [] { return testDeclaration().owner("QUILMA").encrypt(); };
    // The third name is an encrypted table in a superfile, written with mixed separators.
    const std::vector<std::string> names{dir.file("ONE.DAT"), dir.file("TWO.DAT"), dir.path() + "/Sup.Tps\\!enc"};
    for (const std::string& name : names) {
        KeyedFile f(decl(), name);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << name << " " << ERROR();
        f.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << name;
        fill(f, "A1", "", "salted", 1);
        f.ADD();
        EXPECT_EQ(ERRORCODE(), 0) << name;
    }
    // The encrypted table of a superfile lives in a database of its own.
    const std::string one = testsupport::readBytes(names[0]), two = testsupport::readBytes(names[1]),
                      table = testsupport::readBytes(dir.path() + "/Sup.Tps~enc");
    // The first 16 bytes of an encrypted database hold its salt; each file must have a different
    // one.
    ASSERT_GE(one.size(), 16u);
    ASSERT_GE(table.size(), 16u);
    EXPECT_NE(one.substr(0, 16), two.substr(0, 16));
    EXPECT_NE(one.substr(0, 16), table.substr(0, 16));

    KeyedFile copied(decl(), names[0]);
    // A copy of an encrypted file must open with the same declaration.
    copied.COPY(dir.file("COPY.DAT"));
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    for (const std::string& name : {names[0], names[2], dir.file("COPY.DAT")}) {
        KeyedFile f(decl(), name);
        f.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << name;
        f.SET();
        f.NEXT();
        EXPECT_EQ(code(f), "A1") << name;
        // The derived key is 48 bytes while the file is open and is emptied when it closes.
        EXPECT_EQ(f.fileKey().size(), 48u);
        f.CLOSE();
        EXPECT_TRUE(f.fileKey().empty());  // wiped on close
    }
}

TEST(KeyedFileEncryption, AKeyThatCannotBeDerivedFailsTheCreateAndTheOpenAndWritesNothing)
{
#if defined(__SANITIZE_ADDRESS__)
    // Under AddressSanitizer the address-space limit below leaves it too little room, so the test
    // is skipped.
    GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
    TempDir dir;
    const std::string made = dir.file("MADE.DAT"), fresh = dir.file("FRESH.DAT");
    {
        KeyedFile f(testDeclaration().owner("QUILMA").encrypt(), made);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    const std::string before = testsupport::readBytes(made);
    // Too little memory for the slow hash: the derivation fails.
    testsupport::Child child([&](testsupport::Child&) {
        // The first number in /proc/self/statm is the process's size in pages. The limit is that
        // size in bytes plus 16 << 20, 16,777,216 bytes, too little for the key derivation; 10
        // means the limit could not be set.
        long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const rlim_t limit = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE)) + (16u << 20);
        const rlimit r{limit, limit};
        if (::setrlimit(RLIMIT_AS, &r) != 0) return 10;
        // Owners used nowhere else in the test, so each key has to be derived here, under the
        // limit.
        KeyedFile create(testDeclaration().owner("NOT CACHED").encrypt(), fresh);
        create.CREATE();
        if (ERRORCODE() != err::FileSystemError) return 1;
        KeyedFile open(testDeclaration().owner("NOT CACHED EITHER").encrypt(), made);
        open.OPEN(AccessMode::Shared);
        // The failed open must also leave the file closed.
        if (ERRORCODE() != err::FileSystemError || open.isOpen()) return 2;
        return 0;
    });
    ASSERT_TRUE(child.started());
    EXPECT_EQ(child.wait(), 0);
    // The failed create leaves no file, and the failed open leaves the existing file byte for byte
    // as it was.
    EXPECT_FALSE(std::filesystem::exists(fresh));
    EXPECT_EQ(testsupport::readBytes(made), before);
}

TEST(KeyedFileEncryption, TheOwnerPasswordIsNeverWrittenIntoTheFile)
{
    TempDir dir;
    // An owner without encryption: the password must not appear in the file's bytes, and the file
    // still opens.
    KeyedFile f(testDeclaration().owner("SECRETOWNERWORD"), dir.file("OWN.DAT"));  // OWNER without ENCRYPT
    f.CREATE();
    ASSERT_EQ(ERRORCODE(), 0);
    std::ifstream in(dir.file("OWN.DAT"), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(bytes.find("SECRETOWNERWORD"), std::string::npos);
    f.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), 0);
}

TEST(KeyedFileSuperfile, TablesShareOneDatabase)
{
    TempDir dir;
    // Tables of one superfile are named after it with a backslash and a "!" before the table name.
    KeyedFile one(testDeclaration(), dir.path() + "\\Sec.Tps\\!ope");
    KeyedFile two(testDeclaration(), dir.path() + "\\Sec.Tps\\!log");
    KeyedFile missing(testDeclaration(), dir.path() + "\\Sec.Tps\\!none");
    one.CREATE();
    two.CREATE();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    one.OPEN(AccessMode::Shared);
    two.OPEN(AccessMode::Exclusive);  // a table's share mode does not lock its neighbours
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    fill(one, "ONE", "", "", 1);
    one.ADD();
    fill(two, "TWO", "", "", 1);
    two.ADD();
    EXPECT_EQ(readAll(one, KeyId{-1}), "ONE/");
    EXPECT_EQ(readAll(two, KeyId{-1}), "TWO/");
    // A table that does not exist gives FileNotFound even though the superfile itself does.
    missing.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
    EXPECT_TRUE(std::filesystem::exists(dir.file("Sec.Tps")));
    // A table name holding a semicolon is answered as not found.
    KeyedFile bad(testDeclaration(), dir.path() + "\\Sec.Tps\\!a;drop");
    bad.OPEN(AccessMode::Shared);
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
}

TEST(KeyedFileSuperfile, AHostileTableNameInTheFileNeverReachesSql)
{
    TempDir dir;
    const std::string super = dir.file("Sec.Tps");
    KeyedFile ope(testDeclaration(), dir.path() + "\\Sec.Tps\\!ope");
    KeyedFile log(testDeclaration(), dir.path() + "\\Sec.Tps\\!log");
    ope.CREATE();
    log.CREATE();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    log.OPEN(AccessMode::Shared);
    fill(log, "KEEP", "", "", 1);
    log.ADD();
    log.CLOSE();
    // A crafted file: a table whose name looks like one of ope's own and,
    // pasted into a statement, would go on to drop the table of log.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(super.c_str(), &db), SQLITE_OK);
    // Plants a table whose quoted name embeds SQL that would drop log's table if pasted into a
    // statement, and a plain table with a name like one of ope's.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE \"t_ope_i9\"\"; DROP TABLE main.\"\"t_log\"(x);"
                           "CREATE TABLE t_ope_i9(x);",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    ope.CREATE();  // replaces ope's tables: reads the names of the old ones
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    ope.REMOVE();
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    log.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    // log's record survives ope's create and remove.
    EXPECT_EQ(readAll(log, KeyId{-1}), "KEEP/");
}

TEST(KeyedFileShare, ALinkPlantedWhereTheLockFileGoesIsNotFollowed)
{
    TempDir dir;
    const std::string name = dir.file("L.DAT"), victim = dir.file("victim");
    KeyedFile f(testDeclaration(), name);
    // Data files follow the umask for the group (a group can share them)
    // and are never open to others, whatever the umask.
    const mode_t old = ::umask(002);
    // Created under umask 002; the file still ends up 0660, readable and writable by owner and
    // group and closed to others.
    f.CREATE();
    ::umask(old);
    ASSERT_EQ(ERRORCODE(), 0);
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0660u);

    // Removes any lock file there and puts a symlink to a path that does not exist in its place.
    std::filesystem::remove(name + ".lck");
    std::filesystem::create_symlink(victim, name + ".lck");
    f.OPEN(AccessMode::Shared);
    // The open refuses the link with AccessDenied, stays closed, and creates nothing at the link's
    // target.
    EXPECT_EQ(ERRORCODE(), err::AccessDenied);
    EXPECT_FALSE(f.isOpen());
    EXPECT_FALSE(std::filesystem::exists(victim));
}

TEST(KeyedFileRemove, RemoveRenameCopy)
{
    TempDir dir;
    KeyedFile f(testDeclaration(), dir.file("R.DAT"));
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    fill(f, "KEEP", "", "", 1);
    f.ADD();
    f.COPY(dir.file("COPY.DAT"));
    EXPECT_EQ(ERRORCODE(), 0) << ERROR();
    f.REMOVE();
    EXPECT_EQ(ERRORCODE(), err::AccessDenied);  // open
    f.CLOSE();
    // Renaming the closed file works. f still names R.DAT afterwards, so the REMOVE below finds
    // nothing.
    f.RENAME(dir.file("MOVED.DAT"));
    EXPECT_EQ(ERRORCODE(), 0);
    f.REMOVE();
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
    for (const char* n : {"COPY.DAT", "MOVED.DAT"}) {
        KeyedFile g(testDeclaration(), dir.file(n));
        g.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << n;
        EXPECT_EQ(readAll(g, KeyId{-1}), "KEEP/");
        g.CLOSE();
        // Each closed file is removed and is gone from the disk.
        g.REMOVE();
        EXPECT_EQ(ERRORCODE(), 0);
        EXPECT_FALSE(std::filesystem::exists(dir.file(n)));
    }
}

}  // namespace

#include "platform/values/record.h"

namespace {

// Field list for the record type: the group CODES spans CODE (6) and SUB (2) up to END, then
// AMOUNT as an 11,2 decimal and a 100-byte memo NOTES.
#define KEYED_NOTE_FIELDS(F) \
    F(GROUP, CODES)          \
    F(STRING, CODE, 6)       \
    F(STRING, SUB, 2)        \
    F(END)                   \
    F(DECIMAL, AMOUNT, 11, 2) \
    F(MEMO, NOTES, 100)
// Expands the list into KeyedNoteRecord under prefix "NOT"; its LAYOUT(), field accessors and
// image are used below.
TARVEL_RECORD(KeyedNoteRecord, "NOT", KEYED_NOTE_FIELDS)

TEST(KeyedFileRecordTypes, ADeclaredRecordTypeGivesTheLayout)
{
    TempDir dir;
    FileDeclaration d("Notes", "NOT");
    // The record layout comes from the declared type instead of field rows.
    d.create().thread().layout(KeyedNoteRecord::LAYOUT());
    d.key("NOT:BY_CODES", {"NOT:CODES"}, KeyFlag::Nocase);
    KeyedFile f(d, dir.file("NOTES.DAT"));
    f.CREATE();
    f.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    for (const char* c : {"beta", "ALPHA"}) {
        KeyedNoteRecord r;
        r.CODE() = c;
        // AMOUNT is set to 3/2, 1.5, and must come back unchanged.
        r.AMOUNT() = Decimal(3) / 2;
        // The record's image bytes become the file's buffer.
        f.record() = std::string(r.imageBytes());
        f.memo("NOT:NOTES") = std::string("note ") + c;
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    f.SET(f.KEY("NOT:BY_CODES"));
    // The key ignores case, so "ALPHA" sorts before "beta" and is read first.
    f.NEXT();
    KeyedNoteRecord back;
    ASSERT_TRUE(back.loadImage(f.record()));
    // CODE is six bytes long, so the five-letter "ALPHA" comes back with one trailing blank.
    EXPECT_EQ(std::string(back.CODE()), "ALPHA ");
    EXPECT_EQ(Decimal(back.AMOUNT()), Decimal(3) / 2);
    EXPECT_EQ(f.memo(0), "note ALPHA");
}

}  // namespace
