// Ways a test reaches a window of the program under Main, as its user does
// (a menu item, a browse's button) or as its caller does (a method form on
// an asset in the buffer), for the sweeps that open window after window.
#pragma once

#include "model/asset_master.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "tests/support/main_program.h"

#include <functional>

namespace testsupport {

using Reaching = std::function<void(MainProgram&)>;

// An item of Main's menu.
inline Reaching menuItem(const char* item)
{
    return [item](MainProgram& t) { t.frame().menu(item); };
}

// A button of a browse opened from Main's menu, on its row `row` (0: the
// row it shows first).
inline Reaching fromBrowse(const char* item, const char* browseTitle, const char* button, int row = 0)
{
    return [=](MainProgram& t) {
        t.frame().menu(item);
        auto browse = t.user.window(browseTitle);
        if (row) browse.pickRow("?Browse:1", row);
        browse.press(button);
    };
}

// A depreciation method's form, called to insert as the asset form calls
// it, for the asset VAN01 in the buffer.
inline Reaching methodForm(void (*form)())
{
    return [form](MainProgram& t) {
        t.startWith(1, [form] {
            model::Variation().CLEAR();
            model::TaxVariation().CLEAR();
            model::AssetMaster().CLEAR();
            model::ASS().ASSETNO() = "VAN01";
            form();
        });
    };
}

}  // namespace testsupport
