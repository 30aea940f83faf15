// The mark of a new year whose recalculation is due: what an open finds for
// each state of the mark, the mark held by the process that made it until
// that process lets it go or dies, and removed by a whole recalculation of
// its year only.
#include "data/new_year_mark.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using data::NewYearRecalculation;
using platform::DayNumber;

constexpr DayNumber NewYear = 82000;   // the year end the register stores
constexpr DayNumber OldYear = 81635;

const char* said(NewYearRecalculation r)
{
    switch (r) {
    case NewYearRecalculation::Done: return "done";
    case NewYearRecalculation::UnderWay: return "under way";
    case NewYearRecalculation::Due: return "due";
    }
    return "?";
}

struct NewYearMark : ::testing::Test {
    testsupport::ScratchDir scratch{"tarvel-new-year-mark"};
    const std::string dir = scratch.path();
    const fs::path mark = fs::path(dir) / ".tarvel.newyear";
    void TearDown() override { data::letGoOfNewYearMark(dir); }
};

// A mark nobody holds, as a station that died left it.
TEST_F(NewYearMark, AnOpenFindsWhatAMarkNobodyHoldsMeans)
{
    const struct {
        const char* text;               // the mark's bytes; nullptr: no mark
        NewYearRecalculation expected;  // for the register's year end NewYear
        bool kept;                      // the mark is still there afterwards
    } cases[] = {
        {nullptr, NewYearRecalculation::Done, false},
        {"new year end 82000\n", NewYearRecalculation::Due, true},
        {"new year end 81635\n", NewYearRecalculation::Done, false},   // its roll-over never committed
        {"new year end 8200", NewYearRecalculation::Done, false},
        {"", NewYearRecalculation::Done, false},
        {"garbage", NewYearRecalculation::Done, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(none)");
        fs::remove(mark);
        if (c.text) testsupport::writeBytes(mark, c.text);
        EXPECT_STREQ(said(data::newYearRecalculation(dir, NewYear)), said(c.expected));
        EXPECT_EQ(fs::exists(mark), c.kept);
    }
}

TEST_F(NewYearMark, HeldByItsMakerItIsUnderWayUntilLetGoAndOnlyItsYearsRecalculationRemovesIt)
{
    ASSERT_EQ(data::makeNewYearMark(dir, NewYear), 0);
    EXPECT_EQ(testsupport::readBytes(mark), "new year end 82000\n");
    EXPECT_EQ((fs::status(mark).permissions() & fs::perms::all), fs::perms::owner_read | fs::perms::owner_write);
    for (const auto& e : fs::directory_iterator(dir)) EXPECT_EQ(e.path(), mark) << "no temporary is left";
    EXPECT_STREQ(said(data::newYearRecalculation(dir, NewYear)), "under way");
    EXPECT_STREQ(said(data::newYearRecalculation(dir, OldYear)), "done") << "held: another year's open keeps it";
    EXPECT_TRUE(fs::exists(mark));

    data::newYearRecalculated(dir, OldYear);
    EXPECT_TRUE(fs::exists(mark)) << "a recalculation of another year leaves it";
    data::letGoOfNewYearMark(dir);
    EXPECT_STREQ(said(data::newYearRecalculation(dir, NewYear)), "due");
    data::newYearRecalculated(dir, NewYear);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_STREQ(said(data::newYearRecalculation(dir, NewYear)), "done");

    // Held, the maker's own recalculation removes it too.
    ASSERT_EQ(data::makeNewYearMark(dir, NewYear), 0);
    data::newYearRecalculated(dir, NewYear);
    EXPECT_FALSE(fs::exists(mark));
}

// Another station holds the mark while its recalculation runs; killed, it
// holds nothing and the mark is due.
TEST_F(NewYearMark, AMakerKilledLeavesItDue)
{
    testsupport::Child station([this](testsupport::Child& self) {
        if (data::makeNewYearMark(dir, NewYear) != 0) return 1;
        self.send('m');
        self.receive();
        return 0;
    });
    ASSERT_EQ(station.receive(), 'm');
    EXPECT_STREQ(said(data::newYearRecalculation(dir, NewYear)), "under way");
    station.kill();
    station.wait();
    EXPECT_STREQ(said(data::newYearRecalculation(dir, NewYear)), "due");
}

}  // namespace
