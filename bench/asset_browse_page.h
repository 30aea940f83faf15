// The asset browse's page as the browse window builds it: its
// declaration's fields, filter and row texts over a page loader, in one of
// the declaration's orders.
#pragma once

#include "model/asset_master.h"
#include "platform/windows/window.h"
#include "register/asset_form.h"
#include "ui/page_loader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace benchsupport {

struct Page {
    platform::Window window;
    ui::PageLoader loader;

    Page()
        : window(platform::WINDOW("Browse Assets").controls({platform::LIST().at(0, 0, 400, (reg::assetBrowse().rows + 1) * platform::ListRowHeight)
                                                       .name("?List").format(reg::assetBrowse().listFormat).imm()})),
          loader(model::AssetMaster(), fields())
    {
        loader.attach(window, window.FEQ("?List"), 0, 0);
        loader.setFilter(reg::assetBrowse().filter);
        loader.setRowTexts(reg::assetBrowse().rowTexts);
    }
    static std::vector<std::string> fields()
    {
        std::vector<std::string> out;
        for (const ui::BrowseColumn& c : reg::assetBrowse().columns) out.push_back(c.field);
        return out;
    }
    // Sets order `n` (1 to 5) and starts the page over.
    void order(int n)
    {
        const ui::BrowseOrder& o = reg::assetBrowse().orders[std::size_t(n - 1)];
        loader.setOrder({model::AssetMaster().KEY(o.key), o.keyField, o.locator, o.steps, o.stepFlags});
        loader.reset();
    }
};

}  // namespace benchsupport
