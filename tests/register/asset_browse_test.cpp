// The asset browse's page: the group, cost centre and department names of
// its rows come from the shared cache of descriptions, so a name another
// station changes shows from the next page on.
#include "register/asset_form.h"

#include "tests/reports/report_register.h"

#include "platform/files/keyed_file.h"
#include "platform/values/text.h"
#include "platform/windows/control_list.h"
#include "platform/windows/event.h"
#include "platform/windows/window.h"
#include "ui/page_loader.h"

#include <cstdio>

namespace {

using namespace platform;

constexpr int GroupColumn = 7;   // the group's name (fields count from 1)

using AssetBrowsePage = reports_test::ReportRegister;

TEST_F(AssetBrowsePage, AGroupRenamedByAnotherStationShowsFromTheNextPage)
{
    onThread([] {
        group(1, "Plant");
        costCentre(1, "Head Office");
        department(1, "Works");
        for (int i = 0; i < 40; ++i) {
            // Each number is A followed by three digits, A000 to A039, which fits the nine bytes
            // with its terminator; snprintf would cut anything longer.
            char number[9];
            std::snprintf(number, sizeof number, "A%03d", i);
            asset({.number = number});
        }
        const ui::BrowseDeclaration& b = reg::assetBrowse();
        std::vector<std::string> fields;
        // The page loads the browse's fields in column order, so a cell's column number matches
        // its field's place in the list format.
        for (const ui::BrowseColumn& c : b.columns) fields.push_back(c.field);
        Window window(WINDOW("Browse Assets").controls(
            {LIST().at(0, 0, 400, (b.rows + 1) * ListRowHeight).name("?List").format(b.listFormat).imm()}));
        ui::PageLoader page(model::AssetMaster(), fields);
        page.attach(window, window.FEQ("?List"), 0, 0);
        page.setFilter(b.filter);
        page.setRowTexts(b.rowTexts);
        const ui::BrowseOrder& order = b.orders.front();
        // Only the browse's first order is used.
        page.setOrder({model::AssetMaster().KEY(order.key), order.keyField, order.locator, order.steps, order.stepFlags});
        page.reset();
        // Resetting and then refreshing on top loads the first page of rows.
        page.refresh(ui::PageLoader::OnTop);
        const auto rows = page.rows();
        ASSERT_EQ(rows->rowCount(), b.rows);
        const auto groups = [&] {
            std::string shown;
            // Rows and columns count from 1; each cell is clipped and ended with ";", so two rows
            // show "Plant;Plant;".
            for (int r = 1; r <= rows->rowCount(); ++r) shown += CLIP(rows->cell(r, GroupColumn)) + ";";
            return shown;
        };
        std::string plant, machinery;
        // With b.rows at 3, plant is "Plant;Plant;Plant;", one entry per visible row.
        for (int r = 0; r < b.rows; ++r) plant += "Plant;", machinery += "Machinery;";
        EXPECT_EQ(groups(), plant);

        renamedElsewhere(model::Group(), model::groupDeclaration(), "Machinery");
        // The loaded page keeps the names it read until it loads again.
        EXPECT_EQ(groups(), plant) << "a page shown keeps its names";
        // Paging down loads new rows, which read the renamed group from the cache.
        page.scroll(Event::PageDown);
        EXPECT_EQ(groups(), machinery) << "the next page shows the new name";
    });
}

}  // namespace
