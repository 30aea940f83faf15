// File > Open Asset Register of a register that another station is
// opening: this process is station 1, logged in as the Supervisor, with
// Main driven by its Driver; station 2 is a forked child running the same
// program code headless, logged in as a clerk, driven through its own
// Main. A station at a register's password window holds the register's
// password file against writing while that window (which also takes the
// working date) is up; the other station's open reads the file beside it
// and goes on to its own password window, whichever of the two came
// first and whatever register the first has open meanwhile, and both end
// in the register with every file as it was.
#include "tests/support/logged_in_stations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct OpenBesideAStation : testsupport::LoggedInStations {
    OpenBesideAStation() : LoggedInStations("tarvel-open-station") {}

    // Station 2's password window answered with OK (the registers here have
    // no password): the register it is in then.
    std::string moreSteps(const std::string& step) override
    {
        if (step == "enter") {
            if (!user.hasWindow("Security")) return "no password window";
            user.window("Security").press("?OkButton");
            user.run();
            frame().activate();
            return "in " + model::GLO_RegisterName;
        }
        return LoggedInStations::moreSteps(step);
    }

    // File > Open of the register at `row` of the list (demo, WALK, ...) up
    // to what comes first: its password window, or a message (its text,
    // answered).
    std::string startOpen(int row = 2)
    {
        frame().menu("?OpenAssetRegister");
        if (!user.hasWindow("Open an Asset Register")) return "no picker";
        auto browse = user.window("Open an Asset Register");
        browse.pickRow("?Browse:1", row);
        browse.press("?Select");
        if (user.messageWaiting()) return answer(Button::OK);
        return user.hasWindow("Security") ? "asked" : "no password window";
    }
    // This station's password window answered with OK.
    void enterPassword()
    {
        ASSERT_TRUE(user.hasWindow("Security")) << ::testing::PrintToString(user.titles());
        user.window("Security").press("?OkButton");
        user.run();
        EXPECT_FALSE(user.messageWaiting()) << user.message().text;
        frame().activate();
    }
};

TEST_F(OpenBesideAStation, EachStationGoesOnToItsOwnPasswordWindowWhileTheOtherIsAtItsOwn)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    const std::map<std::string, std::string> before = registerFiles();
    ASSERT_TRUE(before.count("@VTR686P.VTO"));
    // Only the files that the open's reads make or change beside the
    // records: a transaction's anchor, lock files and journals.
    const auto sameFiles = [&] {
        std::vector<std::string> changed;
        for (const auto& [name, bytes] : registerFiles())
            if (name.rfind(".tarvel.anchor", 0) != 0 && !name.ends_with(".lck") && !name.ends_with("-journal") &&
                (!before.count(name) || before.at(name) != bytes))
                changed.push_back(name);
        return changed;
    };

    // Station 2 at WALK's password window; station 1 opens WALK.
    ASSERT_EQ(ask("to password"), "asked");
    EXPECT_EQ(startOpen(), "asked") << "not told that files are missing";
    enterPassword();
    EXPECT_EQ(model::GLO_RegisterName, "WALK");
    EXPECT_EQ(ask("enter"), "in WALK") << "station 2's own open goes on";

    // The other way round: station 1 at WALK's password window, station 2
    // opens it through its own.
    ASSERT_EQ(ask("close"), "closed");
    frame().menu("?CloseAssetRegister");
    user.run();
    ASSERT_EQ(startOpen(), "asked");
    EXPECT_EQ(ask("open"), "open");
    enterPassword();
    EXPECT_EQ(model::GLO_RegisterName, "WALK");
    EXPECT_EQ(ask("company"), "Walk Ltd");
    EXPECT_EQ(sameFiles(), std::vector<std::string>{});
}

// Station 2, in WALK, stands at YARD's password window; station 1 opens
// YARD and goes on to its own; station 2 then opens YARD too, leaving WALK.
TEST_F(OpenBesideAStation, AStationSwitchingRegistersAtItsPasswordWindowStopsNobodysOpen)
{
    createRegister("YARD", "Yard Ltd");
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    ASSERT_EQ(ask("to password 3"), "asked") << "YARD's (demo, WALK, YARD)";
    EXPECT_EQ(startOpen(3), "asked") << "not told that files are missing";
    enterPassword();
    EXPECT_EQ(model::GLO_RegisterName, "YARD");
    EXPECT_EQ(ask("enter"), "in YARD");
    EXPECT_EQ(ask("company"), "Yard Ltd");
}

}  // namespace
