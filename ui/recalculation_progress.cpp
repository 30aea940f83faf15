// The recalculations' progress window.
#include "ui/recalculation_progress.h"

#include "data/file_use.h"
#include "engine/batch_recalculation.h"
#include "model/asset_master.h"
#include "model/globals.h"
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

    data::FileUse use(model::AssetMaster());
    engine::RecalculationRun run(job);
    using State = engine::RecalculationRun::State;
    runProgressWindow(engine::recalcJobInfo(job).text,
                      {.start = [&] { run.start(); },
                       .slice = [&](TimeSlice& slice) { run.step(slice, RecordsPerBatch); },
                       .cancel = [] {},   // the records written stay written
                       .ended = [&] { return run.state() != State::Reading; },
                       .completed = [&] { return run.state() == State::Finished; },
                       .percent = [&] { return run.percent(); },
                       .afterSlice = [&] { showNotices(run.takeNotices()); }});
    model::GLO_Response = run.state() == State::Finished ? 1 : 2;
}

}  // namespace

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
