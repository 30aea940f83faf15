// Passes over a register the benchmarks time: the program's runs (the
// recalculation, the year end's roll-over, the export's lines) and the
// plain reads and writes of the same records they are compared with. The
// register's files are open on the calling thread.
#pragma once

#include "engine/batch_recalculation.h"
#include "engine/year_end.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "reports/asset_queue.h"
#include "reports/export.h"
#include "reports/report_asset.h"

#include <chrono>
#include <cstddef>

namespace benchsupport {

inline double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The whole recalculation as the menu's progress window drives it, `step`
// records a timer event; true when it finished.
inline bool recalculate(int step = 25)
{
    engine::RecalculationRun run(engine::RecalcJob::All);
    if (run.start() != engine::RecalculationRun::State::Reading) return false;
    while (run.step(step) == engine::RecalculationRun::State::Reading) {
    }
    return run.state() == engine::RecalculationRun::State::Finished;
}

// Reading and writing every asset in asset-number order without
// calculating, 25 records a transaction, as the recalculation writes them.
// Each record is changed (its life year stepped), as the run changes it: a
// write of an unchanged image leaves the database's pages untouched and
// costs next to nothing.
inline void readAndWriteInSteps()
{
    using namespace platform;
    View view(model::AssetMaster());
    view.setOrder(model::AssetMaster().KEY("ASS:ASS_NO"));
    view.OPEN();
    view.SET();
    view.NEXT();
    bool atEnd = ERRORCODE() != 0;
    while (!atEnd) {
        LOGOUT(1, {&model::AssetMaster()});
        for (int i = 0; i < 25 && !atEnd; ++i) {
            auto curYr = model::ASS().CUR_YR();
            curYr = (static_cast<int>(curYr) + 1) % 200;
            model::AssetMaster().PUT();
            view.NEXT();
            atEnd = ERRORCODE() != 0;
        }
        COMMIT();
    }
}

// Reading and writing every asset in file order in one transaction, as the
// roll-over does.
inline void readAndWriteInOneTransaction()
{
    using namespace platform;
    KeyedFile& assets = model::AssetMaster();
    LOGOUT(30, {&assets});
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) assets.PUT();
    COMMIT();
}

// The year end the settings record holds.
inline platform::DayNumber storedYearEnd()
{
    model::Control().SET();
    model::Control().NEXT();
    return static_cast<long long>(model::CNT().YEAR_END());
}

// The year end's roll-over of every asset; true when it committed.
inline bool rollOver()
{
    engine::YearEndRun run(storedYearEnd());
    run.start();
    while (run.step() == engine::YearEndRun::State::Reading) {
    }
    return run.state() == engine::YearEndRun::State::Committed;
}

// The export's work without its file: every asset of the asset queue
// rebuilt as at the choice's period and its line made, nothing written.
// The bytes of the lines.
inline std::size_t exportLinesWithoutWriting(const reports::ExportChoice& choice, platform::DayNumber yearEnd)
{
    const reports::ReportPeriod period = reports::reportPeriod(yearEnd, choice.period);
    reports::AssetSelection rules;
    rules.quantityTest = false;
    rules.exportRules = true;
    std::size_t bytes = 0;
    for (const auto& e : reports::AssetQueue.entries()) {
        auto a = reports::assetAsAt(e, period, rules);
        if (!a) continue;
        const auto& ass = a->asset;
        const reports::ExportDescriptions d{
            reports::describeCode(reports::Dimension::Group, ass.GROUP()),
            reports::describeCode(reports::Dimension::CostCentre, ass.COSTCNTRNO()),
            reports::describeCode(reports::Dimension::Department, ass.DEPTNO())};
        bytes += reports::exportAssetLine(ass, d, reports::bookMethodText(ass, std::nullopt),
                                          reports::taxMethodText(ass, std::nullopt))
                     .size();
    }
    platform::clearError();
    return bytes;
}

}  // namespace benchsupport
