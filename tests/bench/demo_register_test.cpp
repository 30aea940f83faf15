// The demonstration register's maker (build/bench/tarvel-demo-register):
// a small register made in the program's data directory opens from Main's
// File > Open with everything it should hold; the same seed makes the same
// records; an existing register and bad options are refused untouched.
#include "data/file_use.h"
#include "data/register_names.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <sys/wait.h>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// The maker is looked for under the bench directory beside the test binaries' directory; SetUp
// skips every test of this fixture when it is not there.
const std::string Maker = std::string(TARVEL_TEST_BINARY_DIR) + "/../bench/tarvel-demo-register";
// Assets asked of the maker in the first test; the expected counts of sales, transfers and history
// copies are all worked out from it.
constexpr long Count = 300;

struct DemoRegister : testsupport::MainProgram {
    DemoRegister() : MainProgram("tarvel-demo-register") {}

    void SetUp() override
    {
        MainProgram::SetUp();
        if (!fs::exists(Maker)) GTEST_SKIP() << "the maker is built with the benchmarks: " << Maker;
    }
    // The maker's exit status; the environment (data home, Windows
    // directory) is the test's.
    static int make(const std::string& args)
    {
        // Only the maker's path is quoted here, so callers quote their own paths inside args, as
        // the second test does; output is thrown away, so only the exit status is checked.
        const int status = std::system(("'" + Maker + "' " + args + " >/dev/null 2>&1").c_str());
        // A maker ended by a signal gives -1, which matches none of the statuses the tests expect
        // (0, 1 or 2).
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Every record of the register's files that matter, file by file in
    // file order, the register's files named after `directory`.
    static std::map<std::string, std::vector<std::string>> records(const std::string& directory)
    {
        // The path must be set before SetRegisterFileNames so the files point into `directory`;
        // both are globals, so later opens in the same test use this register too.
        model::GLO_RegisterPath = directory;
        data::SetRegisterFileNames();
        std::map<std::string, std::vector<std::string>> out;
        for (KeyedFile* f : {&model::AssetMaster(), &model::Sales(), &model::Transfer(), &model::Group(),
                             &model::CostCentre(), &model::Department(), &model::Control(), &model::Variation(),
                             &model::TaxVariation()}) {
            data::FileUse use(*f);
            auto& rows = out[std::string(f->declaration().label())];
            f->SET();
            // SET then NEXT until the error code turns nonzero walks every record in file order.
            for (f->NEXT(); ERRORCODE() == 0; f->NEXT()) rows.push_back(f->record());
        }
        // The walk always ends on a nonzero error code; clearing it keeps that end-of-file code
        // from leaking into the caller's later checks.
        clearError();
        return out;
    }
};

TEST_F(DemoRegister, OpensFromMainWithEverythingItShouldHold)
{
    // No --data-dir, so the register lands in the test's default data directory, where Main's
    // picker lists it.
    ASSERT_EQ(make("--count " + std::to_string(Count)), 0);
    startLoggedIn();

    frame().menu("?OpenAssetRegister");
    ASSERT_TRUE(user.hasWindow("Open an Asset Register")) << ::testing::PrintToString(user.titles());
    auto picker = user.window("Open an Asset Register");
    EXPECT_EQ(picker.rows("?Browse:1"), (std::vector<std::string>{"BIGDEMO", "demo"}));
    // Rows count from 1: row 1 is BIGDEMO, the name checked once the register is open.
    picker.pickRow("?Browse:1", 1);
    picker.press("?Select");
    ASSERT_TRUE(user.hasWindow("Security")) << "the password (none) and the working date";
    user.window("Security").press("?OkButton");
    user.run();
    ASSERT_EQ(model::GLO_RegisterOpen, "Y") << "no password is needed and the settings are complete";
    EXPECT_EQ(model::GLO_RegisterName, "BIGDEMO");

    frame().activate();
    frame().menu("?BrowseAssets");
    ASSERT_TRUE(user.hasWindow("Browse Assets")) << ::testing::PrintToString(user.titles());
    EXPECT_FALSE(user.window("Browse Assets").rows("?Browse:1").empty());
    user.window("Browse Assets").press("?Close");
    user.run();

    const auto all = records(model::GLO_RegisterPath);
    // With Count 300: sold = 339/50 = 6 (assets 10, 60, ..., 260) and moved = 314/50 = 6 (assets
    // 35, 85, ..., 285).
    const long sold = (Count + 39) / 50, moved = (Count + 14) / 50;   // assets 10, 60, ... and 35, 85, ...
    EXPECT_EQ(all.at("Group").size(), 50u);
    EXPECT_EQ(all.at("CostCentre").size(), 20u);
    EXPECT_EQ(all.at("Department").size(), 20u);
    EXPECT_EQ(all.at("Sales").size(), std::size_t(sold));
    EXPECT_EQ(all.at("Transfer").size(), std::size_t(moved));
    ASSERT_EQ(all.at("Control").size(), 1u);

    // Every asset once, each moved one also as its history copy; every
    // book method; the year's depreciation worked out.
    model::AssetMaster().CLEAR();
    std::map<std::string, long> indicators;
    std::set<long long> bookMethods;
    long depreciated = 0;
    for (const std::string& image : all.at("AssetMaster")) {
        model::AssetMaster().record() = image;
        auto ass = model::ASS();
        ++indicators[ass.INDICATOR().str()];
        bookMethods.insert(ass.DEP_TYPE());
        Decimal year;
        for (int p = 1; p <= 12; ++p) year = year + Decimal(ass.DEPREC(p));
        if (!year.isZero()) ++depreciated;
    }
    // Each asset appears once with a blank indicator, and each moved asset appears again with "T",
    // so AssetMaster holds Count + moved records.
    EXPECT_EQ(indicators, (std::map<std::string, long>{{" ", Count}, {"T", moved}}));
    EXPECT_EQ(bookMethods, (std::set<long long>{1, 2, 3, 4, 6, 7}));
    // An asset counts as depreciated when its twelve period amounts do not sum to zero.
    EXPECT_GT(depreciated, Count / 2);

    model::Control().record() = all.at("Control").front();
    EXPECT_EQ(CLIP(model::CNT().COY_NAME().str()), "Demonstration Company");
    EXPECT_EQ(static_cast<long long>(model::CNT().YEAR_END()), DATE(6, 30, 2027));
}

TEST_F(DemoRegister, SameSeedSameRecordsAndNothingOverwritten)
{
    const std::string a = home.file("a"), b = home.file("b");
    // Neither run names a seed, so both use the maker's default and must write identical registers
    // in separate directories.
    ASSERT_EQ(make("--count 120 --data-dir '" + a + "'"), 0);
    ASSERT_EQ(make("--count 120 --data-dir '" + b + "'"), 0);
    const auto first = records(a + "/BIGDEMO");
    // For 120 assets, moved = 134/50 = 2 (assets 35 and 85), hence 120 + 2 records.
    EXPECT_EQ(first.at("AssetMaster").size(), 120u + 2u);
    EXPECT_EQ(first, records(b + "/BIGDEMO"));

    struct Case {
        const char* what;
        std::string args;
        int status;
    };
    // Status 1 is expected when the code is already taken, 2 when the options are refused; every
    // case runs against `a`, where BIGDEMO already exists.
    const Case cases[] = {
        {"the register exists", "--count 50 --data-dir '" + a + "'", 1},
        {"the list names the code", "--count 50 --code demo --data-dir '" + a + "'", 1},
        {"no assets", "--count 0 --data-dir '" + a + "'", 2},
        {"a code that is no register code", "--code ../x --data-dir '" + a + "'", 2},
        {"an unknown option", "--colour red", 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(make(c.args), c.status) << c.what;
        // After each refused run, every file of the existing register must still match `first`
        // record for record.
        EXPECT_EQ(records(a + "/BIGDEMO"), first) << c.what;
    }
    EXPECT_FALSE(fs::exists(a + "/demo")) << "a listed code gets no directory";
    // The unknown-option case names no --data-dir, so this shows a refused run creates nothing in
    // the default directory either.
    EXPECT_FALSE(fs::exists(home.file("xdg"))) << "nothing reached the default data directory";
}

}  // namespace
