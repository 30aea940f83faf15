// The pieces the sell/scrap wizard and the sale form share.
#include "register/sales_shared.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/windows/window.h"

namespace reg {

using namespace platform;

// Opens a use of each of the six files; the vector keeps them for as long as the SaleFiles object
// lives.
SaleFiles::SaleFiles()
{
    for (KeyedFile* f : {&model::AssetMaster(), &model::Control(), &model::CostCentre(), &model::Department(),
                         &model::Group(), &model::Sales()})
        uses.emplace_back(*f);
}

// Copies the three codes from the asset buffer first. Each lookup then clears its file's buffer,
// sets the code, reads by key and answers the description, or a blank when ERRORCODE is not 0.
AssetPlaces assetPlaces()
{
    auto ass = model::ASS();
    AssetPlaces places;
    auto describe = [](KeyedFile& file, const char* key, auto setCode, auto description) {
        file.CLEAR();
        setCode();
        file.GET(file.KEY(key));
        return ERRORCODE() == 0 ? description() : std::string();
    };
    const long long group = ass.GROUP(), centre = ass.COSTCNTRNO(), department = ass.DEPTNO();
    places.group = describe(
        model::Group(), "GRP:GRP_NO", [&] { model::GRP().GRP_CODE() = group; },
        [] { return model::GRP().GRP_DESC().str(); });
    places.costCentre = describe(
        model::CostCentre(), "COS:CC_NO", [&] { model::COS().CC_CODE() = centre; },
        [] { return model::COS().CC_DESC().str(); });
    places.department = describe(
        model::Department(), "DEP:DEP_NO", [&] { model::DEP().DP_CODE() = department; },
        [] { return model::DEP().DP_DESC().str(); });
    return places;
}

void SaleFigures::addControls(std::vector<ControlSpec>& page, int top)
{
    // Each box is a 136 by 54 group holding three prompt and amount rows, 13 apart from top + 12.
    // The tax box at x 146 sits 4 to the right of the book box, which ends at 142.
    auto box = [&](const char* title, int x, const char* names[3], const char* prompts[3], Decimal* values[3]) {
        page.push_back(GROUP(title, {}).at(x, top, 136, 54));
        for (int i = 0; i < 3; ++i) {
            page.push_back(PROMPT(prompts[i]).at(x + 6, top + 12 + 13 * i, 64, 10));
            page.push_back(STRING("@n-15.2").at(x + 70, top + 12 + 13 * i, 60, 10).name(names[i]).use(USE(*values[i])));
        }
    };
    const char* bookNames[3] = {"?BookCost", "?BookAccDep", "?NetBookValue"};
    const char* bookPrompts[3] = {"Cost :", "Acc. Depreciation :", "Net Book Value :"};
    Decimal* book[3] = {&shown_.cost, &shown_.accDepreciation, &shown_.netBookValue};
    box("Book Value", 6, bookNames, bookPrompts, book);
    const char* taxNames[3] = {"?TaxCost", "?TaxAccDep", "?TaxValue"};
    const char* taxPrompts[3] = {"Cost :", "Acc. Depreciation :", "Tax Value :"};
    Decimal* tax[3] = {&shown_.taxCost, &shown_.accTax, &shown_.taxValue};
    box("Tax Value", 146, taxNames, taxPrompts, tax);
}

// The amount strings are bound to shown_, so copying the summary and redisplaying the attached
// window updates all six; before attach it only stores them.
void SaleFigures::show(const engine::SaleSummary& s)
{
    shown_ = s;
    if (w_) w_->DISPLAY();
}

}  // namespace reg
