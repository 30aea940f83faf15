// Views: filtered reading in both directions, locate, positions that outlive
// their record, re-reading under WATCH, and the buffer left alone at the end.
#include "keyed_test_support.h"

#include "platform/files/view.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace keyedtest;

namespace {

// Six records are added, of which A, C, E and F have group 1; the view orders them by code and
// keeps only group 1, so most tests see A, C, E and F.
class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0);
        const struct {
            const char* code;
            int group;
        } rows[] = {{"A", 1}, {"B", 2}, {"C", 1}, {"D", 2}, {"E", 1}, {"F", 1}};
        for (const auto& r : rows) {
            fill(file, r.code, "", r.code, r.group);
            file.ADD();
        }
        view.setOrder(file.KEY("TST:BY_CODE"));
        // The filter reads the short at byte 33 of the file's record buffer, so it judges whatever
        // record the view has just loaded into that buffer.
        view.setFilter([this] { return getShort(file.record(), 33) == 1; });
        view.project({"TST:CODE", "TST:GROUP"});
        view.OPEN();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    enum class Direction { Forward, Backward };
    // Rewinds with SET and steps until a step sets a nonzero error, which is how the view's end
    // shows, appending each record's code.
    std::string all(Direction direction = Direction::Forward)
    {
        const bool backward = direction == Direction::Backward;
        view.SET();
        std::string out;
        for (backward ? view.PREVIOUS() : view.NEXT(); ERRORCODE() == 0; backward ? view.PREVIOUS() : view.NEXT())
            out += code(file);
        return out;
    }

    TempDir dir;
    KeyedFile file{testDeclaration(), dir.file("V.DAT")};
    View view{file};
};

TEST_F(ViewTest, FilterSkipsRecordsInBothDirections)
{
    EXPECT_EQ(all(), "ACEF");
    EXPECT_EQ(all(Direction::Backward), "FECA");
    view.setFilter(nullptr);
    EXPECT_EQ(all(), "ABCDEF");
}

TEST_F(ViewTest, EndOfViewLeavesTheBufferAlone)
{
    view.SET();
    view.PREVIOUS();
    view.PREVIOUS();
    EXPECT_EQ(code(file), "E");
    view.SET();
    view.PREVIOUS();  // F
    // Stepping forward past F, the last record that passes, fails with RecordNotAvailable and the
    // buffer still holds F.
    view.NEXT();
    EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable);
    EXPECT_EQ(code(file), "F");
}

TEST_F(ViewTest, LocateStartsAtTheBufferValues)
{
    fill(file, "B", "", "", 0);
    // B fails the filter, so the first record after B in code order that passes is C.
    view.SETfromBuffer();
    view.NEXT();
    EXPECT_EQ(code(file), "C");  // B itself is filtered out
    fill(file, "D", "", "", 0);
    view.SETfromBuffer();
    // D fails the filter too; stepping back from it passes over D and lands on C.
    view.PREVIOUS();
    EXPECT_EQ(code(file), "C");
}

TEST_F(ViewTest, PositionsResumeAfterTheirRecordIsRemoved)
{
    view.SET();
    view.NEXT();
    view.NEXT();  // C
    const std::string pos = view.POSITION();
    ASSERT_FALSE(pos.empty());
    view.RESET(pos);
    view.NEXT();
    EXPECT_EQ(code(file), "C");  // the record itself comes first: the loader's skip-first
    // Deleting C leaves the position usable: the next record that passes is E (D is filtered out),
    // the previous one A (B is filtered out), but REGET needs C itself.
    file.DELETE();
    view.RESET(pos);
    view.NEXT();
    EXPECT_EQ(code(file), "E");
    view.RESET(pos);
    view.PREVIOUS();
    EXPECT_EQ(code(file), "A");
    view.REGET(pos);
    EXPECT_EQ(ERRORCODE(), err::RecordNotFound);
}

TEST_F(ViewTest, RereadUnderWatchGuardsTheNextPut)
{
    view.SET();
    view.NEXT();  // A
    const std::string pos = view.POSITION();
    KeyedFile other(testDeclaration(), dir.file("V.DAT"));
    other.OPEN(AccessMode::Shared);
    // WATCH before REGET makes the reread record guard the next PUT: the other open's change to
    // the text at offset 13 makes this PUT fail.
    view.WATCH();
    view.REGET(pos);
    other.GET(pos);
    putText(other.record(), 13, 20, "elsewhere");
    other.PUT();
    putText(file.record(), 13, 20, "here");
    file.PUT();
    EXPECT_EQ(ERRORCODE(), err::RecordChanged);
}

TEST(ViewOpen, NeedsAnOpenFileAndAKeyOfIt)
{
    TempDir dir;
    KeyedFile file(testDeclaration(), dir.file("V.DAT"));
    View view(file);
    view.OPEN();
    // The view cannot open while its file is not open.
    EXPECT_EQ(ERRORCODE(), 37);
    file.CREATE();
    file.OPEN(AccessMode::Shared);
    view.setOrder(KeyId{42});
    view.OPEN();
    EXPECT_EQ(ERRORCODE(), err::InvalidDataFile);
    // Key 42 fails with InvalidDataFile, but KeyId -1 is accepted.
    view.setOrder(KeyId{-1});
    view.OPEN();
    EXPECT_EQ(ERRORCODE(), 0);
    view.NEXT();
    EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable);  // empty file
}

}  // namespace
