// What the sell/scrap wizard and the sale form share (their rights key,
// "UpdateSales", is in the table of secured windows): the files they keep
// open, the descriptions of an asset's places and the six summary amounts
// of a disposal.
#pragma once

#include "data/file_use.h"
#include "engine/sale.h"
#include "platform/windows/control.h"

#include <string>
#include <vector>

namespace platform {
class Window;
}

namespace reg {

// AssetMaster, Control, CostCentre, Department, Group and Sales, for the
// life of a window.
struct SaleFiles {
    SaleFiles();
    std::vector<data::FileUse> uses;
};

// The descriptions of the group, cost centre and department of the asset
// in the AssetMaster buffer (blank when not found).
struct AssetPlaces {
    std::string group, costCentre, department;
};
AssetPlaces assetPlaces();

// The boxes "Book Value" and "Tax Value" with their six amounts.
class SaleFigures {
public:
    // Adds the boxes to a page, from dialog row `top`.
    void addControls(std::vector<platform::ControlSpec>& page, int top);
    void attach(platform::Window& w) { w_ = &w; }
    void show(const engine::SaleSummary& s);

private:
    platform::Window* w_ = nullptr;
    engine::SaleSummary shown_;
};

}  // namespace reg
