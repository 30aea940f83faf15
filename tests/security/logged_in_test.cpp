// The running users' entries: a station's open register is written into
// its entry and read by the others (the backup's check), and goes with the
// station when it ends, however it ends. A backup's entry names its user
// and station while it runs, and is never believed once its copy ended.
#include "tests/security/security_fixture.h"

#include "security/logged_in.h"
#include "security/security_open.h"
#include "security/users.h"

#include "tests/support/child_process.h"

#include "platform/files/file_users.h"
#include "platform/values/text.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace security_test {
namespace {

using namespace security;

struct LoggedIn : SecurityFixture {};

TEST_F(LoggedIn, AStationsOpenRegisterIsSeenByTheOthersUntilItEnds)
{
    const long boss = addFirstSupervisor();
    announceSession(app);
    const long clerk = addUser("clerk", Level::Operator, 1, 0, "Clerk");
    testsupport::Child station(runningStation(clerk, [](testsupport::Child& c) {
        for (char command; (command = c.receive()) != 'x';) {
            announceRegister(command == 'o' ? "REG1" : "");
            c.send('k');
        }
        return 0;
    }));
    EXPECT_TRUE(registersOpenElsewhere().empty());
    station.send('o');
    ASSERT_EQ(station.receive(), 'k');
    // The user, the station (here this machine) and the register.
    const std::vector<std::string> clerks{"First Clerk at station " + stationName() + " (REG1)"};
    EXPECT_EQ(registersOpenElsewhere(), clerks);
    EXPECT_EQ(otherRunningUsers(), std::vector<std::string>{"First Clerk"}) << "the user's line is unchanged";
    // A refusal of a file of REG1 in use names them (any case).
    tellWaitsWhoBacksUp();
    const std::string clerk1 = "First Clerk at station " + stationName();
    EXPECT_EQ(usersOfRegister("reg1"), std::vector<std::string>{clerk1});
    EXPECT_EQ(platform::inUseBy("/site/data/REG1/SALES.DAT"), clerk1);
    EXPECT_EQ(platform::inUseBy("/site/data/REG2/SALES.DAT"), "another station or window");
    announceRegister("MINE");
    EXPECT_EQ(registersOpenElsewhere(), clerks) << "this copy's own is not listed";
    station.send('c');
    ASSERT_EQ(station.receive(), 'k');
    EXPECT_TRUE(registersOpenElsewhere().empty());
    station.send('o');
    ASSERT_EQ(station.receive(), 'k');
    station.kill();
    station.wait();
    EXPECT_TRUE(registersOpenElsewhere().empty()) << "a station that ended holds no register";
    (void)boss;
}

// A station opening a register while another is open has both in use
// until the open ends: both are seen, each found by its code. A reader of
// two lines (an earlier build) finds on the second the register open, or,
// with none open, the one being opened.
TEST_F(LoggedIn, AStationOpeningARegisterHasItInUseBesideTheOpenOne)
{
    addFirstSupervisor();
    announceSession(app);
    const long clerk = addUser("clerk", Level::Operator, 1, 0, "Clerk");
    testsupport::Child station(runningStation(clerk, [](testsupport::Child& c) {
        for (char command; (command = c.receive()) != 'x';) {
            if (command == 'b') announceRegister("REG1", "REG2");   // REG1 open, REG2 being opened
            if (command == 'n') announceRegister("", "REG2");       // none open, REG2 being opened
            if (command == 'o') announceRegister("REG1");           // REG1 open
            if (command == 's') announceRegister("REG2", "REG2");   // REG2 opened, its open not ended
            if (command == 'c') announceRegister("");
            c.send('k');
        }
        return 0;
    }));
    tellWaitsWhoBacksUp();
    const std::string clerkHere = "First Clerk at station " + stationName();
    const auto secondLine = [] {
        std::string line;
        for (const auto& e : std::filesystem::directory_iterator(securityDirectory() + "DsGd2.Run"))
            if (e.path().extension() == ".usr" && e.path().stem() != stationName() + "-" + std::to_string(::getpid())) {
                std::ifstream in(e.path());
                std::getline(in, line);
                std::getline(in, line);
            }
        return line;
    };
    const struct {
        char command;
        std::vector<std::string> registers;
        std::string secondLine;
    } cases[] = {
        {'b', {"REG1", "REG2"}, "REG1"}, {'n', {"REG2"}, "REG2"}, {'o', {"REG1"}, "REG1"},
        {'s', {"REG2"}, "REG2"},         {'c', {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("station told ") + c.command);
        station.send(c.command);
        ASSERT_EQ(station.receive(), 'k');
        std::vector<std::string> listed;
        for (const std::string& code : c.registers) listed.push_back(clerkHere + " (" + code + ")");
        EXPECT_EQ(registersOpenElsewhere(), listed);
        for (const std::string code : {"reg1", "reg2"}) {
            const bool inUse = std::find(c.registers.begin(), c.registers.end(), platform::UPPER(code)) !=
                               c.registers.end();
            EXPECT_EQ(usersOfRegister(code), inUse ? std::vector<std::string>{clerkHere} : std::vector<std::string>{})
                << code;
            EXPECT_EQ(platform::registerOpenBy("/site/data/" + code), inUse ? clerkHere : "") << code;
        }
        EXPECT_EQ(secondLine(), c.secondLine);
    }
    station.send('x');
    station.wait();
}

// Who's Logged On lists every running user's name as long as a first name
// and a surname make it, from another station as from this one: a name of
// 40 characters is shown whole.
TEST_F(LoggedIn, AFortyCharacterNameIsListedWhole)
{
    addFirstSupervisor();
    announceSession(app);
    const std::string first = "Anna-Maria Theresina", surname = "Montgomery-Whitlock";
    const std::string whole = first + " " + surname;
    ASSERT_EQ(whole.size(), 40u);
    ASSERT_EQ(ds_InsertUserEx(first, surname, "annamaria", app, 1, 0, Level::Operator, 0), 0);
    const long anna = numberOf("annamaria");
    testsupport::Child station(runningStation(anna));
    ASSERT_EQ(station.receive(), 'r');
    EXPECT_EQ(otherRunningUsers(), std::vector<std::string>{whole});
    std::vector<std::string> list;
    EXPECT_EQ(ds_CurrentlyLoggedInEx(list), "Bea Boss, " + whole);

    runtime.START([] { ds_CurrentlyLoggedIn(0, 0); });
    user.run();
    ASSERT_TRUE(user.hasWindow("System Monitor Window"));
    auto monitor = user.window("System Monitor Window");
    EXPECT_EQ(monitor.rows("?List"), (std::vector<std::string>{whole, "Bea Boss"}));
    monitor.press("?Ok");
    user.run();
    EXPECT_FALSE(user.hasWindow("System Monitor Window"));
    station.send('x');
    station.wait();
}

TEST_F(LoggedIn, ABackupIsKnownByItsEntryWhileItRunsAndNeverOnceItsCopyEnded)
{
    addFirstSupervisor();
    announceSession(app);
    const long clerk = addUser("clerk", Level::Operator, 1, 0, "Clerk");
    auto owners = [] {
        std::vector<std::string> out;
        for (const auto& o : runningBackups()) out.push_back(o.user + " on " + o.station);
        return out;
    };
    EXPECT_TRUE(owners().empty());
    {
        BackupEntry entry;
        ASSERT_TRUE(entry.made());
        EXPECT_EQ(owners(), std::vector<std::string>{"Bea Boss on " + stationName()}) << "this copy's own is known";
        EXPECT_TRUE(otherRunningUsers().empty()) << "a backup is no running user";
        EXPECT_TRUE(registersOpenElsewhere().empty());
    }
    EXPECT_TRUE(owners().empty()) << "gone with the backup";

    // Another station's backup, killed while it runs: its entry stays on
    // the disk, unlocked, and is not believed.
    testsupport::Child station(runningStation(clerk, [](testsupport::Child& c) {
        BackupEntry entry;
        c.send(entry.made() ? 'b' : 'n');
        c.receive();
        return 0;
    }));
    ASSERT_EQ(station.receive(), 'b');
    EXPECT_EQ(owners(), std::vector<std::string>{"First Clerk on " + stationName()});
    station.kill();
    station.wait();
    EXPECT_TRUE(owners().empty());
    for (const auto& e : std::filesystem::directory_iterator(securityDirectory() + "DsGd2.Run"))
        EXPECT_NE(e.path().extension(), ".backup") << "removed by the station that found it dead";
}

}  // namespace
}  // namespace security_test
