// The asset queue: the fifteen sort sequences and their break levels, the
// refused ones, the description bounds, and the lists by dates.
#include "tests/reports/report_register.h"

#include "reports/asset_queue.h"
#include "reports/report_request.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

// Sort codes s1..s3, the field order sortSequence should return, and the three break-level names
// it should give.
struct SequenceCase {
    int s1, s2, s3;
    std::vector<int> fields;
    const char* levels[3];
};

TEST(SortSequence, TheFifteenValidSequencesAndAsset)
{
    // Codes 2, 3 and 4 in the first place mean Grp, Cc and Dep. In the second and third places the
    // same fields are 1, 2 and 3. Each valid row lists its chosen fields (Grp 4, Cc 5, Dep 6) and
    // then 1, 2, 3; e.g. {3,1,3} gives Cc, Grp, Dep and fields 5, 4, 6.
    const SequenceCase table[] = {
        {2, 0, 0, {4, 1, 2, 3}, {"Grp", "", ""}},
        {3, 0, 0, {5, 1, 2, 3}, {"Cc", "", ""}},
        {4, 0, 0, {6, 1, 2, 3}, {"Dep", "", ""}},
        {2, 2, 0, {4, 5, 1, 2, 3}, {"Grp", "Cc", ""}},
        {2, 3, 0, {4, 6, 1, 2, 3}, {"Grp", "Dep", ""}},
        {3, 1, 0, {5, 4, 1, 2, 3}, {"Cc", "Grp", ""}},
        {3, 3, 0, {5, 6, 1, 2, 3}, {"Cc", "Dep", ""}},
        {4, 1, 0, {6, 4, 1, 2, 3}, {"Dep", "Grp", ""}},
        {4, 2, 0, {6, 5, 1, 2, 3}, {"Dep", "Cc", ""}},
        {2, 2, 3, {4, 5, 6, 1, 2, 3}, {"Grp", "Cc", "Dep"}},
        {2, 3, 2, {4, 6, 5, 1, 2, 3}, {"Grp", "Dep", "Cc"}},
        {3, 1, 3, {5, 4, 6, 1, 2, 3}, {"Cc", "Grp", "Dep"}},
        {3, 3, 1, {5, 6, 4, 1, 2, 3}, {"Cc", "Dep", "Grp"}},
        {4, 1, 2, {6, 4, 5, 1, 2, 3}, {"Dep", "Grp", "Cc"}},
        {4, 2, 1, {6, 5, 4, 1, 2, 3}, {"Dep", "Cc", "Grp"}},
        // Asset number first: the other two codes are ignored.
        {1, 0, 0, {1, 2, 3}, {"Asset", "", ""}},
        {1, 2, 3, {1, 2, 3}, {"Asset", "", ""}},
        {1, 1, 1, {1, 2, 3}, {"Asset", "", ""}},
    };
    // Tries every code from -1 up past the top of each range. s1 == 1 is left out since the table
    // shows it is accepted with any codes. The count must be 3 single, 6 double and 6 triple
    // sequences, so any repeat, gap or out-of-range code is refused.
    int valid = 0;
    for (int s1 = -1; s1 <= 5; ++s1)
        for (int s2 = -1; s2 <= 4; ++s2)
            for (int s3 = -1; s3 <= 4; ++s3)
                if (s1 != 1 && sortSequence(s1, s2, s3)) ++valid;
    EXPECT_EQ(valid, 15) << "only the fifteen sequences of the table are valid";

    for (const auto& c : table) {
        SCOPED_TRACE(::testing::Message() << c.s1 << ";" << c.s2 << ";" << c.s3);
        const auto s = sortSequence(c.s1, c.s2, c.s3);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->fields, c.fields);
        for (int l = 0; l < 3; ++l) EXPECT_EQ(s->levels[l], c.levels[l]);
    }
    // Refused: a third code without a second, a repeated field, a second code naming the first
    // field again, out-of-range codes, and all zeros.
    for (auto [a, b, c] : {std::tuple{2, 0, 3}, {2, 2, 2}, {3, 2, 0}, {4, 3, 0}, {2, 1, 0}, {2, 2, 1}, {5, 0, 0},
                           {0, 0, 0}, {2, 4, 0}, {2, 2, 4}})
        EXPECT_FALSE(sortSequence(a, b, c)) << a << ";" << b << ";" << c;
    // The refusal text ends with the three codes, joined by semicolons.
    EXPECT_EQ(invalidSortText(2, 0, 3), "The Sort Sequence you have selected is INVALID ! Sequence(2;0;3)");
}

// Groups 3 and 4 are named "D" and "Dz" so that description bounds can be tested. Asset 14 is
// deleted ("D"), and asset 15 exists only as two "T" copies that differ in their transfer value.
struct QueueBuild : ReportRegister {
    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Bolts");
            group(2, "Cars");
            group(3, "D");
            group(4, "Dz");
            costCentre(1, "Head Office");
            costCentre(2, "Branch");
            department(1, "Sales");
            asset({.number = "9", .group = 2});
            asset({.number = "10", .group = 2, .costCentre = 2});
            asset({.number = "11", .group = 1});
            asset({.number = "12", .group = 3});
            asset({.number = "13", .group = 4});
            asset({.number = "14", .indicator = "D", .group = 1});
            asset({.number = "15", .indicator = "T", .group = 1, .transfer = 3});
            asset({.number = "15", .indicator = "T", .group = 1, .transfer = 6});
        });
    }

    std::vector<std::string> numbers() const
    {
        std::vector<std::string> out;
        // Joins number and indicator, so history copies read "15T" and the deleted asset "14D".
        for (const auto& e : AssetQueue.entries()) out.push_back(e.NO + e.IND);
        return out;
    }
};

TEST_F(QueueBuild, BoundsAreCaseFreeAndInclusiveAndTheSortNamesTheBreakLevels)
{
    // Group bounds "b" to "d" take Bolts, Cars and D but not Dz, so asset 13 drops out. Within
    // Cars, sort code 2 in second place orders by cost centre: 10 (Branch), then 9.
    onThread([] { BuildAssetQueue("2", "2", "0", "b", "a", "a", "d", "z", "z"); });
    EXPECT_EQ(numbers(), (std::vector<std::string>{"11", "15T", "15T", "10", "9", "12"}))
        << "Dz sorts after D; within Cars, Branch before Head Office; deleted assets never";
    EXPECT_EQ(GLO_BreakLevel1, "Grp");
    EXPECT_EQ(GLO_BreakLevel2, "Cc");
    EXPECT_EQ(GLO_BreakLevel3, "");
    // The group field holds the description uppercased.
    EXPECT_EQ(AssetQueue.entries()[0].GRP, "BOLTS");

    // Two history copies with equal keys each name their own record.
    const auto& e = AssetQueue.entries();
    EXPECT_FALSE(e[1].POSITION.empty());
    EXPECT_NE(e[1].POSITION, e[2].POSITION);

    // With sort code 1 the other codes are ignored. Numbers compare as text, so "9" sorts last.
    onThread([] { BuildAssetQueue("1", "2", "3", "", "", "", "ZZ", "ZZ", "ZZ"); });
    EXPECT_EQ(numbers(), (std::vector<std::string>{"10", "11", "12", "13", "15T", "15T", "9"}))
        << "asset numbers sort as text";
    EXPECT_EQ(GLO_BreakLevel1, "Asset");
    EXPECT_EQ(GLO_BreakLevel2, "");

    onThread([] { BuildDeletedAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ"); });
    EXPECT_EQ(numbers(), (std::vector<std::string>{"14D"}));
}

// A report's kept request holds the queue's own entries, not a copy (a
// report over a large register holds them once), and keeps them as they
// were while the queue is built again for another report.
TEST_F(QueueBuild, AKeptRequestHoldsTheQueuesEntriesAndKeepsThemThroughTheNextBuild)
{
    // kept holds the kept request's entries straight after keeping; keptAfter holds them again
    // after the queue is rebuilt.
    std::vector<std::string> kept, keptAfter;
    bool shared = false;
    onThread([&] {
        BuildAssetQueue("2", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
        keepReportRequest();
        const ReportRequest request = threadReportRequest();
        // Compares addresses, so it is true only if the request refers to the very entries vector
        // the queue holds.
        shared = &request.queue.entries() == &AssetQueue.entries();
        for (const auto& e : request.queue) kept.push_back(e.NO + e.IND);
        // Sort 1 with group lower bound "c" leaves Cars, D and Dz: assets 10, 12, 13 and 9 in text
        // order, as the final check expects.
        BuildAssetQueue("1", "0", "0", "c", "", "", "ZZ", "ZZ", "ZZ");
        for (const auto& e : threadReportRequest().queue) keptAfter.push_back(e.NO + e.IND);
        // Releases the kept request before the thread's work ends.
        dropReportRequest();
    });
    EXPECT_TRUE(shared);
    // Sort 2 with open bounds: Bolts (11 and both 15T), Cars (10 before 9), D (12), Dz (13).
    EXPECT_EQ(kept, (std::vector<std::string>{"11", "15T", "15T", "10", "9", "12", "13"}));
    EXPECT_EQ(keptAfter, kept);
    EXPECT_EQ(numbers(), (std::vector<std::string>{"10", "12", "13", "9"}));
}

TEST_F(QueueBuild, AnInvalidSequenceIsRefusedWithItsTextAndLeavesTheListEmpty)
{
    // A valid build first, so the break levels afterwards can show that the refused builds leave
    // them alone.
    onThread([] { BuildAssetQueue("3", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ"); });
    for (const char* seq : {"2;0;3", "2;2;2"}) {
        const std::string s(seq);
        // Started through runtime.START and driven by user.run, so the refusal message can be
        // waited for and answered. After OK, the second run lets the build finish.
        runtime.START([s] { BuildAssetQueue(s.substr(0, 1), s.substr(2, 1), s.substr(4, 1), "", "", "", "ZZ",
                                            "ZZ", "ZZ"); });
        user.run();
        ASSERT_TRUE(user.messageWaiting());
        EXPECT_EQ(user.message().caption, "");
        EXPECT_EQ(user.message().text, "The Sort Sequence you have selected is INVALID ! Sequence(" + s + ")");
        user.answer(Button::OK);
        user.run();
        // The queue is empty even though the valid build before it had filled it.
        EXPECT_EQ(AssetQueue.RECORDS(), 0);
        EXPECT_EQ(GLO_BreakLevel1, "Cc") << "break levels stay as the last valid build left them";
    }
}

TEST_F(QueueBuild, ByDatesGivesOneEntryPerDisposalOfAnActiveAsset)
{
    onThread([] {
        // Asset 9 gets two sales, entered period 5 first, and the history-only asset 15 gets one
        // sale.
        sale("9", 5, DATE(7, 20, 2025), 1, "10.00", "1.00");
        sale("9", 2, DATE(4, 2, 2025), 1, "10.00", "1.00");
        sale("15", 2, DATE(4, 3, 2025), 1, "10.00", "1.00");
        BuildAssetQueue("2", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ", true);
    });
    ASSERT_EQ(AssetQueue.RECORDS(), 2) << "a history copy and an asset without sales give none";
    const auto& e = AssetQueue.entries();
    // Entries come out by disposal date, so the period-2 sale is first even though it was added
    // second.
    EXPECT_EQ(e[0].DISPDATE, DATE(4, 2, 2025));
    EXPECT_EQ(e[1].DISPDATE, DATE(7, 20, 2025));
    // Each entry names its own sale record, though both belong to asset 9.
    EXPECT_NE(e[0].SALEPOSITION, e[1].SALEPOSITION);
    EXPECT_EQ(e[0].NO, "9");
}

}  // namespace
