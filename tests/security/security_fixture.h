// A security store of its own in a scratch directory, with a headless
// runtime and a driver acting as the user: for the security tests.
#pragma once

#include "security/logged_in.h"
#include "security/security_files.h"
#include "security/security_open.h"
#include "security/sessions.h"
#include "security/users.h"

#include "data/program_halt.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/windows/headless_driver.h"

#include "tests/support/child_process.h"
#include "tests/support/operator_number.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>

namespace security_test {

using namespace platform;

inline constexpr const char* Area = "TARVEL | Main";

// What ends the program in a test: an exception carrying the status.
struct ProgramEnded : std::runtime_error {
    int status;
    explicit ProgramEnded(int s) : std::runtime_error("program ended"), status(s) {}
};

struct SecurityFixture : ::testing::Test {
    testsupport::ScratchDir scratch{"tarvel-security"};
    std::string windir = scratch.path() + "/windir";
    std::string store = scratch.path() + "/store";
    std::optional<testsupport::WindowsDirectory> windowsDir;
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    long app = 0;

    void SetUp() override
    {
        std::filesystem::create_directories(windir);
        std::filesystem::create_directories(store);
        windowsDir.emplace(windir);
        data::setProgramEndHandler([](int status) { throw ProgramEnded(status); });
        startRun();
    }

    void TearDown() override
    {
        security::resetSecurityState();
        data::setProgramEndHandler(nullptr);
    }

    // A new run of the program on the same store.
    void startRun()
    {
        security::resetSecurityState();
        security::ds_SetPath(store, "", "", 0, 1, 1);
        security::ds_CreSec();
        app = security::ds_AppNumberFromName(Area);
    }

    // Runs code on a logical thread until every thread waits; a message box
    // left waiting fails the test.
    void onThread(std::function<void()> code)
    {
        runtime.START(std::move(code));
        user.run();
        if (user.messageWaiting()) {
            ADD_FAILURE() << "unexpected message: " << user.message().caption << ": " << user.message().text;
            user.answer(user.message().buttonValues().front());
        }
    }

    // The first Supervisor of the new store, logged in.
    long addFirstSupervisor(const std::string& login = "boss")
    {
        EXPECT_EQ(security::ds_InsertFirstUser(Area, "Bea", "Boss", login, 0), 0);
        const long number = numberOf(login);
        EXPECT_TRUE(security::completeLogin(app, number, 0));
        return number;
    }

    // A user added by the Supervisor logged in now.
    long addUser(const std::string& login, long level, long defaultAccessFlag = 1, long group = 0,
                 const std::string& surname = {})
    {
        EXPECT_EQ(security::ds_InsertUserEx("First", surname.empty() ? login : surname, login, app,
                                            defaultAccessFlag, 0, level, group),
                  0)
            << login;
        return numberOf(login);
    }

    // The stored record of a login.
    security::OperatorRecord stored(const std::string& login)
    {
        security::SecurityUse use(security::ds_Operators());
        KeyedFile& ope = security::ds_Operators();
        security::OperatorRecord::View o(ope.record(), ope.buffer().memos);
        ope.CLEAR();
        o.LOGIN() = login;
        ope.GET(ope.KEY("OPE:LOGINKEY"));
        EXPECT_EQ(ERRORCODE(), 0) << login;
        return o.snapshot();
    }

    // Every record of the store's tables that changes of users and rights
    // write (users, access values, area and procedure names, counters), as
    // stored: equal images, nothing written.
    std::string storeImage()
    {
        std::string image;
        for (KeyedFile* table : {&security::ds_Operators(), &security::ds_Access(), &security::ds_Names(),
                                 &security::ds_Sequences()}) {
            security::SecurityUse use(*table);
            table->SET();
            for (table->NEXT(); ERRORCODE() == 0; table->NEXT()) image += table->record() + "\n";
            EXPECT_EQ(ERRORCODE(), err::RecordNotAvailable) << table->NAME();
            image += "--\n";
        }
        return image;
    }

    // Another station's run of the program, for a child process: it logs
    // `op` in to the area of this store, announces him as running, then
    // does `then` (by default: says 'r' and runs until it is told anything).
    std::function<int(testsupport::Child&)> runningStation(long op,
                                                           std::function<int(testsupport::Child&)> then = {}) const
    {
        return [storeDir = store, op, then](testsupport::Child& c) {
            security::resetSecurityState();
            security::ds_SetPath(storeDir, "", "", 0, 1, 1);
            const long a = security::ds_AppNumberFromName(Area);
            if (!security::completeLogin(a, op, 0)) return 1;
            security::announceSession(a);
            if (then) return then(c);
            c.send('r');
            c.receive();
            return 0;
        };
    }

    long numberOf(const std::string& login) { return testsupport::operatorNumber(app, login); }
};

}  // namespace security_test
