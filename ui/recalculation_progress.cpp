// The recalculations' progress window.
#include "ui/recalculation_progress.h"

#include "data/file_use.h"
#include "engine/batch_recalculation.h"
#include "model/asset_master.h"
#include "model/globals.h"
#include "platform/values/picture.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/engine_notices.h"

namespace ui {

using namespace platform;

namespace {

// Records recalculated per timer event: a step keeps other stations waiting
// at most that long.
constexpr int RecordsPerTimerEvent = 25;

void runWithProgress(engine::RecalcJob job)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    int response = 2;

    data::FileUse use(model::AssetMaster());
    engine::RecalculationRun run(job);

    Window w(WINDOW("Progress...").at(0, 0, 160, 64).center().timer(1).controls({
        PROGRESS().at(8, 8, 144, 10).name("?ProgressThermometer"),
        STRING("").at(8, 22, 144, 10).name("?ProgressUserString"),
        STRING("").at(8, 34, 144, 10).name("?ProgressPctText"),
        BUTTON("Cancel").at(58, 46, 44, 14).name("?ProgressCancel"),
    }));
    const int bar = w.FEQ("?ProgressThermometer");
    const int jobText = w.FEQ("?ProgressUserString");
    const int pctText = w.FEQ("?ProgressPctText");
    const int cancel = w.FEQ("?ProgressCancel");

    w.OPEN();
    w.setProp(0, Prop::Text, "Processing Records");
    w.setProp(bar, Prop::RangeLow, 0);
    w.setProp(bar, Prop::RangeHigh, 100);
    w.setProp(jobText, Prop::Text, engine::recalcJobInfo(job).text);
    w.setProp(pctText, Prop::Text, "0% Completed");
    model::AssetMaster().SEND("QUICKSCAN=on");

    int shown = 0;
    auto showProgress = [&] {
        const int pct = run.percent();
        if (pct == shown) return;
        shown = pct;
        w.setProp(bar, Prop::Progress, pct);
        w.setProp(pctText, Prop::Text, FORMAT(Decimal(pct), "N3") + "% Completed");
    };

    while (w.ACCEPT()) {
        const int event = EVENT();
        if (event == Event::OpenWindow) {
            const auto state = run.start();
            showNotices(run.takeNotices());
            if (state == engine::RecalculationRun::State::Empty) {
                response = 2;
                w.POST(Event::CloseWindow);
            }
            showProgress();
        } else if (event == Event::Timer && run.state() == engine::RecalculationRun::State::Reading) {
            run.step(RecordsPerTimerEvent);
            showNotices(run.takeNotices());
            showProgress();
            if (run.state() == engine::RecalculationRun::State::Finished) {
                w.setProp(pctText, Prop::Text, "Process Completed");
                response = 1;
                w.POST(Event::CloseWindow);
            } else if (run.state() == engine::RecalculationRun::State::Failed) {
                response = 2;
                w.POST(Event::CloseWindow);
            }
        } else if (event == Event::Accepted && FIELD() == cancel) {
            response = 2;
            w.POST(Event::CloseWindow);
        }
    }
    model::AssetMaster().SEND("QUICKSCAN=off");
    w.CLOSE();
    model::GLO_Response = response;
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
