/*
 * Helpers the benchmarks use to drive whole-register work. They run a recalculation to the end in
 * fixed steps or in time slices, roll the year over, and run window-opening procedures headlessly.
 * They also rewrite the asset file in short transactions or one long one, and build export lines
 * without writing them. All of them act on whichever register the model's files and globals
 * currently point at.
 */
#include "register_passes.h"

#include "engine/batch_recalculation.h"
#include "engine/year_end.h"
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/control.h"
#include "model/file_table.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "model/register_settings.h"
#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/files/view.h"
#include "platform/values/errors.h"
#include "platform/values/time_slice.h"
#include "platform/windows/headless_driver.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "reports/asset_queue.h"
#include "reports/report_asset.h"
#include "shell/register_operations.h"

#include <algorithm>

namespace benchsupport {

double seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

bool recalculate(int step)
{
    // False if the run does not reach Reading on start. Otherwise it steps `step` at a time while
    // it stays Reading, and succeeds only on Finished.
    engine::RecalculationRun run(engine::RecalcJob::All);
    if (run.start() != engine::RecalculationRun::State::Reading) return false;
    while (run.step(step) == engine::RecalculationRun::State::Reading) {
    }
    return run.state() == engine::RecalculationRun::State::Finished;
}

bool recalculateInSlices(long* slices, long* records)
{
    engine::RecalculationRun run(engine::RecalcJob::All);
    if (run.start() != engine::RecalculationRun::State::Reading) return false;
    long taken = 0;
    for (;;) {
        // A fresh slice each turn. The count includes the final slice, the one that ended the run.
        platform::TimeSlice slice;
        ++taken;
        if (run.step(slice) != engine::RecalculationRun::State::Reading) break;
    }
    if (slices) *slices = taken;
    if (records) *records = run.processed();
    return run.state() == engine::RecalculationRun::State::Finished;
}

void countRegisterFilesOpen(std::vector<data::FileUse>& uses, const std::vector<const platform::KeyedFile*>& except)
{
    for (const model::FileEntry& e : model::fileTable()) {
        // Files outside the register directory, files with no disk name, and the password file are
        // skipped; `except` removes any others.
        if (e.home != model::FileHome::RegisterDirectory || e.diskName.empty() || &e.file() == &model::Password())
            continue;
        if (std::find(except.begin(), except.end(), &e.file()) == except.end()) uses.emplace_back(e.file());
    }
}

bool openRegisterAsTheProgramDoes(const std::string& code)
{
    {
        // The display, runtime and driver are torn down at the end of this scope, before the
        // globals are checked.
        platform::HeadlessDisplay display;
        platform::Runtime runtime{display};
        platform::Driver user{runtime, display};
        runtime.START(shell::OpenAssetRegister);
        user.run();
        if (user.hasWindow("Open an Asset Register")) {
            auto picker = user.window("Open an Asset Register");
            // The first row of the browse is picked; the result is checked against `code` below.
            picker.pickRow("?Browse:1", 1);
            picker.press("?Select");
            // If a Security window appears, OK is pressed with no password entered.
            if (user.hasWindow("Security")) user.window("Security").press("?OkButton");   // no password
            user.run();
        }
    }
    return model::GLO_RegisterOpen == "Y" && model::GLO_RegisterName == code;
}

void runWithItsWindows(const std::function<void()>& procedure)
{
    using namespace platform;
    HeadlessDisplay display;
    Runtime runtime{display};
    Driver user{runtime, display};
    runtime.START(procedure);
    user.run();
    // Answers every message with its first button and fires timers while any open window has one.
    // It stops when no threads remain or nothing would tick.
    while (runtime.threadCount() > 0) {
        if (user.messageWaiting()) {
            user.answer(user.message().buttonValues().front());
            continue;
        }
        bool ticking = false;
        for (Window* w : runtime.openWindows()) ticking = ticking || w->data().timer > 0;
        if (!ticking) break;   // waiting for something no timer brings: the caller sees it unfinished
        user.fireTimers();
    }
}

void readAndWriteInSteps(bool changeEach)
{
    using namespace platform;
    View view(model::AssetMaster());
    view.setOrder(model::AssetMaster().KEY("ASS:ASS_NO"));
    view.OPEN();
    view.SET();
    view.NEXT();
    bool atEnd = ERRORCODE() != 0;
    while (!atEnd) {
        // A transaction for every 25 records; for example, 60 assets give transactions of 25, 25
        // and 10.
        LOGOUT(1, {&model::AssetMaster()});
        for (int i = 0; i < 25 && !atEnd; ++i) {
            if (changeEach) {
                auto curYr = model::ASS().CUR_YR();
                curYr = (static_cast<int>(curYr) + 1) % 200;
            }
            model::AssetMaster().PUT();
            view.NEXT();
            atEnd = ERRORCODE() != 0;
        }
        COMMIT();
    }
}

void readAndWriteInOneTransaction()
{
    using namespace platform;
    KeyedFile& assets = model::AssetMaster();
    // Every record is read in file order and written back within one transaction.
    LOGOUT(30, {&assets});
    assets.SET();
    for (assets.NEXT(); ERRORCODE() == 0; assets.NEXT()) assets.PUT();
    COMMIT();
}

platform::DayNumber storedYearEnd()
{
    // The year end is taken from the Control file's first record.
    model::Control().SET();
    model::Control().NEXT();
    return static_cast<long long>(model::CNT().YEAR_END());
}

bool rollOver()
{
    engine::YearEndRun run(storedYearEnd());
    run.start();
    while (run.step() == engine::YearEndRun::State::Reading) {
    }
    // Only a run that ends Committed counts as a roll-over.
    return run.state() == engine::YearEndRun::State::Committed;
}

std::size_t exportLinesWithoutWriting(const reports::ExportChoice& choice, platform::DayNumber yearEnd)
{
    const reports::ReportPeriod period = reports::reportPeriod(yearEnd, choice.period);
    reports::AssetSelection rules;
    // The quantity test is turned off and the export rules are turned on.
    rules.quantityTest = false;
    rules.exportRules = true;
    std::size_t bytes = 0;
    for (const auto& e : reports::AssetQueue.entries()) {
        auto a = reports::assetAsAt(e, period, rules);
        // Assets that assetAsAt rejects for the period add nothing.
        if (!a) continue;
        const auto& ass = a->asset;
        const reports::ExportDescriptions d{
            reports::describeCode(reports::Dimension::Group, ass.GROUP()),
            reports::describeCode(reports::Dimension::CostCentre, ass.COSTCNTRNO()),
            reports::describeCode(reports::Dimension::Department, ass.DEPTNO())};
        // Each line is built only to add its length. The result is the total bytes of all lines.
        bytes += reports::exportAssetLine(ass, d, reports::bookMethodText(ass, std::nullopt),
                                          reports::taxMethodText(ass, std::nullopt))
                     .size();
    }
    // The error left by the queue's reads is cleared so callers start clean.
    platform::clearError();
    return bytes;
}

}  // namespace benchsupport
