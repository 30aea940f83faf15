// Opening the security tables and saving an operator while another station
// works on the same store.
#include "tests/security/security_fixture.h"

#include "security/passwords.h"
#include "security/security_open.h"

#include "data/owner_passwords_refused.h"

#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"

#include "tests/support/child_process.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace security_test {
namespace {

using namespace security;

struct SecurityOpen : SecurityFixture {};

TEST_F(SecurityOpen, ChangedByAnotherStationIsReportedAndShownAgain)
{
    const long boss = addFirstSupervisor();
    addUser("clerk", Level::Operator, 1, 0, "Clerk");
    resetSecurityState();
    int result = -1;
    std::string shownName;
    runtime.START([&] {
        ds_SetPath(store, "", "", 0, 1, 1);
        app = ds_AppNumberFromName(Area);
        ASSERT_TRUE(completeLogin(app, boss, 0));
        SecurityUse use(ds_Operators());
        KeyedFile& ope = ds_Operators();
        OperatorRecord::View o(ope.record(), ope.buffer().memos);
        o.LOGIN() = "clerk";
        ope.WATCH();
        ope.GET(ope.KEY("OPE:LOGINKEY"));
        // Another station renames the clerk meanwhile.
        testsupport::Child other([this](testsupport::Child&) {
            resetSecurityState();
            ds_SetPath(store, "", "", 0, 1, 1);
            SecurityUse use(ds_Operators());
            KeyedFile& f = ds_Operators();
            OperatorRecord::View r(f.record(), f.buffer().memos);
            r.LOGIN() = "clerk";
            f.GET(f.KEY("OPE:LOGINKEY"));
            r.FIRSTNAME() = "Other";
            f.PUT();
            return ERRORCODE();
        });
        EXPECT_EQ(other.wait(), 0);
        o.FIRSTNAME() = "Mine";
        result = RIUpdateOperators(app, false, Level::Operator);
        shownName = CLIP(o.FIRSTNAME().toText());
    });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Update Operation Error");
    EXPECT_EQ(user.message().text, "This record was changed by another station.");
    user.answer(Button::OK);
    EXPECT_EQ(result, RIResult::Changed);
    EXPECT_EQ(shownName, "Other");
}

// A store under other owner passwords (this station's [owners] are not the
// site's): told as that, once, at the first table the start meets, naming
// it and what to do, then the end; nothing is created under the other key
// and no file changes.
TEST_F(SecurityOpen, AStoreUnderOtherOwnerPasswordsIsToldAsSuchAndEndsTheProgram)
{
    addFirstSupervisor();
    resetSecurityState();
    PUTINI("owners", "Security", "NotTheKey", "Tarvel.ini");
    data::refuseOwnerPasswordsAtEveryOpen();   // as the program's start does
    struct Uninstall {
        ~Uninstall() { platform::setOwnerRefusal(nullptr); }
    } uninstall;
    auto files = [this] {
        std::map<std::string, std::string> found;
        for (const auto& e : std::filesystem::directory_iterator(store)) {
            std::ifstream in(e.path(), std::ios::binary);
            found[e.path().filename().string()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        return found;
    };
    const auto before = files();
    int status = -1;
    bool went = false;
    runtime.START([&] {
        try {
            ds_SetPath(store, "", "", 0, 1, 1);
            ds_CreSec();   // the store exists: nothing is created under the other key
            SecurityUse use(ds_Operators());
            went = true;
        } catch (const ProgramEnded& e) {
            status = e.status;
        }
    });
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Owner Passwords");
    EXPECT_NE(user.message().text.find("[owners] do not open " + store + "/DsGd2.Tps~access."), std::string::npos)
        << "the first table the start meets, as it is on disk: " << user.message().text;
    user.answer(Button::OK);
    EXPECT_FALSE(user.messageWaiting()) << "told once: " << user.message().text;
    EXPECT_EQ(status, data::FatalExitStatus);
    EXPECT_FALSE(went);
    EXPECT_FALSE(storeCreatedThisRun());
    EXPECT_TRUE(files() == before) << "no file of the store changes";
}

// A names table that cannot be read (its first page damaged after the
// salt; its other pages still pass under the key, so it is damage, not
// another owner password): its error is told once, the open is tried once
// more, and the program halts when that fails too.
TEST_F(SecurityOpen, ADamagedNamesTableIsToldOnceThenTheProgramHalts)
{
    addFirstSupervisor();
    resetSecurityState();
    const std::string names = store + "/DsGd2.Tps~sna";
    ASSERT_TRUE(std::filesystem::exists(names));
    {
        const auto size = std::filesystem::file_size(names);
        std::fstream f(names, std::ios::in | std::ios::out | std::ios::binary);
        ASSERT_GT(size, 4096u) << "more pages than the damaged one";
        f.seekp(16);
        f << std::string(4096 - 16, 'x');
    }
    int status = -1;
    runtime.START([&] {
        try {
            ds_SetPath(store, "", "", 0, 1, 1);
            ds_OpenNamesFile();
        } catch (const ProgramEnded& e) {
            status = e.status;
        }
    });
    user.run();
    std::vector<std::string> told;
    while (user.messageWaiting()) {
        told.push_back(user.message().caption + ": " + user.message().text);
        user.answer(user.message().buttonValues().front());
    }
    ASSERT_EQ(told.size(), 2u) << ::testing::PrintToString(told);
    EXPECT_EQ(told[0].rfind("Security: File Error 2 Names :", 0), 0u) << told[0];
    EXPECT_EQ(told[1], "Halt: Disk Error");
    EXPECT_EQ(status, data::FatalExitStatus);
}

TEST_F(SecurityOpen, UseCountersOpenOnceAndCloseWithTheLastUser)
{
    {
        SecurityUse a(ds_Operators());
        {
            SecurityUse b(ds_Operators());
            EXPECT_EQ(securityUseCount(ds_Operators()), 2);
        }
        EXPECT_TRUE(ds_Operators().isOpen());
    }
    EXPECT_FALSE(ds_Operators().isOpen());
    releaseSecurityFile(ds_Operators());   // a surplus release changes nothing
    EXPECT_EQ(securityUseCount(ds_Operators()), 0);
}

}  // namespace
}  // namespace security_test
