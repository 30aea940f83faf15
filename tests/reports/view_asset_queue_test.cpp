// The asset queue viewer shows the last selection and changes nothing.
#include "tests/reports/report_register.h"

#include "reports/asset_queue.h"
#include "reports/view_asset_queue.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

using QueueViewer = ReportRegister;

TEST_F(QueueViewer, ListsTheEntriesAndClosesOnOkOrCancel)
{
    // The queue is built once, before the loop, so the second viewing sees whatever the first left
    // behind; the record count checked after each close shows that neither button removed an
    // entry.
    onThread([] {
        group(1, "Plant");
        costCentre(1, "Head Office");
        department(1, "Works");
        asset({.number = "20", .subCode = "B"});
        asset({.number = "10", .indicator = "T"});
        BuildAssetQueue("1", "0", "0", "", "", "", "ZZ", "ZZ", "ZZ");
    });
    for (const char* button : {"?OkButton", "?CancelButton"}) {
        runtime.START([] { ViewAssetQueue(); });
        user.run();
        ASSERT_TRUE(user.hasWindow("AssetQueue"));
        const auto rows = user.window("AssetQueue").rows("?List1");
        ASSERT_EQ(rows.size(), 2u);
        // Rows come out by asset number, so 10 precedes 20 though it was added second; each row
        // reads number, sub-code, indicator, then the group, cost centre and department
        // descriptions in capitals.
        EXPECT_EQ(rows[0], "10||T|PLANT|HEAD OFFICE|WORKS");
        EXPECT_EQ(rows[1], "20|B||PLANT|HEAD OFFICE|WORKS");
        user.window("AssetQueue").press(button);
        user.run();
        EXPECT_FALSE(user.hasWindow("AssetQueue"));
        EXPECT_EQ(AssetQueue.RECORDS(), 2);
    }
}

}  // namespace
