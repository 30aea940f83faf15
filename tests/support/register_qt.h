// The register's files on a scratch directory with a few assets, their
// group, cost centre, department and methods, for the register's and the
// reports' windows on the Qt back end offscreen; and what those tests
// share: a window of the first thread to take the keyboard to, and finding
// a list's row.
#pragma once

#include "tests/support/classification_rows.h"
#include "tests/support/qt_screens.h"
#include "tests/support/scratch_dir.h"

#include "data/data_file_open.h"
#include "data/file_use.h"
#include "engine/calc_dep.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/values/dates.h"
#include "platform/windows/window.h"

#include <gtest/gtest.h>

#include <QString>
#include <QTableView>

#include <string>
#include <utility>
#include <vector>

namespace testsupport {

using platform::KeyedFile;
using platform::DATE;

struct RegisterQt : ::testing::Test, QtScreens {
    ScratchDir dir{"tarvel-register-qt"};

    void SetUp() override
    {
        data::setUpgradeFileFunction([](KeyedFile&) {});
        struct Named {
            KeyedFile* file;
            const char* name;
        };
        const Named files[] = {{&model::AssetMaster(), "ASS_MAST.DAT"}, {&model::Control(), "CNTRL.DAT"},
                               {&model::Variation(), "VAR_WRIT.DAT"},   {&model::TaxVariation(), "TXVAR_WR.DAT"},
                               {&model::TaxOverides(), "TXOVR_WR.DAT"}, {&model::Sales(), "SALES.DAT"},
                               {&model::Transfer(), "TRANSFER.DAT"},    {&model::CostCentre(), "COSTC.DAT"},
                               {&model::Department(), "DEPT.DAT"},      {&model::Group(), "GROUPS.DAT"},
                               {&model::Depreciation(), "DPREC.DAT"},   {&model::Tax(), "TAX.DAT"},
                               {&model::Defaults(), "DEFAULTS.DAT"}};
        for (const Named& n : files) {
            if (n.file->isOpen()) n.file->CLOSE();
            data::FileOpenCount(*n.file) = 0;
            n.file->setName(dir.file(n.name));
            n.file->CREATE();
        }
        std::vector<data::FileUse> uses;
        for (const Named& n : files) uses.emplace_back(*n.file);
        model::Control().CLEAR();
        model::CNT().YEAR_END() = DATE(6, 30, 2024);
        model::CNT().REF_NAME() = "Tag No";
        model::Control().ADD();
        engine::LoadFinancialYear();
        addMethodRows();
        addTables(4);
        const char* descriptions[] = {"Delivery van", "Forklift", "Company car"};
        for (int i = 0; i < 3; ++i)
            addAsset("VAN0" + std::to_string(i + 1), descriptions[i], 4, "Depot", 30000, i == 0 ? "Serviced every May" : "");
        model::Cur_Date = DATE(12, 15, 2023);
    }
    void TearDown() override { data::setUpgradeFileFunction(nullptr); }

    // Group `group` ("Vehicles"), cost centre 1 ("Head office") and
    // department 1 ("Transport") added; their files open on the calling thread.
    static void addTables(int group) { addClassificationRows(group); }

    // An asset of cost centre and department 1 added, bought on 1 September
    // 2022 and depreciated from then (book 20 % straight line, tax 25 %
    // reducing balance); the asset file open on the calling thread.
    static void addAsset(const std::string& number, const char* description, int group, const char* location,
                         int cost, const char* notes = "")
    {
        model::AssetMaster().CLEAR();
        auto ass = model::ASS();
        ass.ASSETNO() = number;
        ass.DESC() = description;
        ass.GROUP() = group;
        ass.COSTCNTRNO() = 1;
        ass.DEPTNO() = 1;
        ass.LOCATION() = location;
        ass.QTY() = 1;
        ass.DEP_TYPE() = 1;
        ass.DEP_RATE() = 20;
        ass.TAX_TYPE() = 2;
        ass.TAX_RATE() = 25;
        ass.COST_PRICE() = cost;
        ass.TAX_COST() = cost;
        ass.DEPBEGDT() = DATE(9, 1, 2022);
        ass.TAXBEGDT() = DATE(9, 1, 2022);
        ass.BUYDATE() = DATE(9, 1, 2022);
        model::AssetMaster().memo("ASS:NOTES") = notes;
        (void)engine::CalcBookDep();
        (void)engine::CalcTaxDep();
        model::AssetMaster().ADD();
    }
};

// A window of the first thread, where the user goes meanwhile: the browse
// and its form then run on a later thread, as they do under Main.
inline void Elsewhere()
{
    std::string scratch;
    platform::Window w(platform::WINDOW("Elsewhere").at(0, 0, 120, 40).controls({platform::ENTRY("@s10").at(4, 4, 60, 12).use(platform::USE(scratch))}));
    w.OPEN();
    while (w.ACCEPT()) {
    }
}

// The row of a list showing `text` in one of its cells; -1 when none does.
inline int rowShowing(QTableView* table, const QString& text)
{
    for (int r = 0; r < table->model()->rowCount(); ++r)
        for (int c = 0; c < table->model()->columnCount(); ++c)
            if (table->model()->data(table->model()->index(r, c)).toString() == text) return r;
    return -1;
}

}  // namespace testsupport
