// The mark of a new year whose recalculation is due: what an open finds for
// each state of the mark, the mark held by the process that made it until
// that process lets it go or dies, naming it, taken over by a
// recalculation while nobody holds it, and removed by a whole
// recalculation of its year only, out of its place before its hold goes.
#include "data/new_year_mark.h"

#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <unistd.h>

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

// This process as its marks name it, for the tests that set it.
std::string stationAlpha() { return "First Clerk at station ALPHA"; }

struct NewYearMark : ::testing::Test {
    testsupport::ScratchDir scratch{"tarvel-new-year-mark"};
    const std::string dir = scratch.path();
    const fs::path mark = fs::path(dir) / ".tarvel.newyear";
    void TearDown() override
    {
        data::letGoOfNewYearMark(dir);
        data::setNewYearMarkHolderHook(nullptr);
    }
    // What an open finds, with the holder it names when under way.
    std::string found(DayNumber yearEnd = NewYear)
    {
        std::string holder;
        const NewYearRecalculation r = data::newYearRecalculation(dir, yearEnd, &holder);
        return std::string(said(r)) + (holder.empty() ? "" : " by " + holder);
    }
    // The names in the directory.
    std::vector<std::string> names() const
    {
        std::vector<std::string> all;
        for (const auto& e : fs::directory_iterator(dir)) all.push_back(e.path().filename().string());
        return all;
    }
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
        {"new year end 82000\nFirst Clerk at station ALPHA\n", NewYearRecalculation::Due, true},
        {"new year end 82000\nFirst Clerk at station ALPHA\ncancelled\n", NewYearRecalculation::Due, true},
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

// The mark names the station holding it, and an open names that station;
// a mark nobody holds names nobody to the open, whatever it says.
TEST_F(NewYearMark, AHeldMarkNamesItsHolder)
{
    data::setNewYearMarkHolderHook(stationAlpha);
    ASSERT_EQ(data::makeNewYearMark(dir, NewYear), 0);
    EXPECT_EQ(testsupport::readBytes(mark), "new year end 82000\nFirst Clerk at station ALPHA\n");
    EXPECT_EQ(found(), "under way by First Clerk at station ALPHA");
    data::letGoOfNewYearMark(dir);
    EXPECT_EQ(found(), "due");
}

// A recalculation starting on a mark that is due takes it over, naming its
// own station; one held by a station still recalculating is left as it is,
// none is made, and one of another year is not taken (it means nothing).
TEST_F(NewYearMark, ARecalculationTakesOverOnlyADueMark)
{
    EXPECT_FALSE(data::holdDueNewYearMark(dir, NewYear)) << "no mark";
    EXPECT_TRUE(names().empty()) << "none is made";

    testsupport::Child station([this](testsupport::Child& self) {
        data::setNewYearMarkHolderHook([] { return std::string("Second Clerk at station BETA"); });
        if (data::makeNewYearMark(dir, NewYear) != 0) return 1;
        self.send('m');
        self.receive();
        return 0;
    });
    ASSERT_EQ(station.receive(), 'm');
    data::setNewYearMarkHolderHook(stationAlpha);
    EXPECT_FALSE(data::holdDueNewYearMark(dir, NewYear)) << "held: its station still recalculates";
    EXPECT_EQ(found(), "under way by Second Clerk at station BETA");
    station.kill();
    station.wait();
    EXPECT_EQ(found(), "due");
    EXPECT_TRUE(data::holdDueNewYearMark(dir, NewYear));
    EXPECT_EQ(found(), "under way by First Clerk at station ALPHA");
    EXPECT_EQ(names(), std::vector<std::string>{".tarvel.newyear"});

    // Given up, it is due again; run whole, it is gone.
    data::letGoOfNewYearMark(dir);
    EXPECT_EQ(found(), "due");
    ASSERT_TRUE(data::holdDueNewYearMark(dir, NewYear));
    data::newYearRecalculated(dir, NewYear);
    EXPECT_EQ(found(), "done");
    EXPECT_TRUE(names().empty()) << ::testing::PrintToString(names());

    // Another year's, held by nobody, means nothing: not taken, removed.
    testsupport::writeBytes(mark, "new year end 82000\n");
    EXPECT_FALSE(data::holdDueNewYearMark(dir, OldYear));
    EXPECT_TRUE(names().empty()) << ::testing::PrintToString(names());
}

// How a due mark's last recalculation ended, as an open reads it: cut
// short by its user or by an error where its holder said so before letting
// go, else the program stopped during it.
TEST_F(NewYearMark, ADueMarkTellsHowItsLastRecalculationEnded)
{
    const auto cutShort = [this](DayNumber yearEnd = NewYear) {
        data::NewYearCutShort how = data::NewYearCutShort::Stopped;
        data::newYearRecalculation(dir, yearEnd, nullptr, &how);
        return how;
    };
    const struct {
        const char* text;
        data::NewYearCutShort expected;
    } read[] = {
        {"new year end 82000\n", data::NewYearCutShort::Stopped},
        {"new year end 82000\nFirst Clerk at station ALPHA\n", data::NewYearCutShort::Stopped},
        {"new year end 82000\nFirst Clerk at station ALPHA\ncancelled\n", data::NewYearCutShort::Cancelled},
        {"new year end 82000\n\nfailed\n", data::NewYearCutShort::Failed},
        {"new year end 82000\nFirst Clerk at station ALPHA\nsomething else\n", data::NewYearCutShort::Stopped},
    };
    for (const auto& c : read) {
        SCOPED_TRACE(c.text);
        testsupport::writeBytes(mark, c.text);
        EXPECT_EQ(cutShort(), c.expected);
    }

    // Its holder says so while it holds it: still under way, naming it,
    // and due once let go.
    data::setNewYearMarkHolderHook(stationAlpha);
    ASSERT_EQ(data::makeNewYearMark(dir, NewYear), 0);
    data::newYearRecalculationCutShort(dir, OldYear, data::NewYearCutShort::Cancelled);
    EXPECT_EQ(testsupport::readBytes(mark), "new year end 82000\nFirst Clerk at station ALPHA\n")
        << "another year's recalculation says nothing of it";
    data::newYearRecalculationCutShort(dir, NewYear, data::NewYearCutShort::Cancelled);
    EXPECT_EQ(testsupport::readBytes(mark), "new year end 82000\nFirst Clerk at station ALPHA\ncancelled\n");
    EXPECT_EQ(found(), "under way by First Clerk at station ALPHA");
    EXPECT_EQ(names(), std::vector<std::string>{".tarvel.newyear"});
    data::letGoOfNewYearMark(dir);
    EXPECT_EQ(found(), "due");
    EXPECT_EQ(cutShort(), data::NewYearCutShort::Cancelled);

    // A mark it does not hold is not its to change; one taken over anew
    // says nothing until its recalculation is cut short in turn.
    data::newYearRecalculationCutShort(dir, NewYear, data::NewYearCutShort::Failed);
    EXPECT_EQ(cutShort(), data::NewYearCutShort::Cancelled);
    ASSERT_TRUE(data::holdDueNewYearMark(dir, NewYear));
    data::newYearRecalculationCutShort(dir, NewYear, data::NewYearCutShort::Failed);
    data::letGoOfNewYearMark(dir);
    EXPECT_EQ(cutShort(), data::NewYearCutShort::Failed);
    ASSERT_TRUE(data::holdDueNewYearMark(dir, NewYear));
    data::letGoOfNewYearMark(dir);
    EXPECT_EQ(cutShort(), data::NewYearCutShort::Stopped);
}

// Made again by its holder to say how its recalculation ended, the mark is
// held throughout: another station's open, watching as it is made again,
// never finds it due.
TEST_F(NewYearMark, MadeAgainByItsHolderItIsNeverSeenUnheld)
{
    ASSERT_EQ(data::makeNewYearMark(dir, NewYear), 0);
    testsupport::Child station([this](testsupport::Child& self) {
        self.send('r');
        // Opens one after another until the holder is done.
        for (char done = 0; !self.receive(done, std::chrono::milliseconds(0));)
            if (data::newYearRecalculation(dir, NewYear) != NewYearRecalculation::UnderWay) return 1;
        return 0;
    });
    ASSERT_EQ(station.receive(), 'r');
    for (int i = 0; i < 50; ++i)
        data::newYearRecalculationCutShort(dir, NewYear,
                                           i % 2 ? data::NewYearCutShort::Cancelled : data::NewYearCutShort::Failed);
    station.send('d');
    EXPECT_EQ(station.wait(), 0) << "the other station found it unheld";
}

// Its holder takes the mark out of its place before it lets its hold go:
// watched on the mark itself, it leaves its name (moved or removed) before
// the holder's descriptor, which holds the lock, is closed. An open in
// between finds it held, or not at all.
TEST_F(NewYearMark, TheHolderRemovesTheMarkBeforeItLetsGo)
{
    ASSERT_EQ(data::makeNewYearMark(dir, NewYear), 0);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, mark.c_str(), IN_MOVE_SELF | IN_DELETE_SELF | IN_ATTRIB | IN_CLOSE_WRITE), 0);
    data::newYearRecalculated(dir, NewYear);
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = ::read(watch, buffer, sizeof buffer);
    ::close(watch);
    ASSERT_GT(n, 0);
    std::vector<std::string> seen;
    for (const char* at = buffer; at < buffer + n;) {
        const auto* e = reinterpret_cast<const inotify_event*>(at);
        if (e->mask & IN_MOVE_SELF) seen.push_back("moved");
        if (e->mask & IN_ATTRIB) seen.push_back("unlinked");
        if (e->mask & IN_CLOSE_WRITE) seen.push_back("hold let go");
        at += sizeof(inotify_event) + e->len;
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_NE(seen.front(), "hold let go") << ::testing::PrintToString(seen);
    EXPECT_FALSE(fs::exists(mark));
    EXPECT_TRUE(names().empty()) << "nothing is left under another name";
}

}  // namespace
