// The recalculations' progress window.
#include "ui/recalculation_progress.h"

#include "data/file_use.h"
#include "data/new_year_mark.h"
#include "engine/calc_dep.h"
#include "engine/batch_recalculation.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "platform/files/transaction.h"
#include "platform/windows/message_box.h"
#include "ui/engine_notices.h"
#include "ui/run_progress.h"

namespace ui {

using namespace platform;

namespace {

// Records a batch of the run: the slice is checked between batches.
constexpr int RecordsPerBatch = 25;

void runWithProgress(engine::RecalcJob job)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    const RecalcEnd end = recalculate(job);
    if (end == RecalcEnd::Cancelled || end == RecalcEnd::Failed)
        MESSAGE(recalculationCutShortText(), "Recalculate Depreciation", Icon::Exclamation, Button::OK);
    model::GLO_Response = end == RecalcEnd::Whole ? 1 : 2;
}

}  // namespace

RecalcEnd recalculate(engine::RecalcJob job, const std::string& heldAs, engine::Notices* untold)
{
    data::FileUse use(model::AssetMaster());
    engine::RecalculationRun run(job);   // Control is counted from here on
    // A whole recalculation, stored as it goes (no caller's transaction may
    // still roll it back), is what a year end's mark of its new year waits
    // for, whoever runs it: a mark that is due is held while it runs, so
    // that an open meanwhile names this station.
    const bool marks = job == engine::RecalcJob::All && !inTransaction();
    const std::string markDirectory = marks ? data::openRegisterDirectory() : std::string();
    const bool heldMark =
        marks && data::holdDueNewYearMark(markDirectory, engine::readCalcSettings().year.yearEnd);
    const auto tell = [&] {
        engine::Notices notices = run.takeNotices();
        if (untold && inTransaction()) untold->insert(untold->end(), notices.begin(), notices.end());
        else showNotices(notices);
    };
    using State = engine::RecalculationRun::State;
    const bool cancelled = runProgressWindow(engine::recalcJobInfo(job).text,
                      {.start = [&] { run.start(); },
                       .slice = [&](TimeSlice& slice) { run.step(slice, RecordsPerBatch); },
                       .cancel = [] {},   // the records written stay written
                       .ended = [&] { return run.state() != State::Reading; },
                       .completed = [&] { return run.state() == State::Finished; },
                       .percent = [&] { return run.percent(); },
                       .afterSlice = tell,
                       .heldAs = heldAs});
    const RecalcEnd end = run.state() == State::Finished ? RecalcEnd::Whole
                          : run.state() == State::Empty  ? RecalcEnd::Empty
                          : run.state() == State::Reading && cancelled ? RecalcEnd::Cancelled
                                                                       : RecalcEnd::Failed;
    // Every active asset recalculated: the mark goes (out of its place
    // before its hold is let go). Cut short, a mark this station holds (the
    // year end's, or one taken here) says how, for the opens to come, and
    // one taken here is let go, due again.
    if (marks && (end == RecalcEnd::Whole || end == RecalcEnd::Empty)) {
        data::newYearRecalculated(markDirectory, engine::readCalcSettings().year.yearEnd);
    } else {
        if (marks)
            data::newYearRecalculationCutShort(markDirectory, engine::readCalcSettings().year.yearEnd,
                                               end == RecalcEnd::Cancelled ? data::NewYearCutShort::Cancelled
                                                                           : data::NewYearCutShort::Failed);
        if (heldMark) data::letGoOfNewYearMark(markDirectory);
    }
    return end;
}

std::string recalculationCutShortText()
{
    return "The recalculation stopped before it reached every asset: the assets it did not reach keep their "
           "earlier depreciation.|Run Tools > Recalculate Depreciation to recalculate them all.";
}

void RecalcAllDep() { runWithProgress(engine::RecalcJob::All); }
void RecalcBookDep() { runWithProgress(engine::RecalcJob::Book); }
void RecalcTaxDep() { runWithProgress(engine::RecalcJob::Tax); }

void RecalculateDepreciation()
{
    RecalcAllDep();
    if (model::GLO_Response == 1)
        MESSAGE("The depreciation of every asset is recalculated.", "Recalculate Depreciation", Icon::Asterisk,
                Button::OK);
}

}  // namespace ui
