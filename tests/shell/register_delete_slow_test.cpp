// File > Delete Asset Register while another station has the register
// open: this process is station 1, logged in as the Supervisor, with Main
// driven by its Driver; station 2 is a forked child running the same
// program code headless, logged in as a clerk, driven through its own
// Main. Station 2 opens the register and stays idle on Main, holding none
// of its files: station 1's delete is refused, naming the clerk and the
// station, before its password and confirmations, and again when station
// 2 opened the register during the confirmations; every file stays as it
// was. Once station 2 closed the register (still logged in), the delete
// goes through.
#include "tests/support/logged_in_stations.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

struct DeleteUnderAStation : testsupport::LoggedInStations {
    DeleteUnderAStation() : LoggedInStations("tarvel-delete-station") {}

    // File > Delete Asset Register on WALK, up to its first message.
    void startDelete()
    {
        frame().menu("?DeleteAssetRegister");
        ASSERT_TRUE(user.hasWindow("Delete an Asset Register")) << ::testing::PrintToString(user.titles());
        auto browse = user.window("Delete an Asset Register");
        browse.pickRow("?Browse:1", 2);
        browse.press("?Select");
    }
    void enterPassword()
    {
        ASSERT_TRUE(user.hasWindow("Security")) << ::testing::PrintToString(user.titles());
        user.window("Security").press("?OkButton");
    }
};

TEST_F(DeleteUnderAStation, RefusedNamingTheStationWhileItHasTheRegisterOpenDoneOnceItClosedIt)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    ASSERT_EQ(ask("open"), "open");
    const std::map<std::string, std::string> before = registerFiles();
    ASSERT_TRUE(before.count("CNTRL.DAT"));
    // The refusal waiting, answered: said once, and nothing changed.
    const auto refused = [&] {
        EXPECT_EQ(answer(Button::OK), "The asset register WALK cannot be deleted: it is in use by " + clerkAtStation() +
                                          ".|Nothing was deleted.");
        user.run();
        EXPECT_FALSE(user.messageWaiting()) << user.message().text;
        EXPECT_EQ(registerFiles(), before);
        EXPECT_EQ(registerList(), (std::vector<std::string>{"WALK", "demo"}));
    };

    // Idle on Main, station 2 holds none of the files: refused all the
    // same, before the password and the confirmations.
    startDelete();
    EXPECT_FALSE(user.hasWindow("Security")) << "no password asked";
    refused();

    // Station 2 closes the register, and opens it again while station 1
    // confirms: the delete finds it once it holds the files, and nothing
    // goes.
    ASSERT_EQ(ask("close"), "closed");
    startDelete();
    enterPassword();
    ASSERT_TRUE(user.messageWaiting()) << "the first confirmation";
    ASSERT_EQ(ask("open"), "open");
    EXPECT_EQ(user.message().caption, "ADMINISTRATOR");
    user.answer(Button::Yes);
    EXPECT_EQ(answer(Button::Yes), "You are about to delete an Asset Register.|Are you sure you want to do this ?");
    refused();

    // Logged in with no register open, station 2 stops nothing.
    ASSERT_EQ(ask("close"), "closed");
    startDelete();
    enterPassword();
    user.answer(Button::Yes);
    user.answer(Button::Yes);
    user.run();
    EXPECT_FALSE(user.messageWaiting()) << user.message().text;
    EXPECT_FALSE(fs::exists(dataDirectory() + "/WALK"));
    EXPECT_EQ(registerList(), std::vector<std::string>{"demo"});
}

// A station opening the register is known to have it from before it reads
// any of its files (its password file first) until the open gives up: a
// delete or a year end elsewhere never meets a station that read the
// register unannounced.
TEST_F(DeleteUnderAStation, AStationIsKnownToHaveTheRegisterFromItsPasswordWindowUntilItGivesUp)
{
    ASSERT_EQ(ask("login " + std::to_string(clerk)), "in");
    EXPECT_TRUE(security::registersOpenElsewhere().empty());
    ASSERT_EQ(ask("to password"), "asked");
    EXPECT_EQ(security::registersOpenElsewhere(), std::vector<std::string>{clerkAtStation() + " (WALK)"});
    ASSERT_EQ(ask("give up"), "given up");
    EXPECT_TRUE(security::registersOpenElsewhere().empty());
}

}  // namespace
