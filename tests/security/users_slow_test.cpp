// Several stations on one security store: users added at once get distinct
// numbers, and a station killed while adding users leaves no half user.
#include "tests/security/security_fixture.h"

#include "security/passwords.h"
#include "security/security_open.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

#include "tests/support/child_process.h"

#include <csignal>
#include <cstdio>
#include <set>
#include <thread>

namespace security_test {
namespace {

using namespace security;

// Each test starts with the first Supervisor stored and his number in boss. The state is then
// reset, so a forked child opens nothing it inherited and makes its own run through startStation.
struct Stations : SecurityFixture {
    long boss = 0;

    void SetUp() override
    {
        SecurityFixture::SetUp();
        boss = addFirstSupervisor();
        resetSecurityState();   // nothing open across the fork
    }

    // A station: its own run on the store, logged in as the Supervisor.
    void startStation()
    {
        resetSecurityState();
        // Reopens the store in this process after the reset above, so each station works on its
        // own run of the same store.
        ds_SetPath(store, "", "", 0, 1, 1);
        app = ds_AppNumberFromName(Area);
        // A Supervisor session is needed here, because inserting users is refused without one.
        completeLogin(app, boss, 0);
    }

    struct Row {
        long number;
        std::string login;
        bool hashed;
        bool hasLevel;
    };

    // Opens a fresh station in the calling process and lists every user with ds_UsersEx. For each
    // user it reads the operator record by number and the UserLevel access record for app. hashed
    // says whether the stored password starts with the argon2id prefix, and hasLevel whether that
    // access GET found a record.
    std::vector<Row> operators()
    {
        startStation();
        std::vector<UserRowEx> list;
        ds_UsersEx(app, list);
        std::vector<Row> rows;
        SecurityUse use(ds_Operators());
        for (const UserRowEx& u : list) {
            OperatorRecord::View o(ds_Operators().record(), ds_Operators().buffer().memos);
            // CLEAR before setting the key, so the GET is driven only by this user's number and
            // not by fields left from the previous user.
            ds_Operators().CLEAR();
            o.NUMBER() = u.number;
            ds_Operators().GET(ds_Operators().KEY("OPE:NUMBERKEY"));
            const bool hashed = CLIP(o.PASSWORD().toText()).rfind("$argon2id$", 0) == 0;
            SecurityUse acc(ds_Access());
            AccessRecord::View a(ds_Access().record(), ds_Access().buffer().memos);
            a.APPLICATION() = app;
            a.OPERATOR() = u.number;
            a.HASHNUMBER() = Kind::UserLevel;
            ds_Access().GET(ds_Access().KEY("ACC:KEY"));
            // ERRORCODE here is that of the access GET just above, so a user with no level record
            // gives hasLevel false.
            rows.push_back({u.number, u.login, hashed, ERRORCODE() == 0});
        }
        return rows;
    }
};

TEST_F(Stations, UsersAddedAtOnceGetDistinctNumbers)
{
    // Makes one child body per prefix. It waits for the parent's byte, then inserts eight users
    // named prefix plus digit and counts every insert that returned nonzero.
    auto station = [this](char prefix) {
        return [this, prefix](testsupport::Child& parent) {
            int failures = 0;
            runtime.START([&] {
                startStation();
                parent.receive();   // both start together
                for (int i = 0; i < 8; ++i) {
                    const std::string login = std::string(1, prefix) + std::to_string(i);
                    failures += ds_InsertUserEx("User", login, login, app, 0, 0, Level::Operator, 0) != 0;
                }
            });
            // A message still waiting after the run means the run itself stopped on an error. It
            // exits 99, a value no failure count from eight inserts can reach.
            user.run();
            if (user.messageWaiting()) {
                std::fprintf(stderr, "station %c: %s: %s\n", prefix, user.message().caption.c_str(),
                             user.message().text.c_str());
                return 99;
            }
            return failures;
        };
    };
    testsupport::Child a(station('a')), b(station('b'));
    ASSERT_TRUE(a.started() && b.started());
    // Both bytes go out only after both children started, so their inserts overlap.
    a.send('g');
    b.send('g');
    EXPECT_EQ(a.wait(), 0);
    EXPECT_EQ(b.wait(), 0);

    const std::vector<Row> rows = operators();
    std::set<long> numbers;
    for (const Row& r : rows) numbers.insert(r.number);
    // 17 is the boss plus eight users from each station.
    EXPECT_EQ(rows.size(), 17u);
    EXPECT_EQ(numbers.size(), rows.size());
    // Zero is never a user's number, even when two inserts race for the next one.
    EXPECT_EQ(numbers.count(0), 0u);
}

TEST_F(Stations, KilledWhileAddingLeavesOnlyWholeUsers)
{
    // Three rounds, killed 40, 170 and 300 ms after the first insert, so the kill lands at
    // different points of an insert.
    for (int round = 0; round < 3; ++round) {
        testsupport::Child adder([this, round](testsupport::Child& parent) {
            startStation();
            for (int i = 0;; ++i) {
                const std::string login = "k" + std::to_string(round) + "_" + std::to_string(i);
                ds_InsertUserEx("Killed", login, login, app, 0, 0, Level::Operator, 0);
                // The parent waits for this byte, so each round stores at least one whole user.
                // Three rounds plus the boss give the lower bound of 4 checked below.
                if (i == 0) parent.send('r');   // one user stored: kill from now on
            }
            return 0;
        });
        ASSERT_TRUE(adder.started());
        adder.receive();
        std::this_thread::sleep_for(std::chrono::milliseconds(40 + 130 * round));
        ::kill(adder.pid(), SIGKILL);
        adder.wait();
    }
    const std::vector<Row> rows = operators();
    EXPECT_GE(rows.size(), 4u);
    // Every row, the boss's too, must have a number, a hashed password and a level record.
    for (const Row& r : rows) {
        EXPECT_GT(r.number, 0) << r.login;
        EXPECT_TRUE(r.hashed) << r.login;
        EXPECT_TRUE(r.hasLevel) << r.login;
    }
}

}  // namespace
}  // namespace security_test
