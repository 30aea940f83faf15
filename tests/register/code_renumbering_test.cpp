// Re-numbering cost centres, departments and groups in description order.
#include "tests/ui/frame_fixture.h"

#include "model/register_settings.h"
#include "model/movements.h"
#include "platform/files/transaction.h"
#include "platform/system/ini.h"
#include "register/code_renumbering.h"

using namespace platform;
using namespace ui_test;

namespace {

using Codes = std::map<int, int>;

// The expected maps follow one rule: new codes count up in the given order from the highest code
// in all plus five, and when that run would pass 30000 they restart at 1 and skip any code still
// in all. For example, all {3, 7, 12} has highest 12, so Admin 3, Plant 12 and Stores 7 get 17, 18
// and 19. With highest 29996 the run would start at 30001, so it restarts at 1.
TEST(NewCodes, WorkedCodesTheRestartAndHeldCodes)
{
    struct Case {
        const char* what;
        std::vector<int> inOrder, all;
        Codes expected;
    };
    // In the 32767 row, five past the highest would pass the 16-bit signed range. The row expects
    // the restart at 1 with the held 1 skipped, not a wrapped value. The last row fits: 29991 plus
    // five gives 29996 to 29998, all under 30000.
    const Case cases[] = {
        {"Admin 3, Plant 12, Stores 7", {3, 12, 7}, {3, 7, 12}, {{3, 17}, {12, 18}, {7, 19}}},
        {"highest 29995", {29995}, {29995}, {{29995, 30000}}},
        {"highest 29996 restarts at 1", {29996, 5}, {5, 29996}, {{29996, 1}, {5, 2}}},
        {"after the restart a code still held is skipped", {40, 2, 1, 29999}, {1, 2, 3, 40, 29999},
         {{40, 4}, {2, 5}, {1, 6}, {29999, 7}}},
        {"a blank entry's code (not in the order) stays held", {4}, {4, 30000}, {{4, 1}}},
        {"no 16-bit overflow near the top", {32767, 1}, {1, 32767}, {{32767, 2}, {1, 3}}},
        {"just below the restart line", {1, 2, 3}, {1, 2, 3, 29990, 29991}, {{1, 29996}, {2, 29997}, {3, 29998}}},
    };
    // The case's text is streamed onto a failure so a mismatch names the row that broke.
    for (const Case& c : cases) EXPECT_EQ(reg::newCodes(c.inOrder, c.all), c.expected) << c.what;
}

// Runs the cost-centre resort on data built by seed() and reads back every file that carries
// cost-centre codes. Each file action goes through onThread so it runs on the program's thread.
struct Renumber : FrameFixture {
    // Members are built in declaration order, so this scratch directory exists before windows
    // takes its path.
    testsupport::ScratchDir windir{"tarvel-renum-win"};
    testsupport::WindowsDirectory windows{windir.path()};

    void SetUp() override
    {
        // Defaults is pointed before the base SetUp runs.
        point(model::Defaults());
        FrameFixture::SetUp();
    }
    void TearDown() override
    {
        // A run that fails part-way can leave Defaults open, so TearDown closes it and zeroes its
        // open count before the next test.
        onThread([] {
            if (model::Defaults().isOpen()) model::Defaults().CLOSE();
        });
        data::FileOpenCount(model::Defaults()) = 0;
        FrameFixture::TearDown();
    }

    void addAsset(const char* code, const char* indicator, int costCentre)
    {
        onThread([&] {
            data::FileUse use(model::AssetMaster());
            // CLEAR comes first so no field of the record last in the buffer carries into the new
            // one; ERRORCODE is checked straight after ADD.
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = code;
            model::ASS().INDICATOR() = indicator;
            model::ASS().COSTCNTRNO() = costCentre;
            model::AssetMaster().ADD();
            EXPECT_EQ(ERRORCODE(), 0) << ERROR();
        });
    }
    void addTransfer(const char* asset, int from, int to)
    {
        onThread([&] {
            data::FileUse use(model::Transfer());
            model::Transfer().CLEAR();
            model::TRN().ASSETNO() = asset;
            model::TRN().FROM_CC() = from;
            model::TRN().TO_CC() = to;
            model::Transfer().ADD();
            EXPECT_EQ(ERRORCODE(), 0) << ERROR();
        });
    }
    void addDefaults(int report, int from, int to)
    {
        onThread([&] {
            data::FileUse use(model::Defaults());
            model::Defaults().CLEAR();
            model::DEF().REP_NO() = report;
            model::DEF().FROM_CC() = from;
            model::DEF().TO_CC() = to;
            model::Defaults().ADD();
            EXPECT_EQ(ERRORCODE(), 0) << ERROR();
        });
    }
    // Every record's cost-centre codes, in file order.
    std::vector<std::vector<int>> codes(KeyedFile& file, std::function<std::vector<int>()> of)
    {
        std::vector<std::vector<int>> out;
        onThread([&] {
            data::FileUse use(file);
            // SET with no key starts at the head of the file in record order. The loop stops at
            // the first NEXT that leaves a non-zero ERRORCODE, which includes reaching the end.
            file.SET();
            for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) out.push_back(of());
        });
        return out;
    }
    std::vector<std::vector<int>> assets()
    {
        // Each asset row holds one code, and each transfer or defaults row holds its from-code
        // then its to-code.
        return codes(model::AssetMaster(), [] { return std::vector<int>{int(model::ASS().COSTCNTRNO())}; });
    }
    std::vector<std::vector<int>> transfers()
    {
        return codes(model::Transfer(), [] { return std::vector<int>{int(model::TRN().FROM_CC()), int(model::TRN().TO_CC())}; });
    }
    std::vector<std::vector<int>> defaults()
    {
        return codes(model::Defaults(), [] { return std::vector<int>{int(model::DEF().FROM_CC()), int(model::DEF().TO_CC())}; });
    }
    std::vector<std::vector<int>> table()
    {
        return codes(model::CostCentre(), [] { return std::vector<int>{int(model::COS().CC_CODE())}; });
    }

    void seed()
    {
        // In description order these are Admin 3, Plant 12, Stores 7 and Yard 9. The highest is
        // 12, so the tests expect 17, 18, 19 and 20.
        addCostCentres({{7, "Stores"}, {3, "Admin"}, {12, "Plant"}, {9, "Yard"}});
        addAsset("A1", " ", 7);
        addAsset("A1", "D", 7);   // deleted copy
        addAsset("A2", "T", 9);   // a transfer's history copy
        // Code 5 is no cost centre, so it is in no map and stays 5, as do the transfer's from-code
        // 5 and report 1's from-code 2.
        addAsset("A3", " ", 5);   // no such cost centre: left alone
        addTransfer("A2", 5, 9);
        addTransfer("A3", 9, 9);
        addDefaults(1, 2, 9);
        addDefaults(2, 3, 12);
        // The flag and the ini entry both start at 1, so a good run can be seen clearing both and
        // a failed run keeping both.
        model::GLO_SortCc = 1;
        PUTINI("tarvel", "SortCc", "1", "Tarvel.ini");
    }
};

using Rows = std::vector<std::vector<int>>;

TEST_F(Renumber, CodesFollowIntoAssetsTransfersAndDefaults)
{
    seed();
    bool done = false;
    onThread([&] { done = reg::ResortCodes(reg::CodeTable::CostCentres); });
    EXPECT_TRUE(done);
    // Admin 3 -> 17, Plant 12 -> 18, Stores 7 -> 19, Yard 9 -> 20.
    EXPECT_EQ(storedDescriptions(), (std::vector<std::string>{"Admin", "Plant", "Stores", "Yard"}));
    // The table keeps insertion order (Stores, Admin, Plant, Yard), so 7, 3, 12 and 9 read back as
    // 19, 17, 18 and 20.
    EXPECT_EQ(table(), (Rows{{19}, {17}, {18}, {20}}));
    EXPECT_EQ(assets(), (Rows{{19}, {19}, {20}, {5}})) << "'D' and 'T' copies follow too";
    EXPECT_EQ(transfers(), (Rows{{5, 20}, {20, 20}})) << "a from-code and to-code both equal to the old code both follow";
    // Report 2's range 3 to 12 becomes 17 to 18, and report 1's to-code 9 becomes 20.
    EXPECT_EQ(defaults(), (Rows{{2, 20}, {17, 18}}));
    EXPECT_EQ(model::GLO_SortCc, 0);
    // GETINI is given a fallback of "1", so a missing key cannot pass as the expected "0".
    EXPECT_EQ(GETINI("tarvel", "SortCc", "1", "Tarvel.ini"), "0");
}

TEST_F(Renumber, AnEmptyTableClearsTheFlag)
{
    model::GLO_SortCc = 1;
    bool done = false;
    // No seed: an empty cost-centre table still reports done and clears the flag.
    onThread([&] { done = reg::ResortCodes(reg::CodeTable::CostCentres); });
    EXPECT_TRUE(done);
    EXPECT_EQ(model::GLO_SortCc, 0);
}

TEST_F(Renumber, AFailedRunChangesNothingAndKeepsTheFlag)
{
    seed();
    // Another station holds the defaults in a transaction past the run's wait.
    KeyedFile other(model::Defaults().declaration(), model::Defaults().NAME());
    bool held = false;
    runtime.START([&] {
        other.OPEN(AccessMode::Shared);
        LOGOUT(1, {&other});
        // held is true only if LOGOUT returned without error, so the test stops before the run
        // when no hold was taken.
        held = ERRORCODE() == 0;
    });
    user.run();
    ASSERT_TRUE(held);
    runtime.START([&] { reg::ResortCodes(reg::CodeTable::CostCentres); });
    user.run();
    // The run stops with a message while the other handle's transaction is still open. After OK,
    // ROLLBACK and CLOSE on the program thread end that transaction.
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Stop");
    user.answer(Button::OK);
    onThread([&] {
        ROLLBACK();
        other.CLOSE();
    });
    EXPECT_EQ(table(), (Rows{{7}, {3}, {12}, {9}}));
    EXPECT_EQ(assets(), (Rows{{7}, {7}, {9}, {5}}));
    EXPECT_EQ(model::GLO_SortCc, 1);
    // The fallback here is "0", so only a stored "1" passes.
    EXPECT_EQ(GETINI("tarvel", "SortCc", "0", "Tarvel.ini"), "1");
}

TEST_F(Renumber, TheMenusSortSaysItIsDone)
{
    seed();
    // The menu's procedure runs on the runtime, and user.run returns when its message is waiting.
    runtime.START(reg::ResortCostCentres);
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    EXPECT_EQ(user.message().caption, "Sort Cost Centres");
    EXPECT_EQ(user.message().text, "The cost centres are sorted.");
    user.answer(Button::OK);
    user.run();
    // The table is read only after the message is answered and the run continues.
    EXPECT_EQ(table(), (Rows{{19}, {17}, {18}, {20}})) << "said after the run, once it is stored";
}

}  // namespace
