// The recalculation runs and their progress window.
#include "engine/batch_recalculation.h"

#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/bind_fields.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/errors.h"
#include "platform/picture.h"
#include "platform/transaction.h"
#include "platform/window.h"
#include "shell/file_use.h"
#include "shell/warnings.h"

#include <algorithm>
#include <array>

namespace engine {

using namespace platform;

namespace {

constexpr int RecordsPerTimerEvent = 25;

constexpr std::array<RecalcJobInfo, 3> jobs{{
    {RecalcJob::All, "Recalculating Depreciation Values", "ASS:Indicator = ''"},
    {RecalcJob::Book, "Recalculating Depreciation", "ASS:Indicator <> 'D'"},
    {RecalcJob::Tax, "Recalculating Tax", "ASS:Indicator <> 'D'"},
}};

}  // namespace

const RecalcJobInfo& recalcJobInfo(RecalcJob job)
{
    for (const auto& j : jobs)
        if (j.job == job) return j;
    return jobs[0];
}

RecalculationRun::RecalculationRun(RecalcJob job) : job_(job), view_(model::AssetMaster())
{
    // Progress counts every record of the file, the filtered-out ones too.
    toProcess_ = model::AssetMaster().RECORDS();
}

int RecalculationRun::percent() const
{
    if (toProcess_ <= 0) return 100;
    return static_cast<int>(std::min<long>(100, processed_ * 100 / toProcess_));
}

RecalculationRun::State RecalculationRun::start()
{
    KeyedFile& file = model::AssetMaster();
    view_.setOrder(file.KEY("ASS:ASS_NO"));
    model::bindFileFields(file);
    filter_ = Expression::compile(recalcJobInfo(job_).filter);
    if (filter_.valid()) {
        view_.setFilter([this] { return filter_.isTrue(); });
    } else {
        shell::ShowWarningNoText(36);
    }
    view_.OPEN();
    if (ERRORCODE() != 0) shell::ShowWarningNoText(36);
    view_.SET();
    readNext();
    if (state_ == State::Finished) state_ = State::Empty;
    return state_;
}

void RecalculationRun::readNext()
{
    view_.NEXT();
    const int code = ERRORCODE();
    if (code == err::RecordNotAvailable) {
        state_ = State::Finished;
        return;
    }
    if (code != 0) {
        shell::ShowWarningWithText(35, "AssetMaster");
        state_ = State::Failed;
        return;
    }
    ++processed_;
}

void RecalculationRun::work()
{
    auto ass = model::ASS();
    switch (job_) {
    case RecalcJob::All:
        // An asset without start dates depreciates from its purchase date.
        if (ass.TAXBEGDT() == 0) ass.TAXBEGDT() = static_cast<long long>(ass.BUYDATE());
        if (ass.DEPBEGDT() == 0) ass.DEPBEGDT() = static_cast<long long>(ass.BUYDATE());
        CalcBookDep();
        CalcTaxDep();
        break;
    case RecalcJob::Book: CalcBookDep(); break;
    case RecalcJob::Tax: CalcTaxDep(); break;
    }
}

RecalculationRun::State RecalculationRun::step(int count)
{
    // The records of one step reach the disk together: one short
    // transaction instead of a synchronous write per record. A step is what
    // one timer event handles, so other stations wait at most that long; a
    // run stopped by a crash loses at most this step, which the next run
    // recalculates the same way.
    KeyedFile& file = model::AssetMaster();
    const bool batched = !inTransaction();
    if (batched) {
        LOGOUT(1, {&file});
        if (ERRORCODE() != 0) return stepRecords(count);   // busy: write one by one
    }
    stepRecords(count);
    if (batched) {
        if (state_ == State::Failed) {
            ROLLBACK();
        } else {
            COMMIT();
            if (ERRORCODE() != 0) {
                shell::ShowWarning(31, "Put", "Process:View");
                state_ = State::Failed;
            }
        }
    }
    return state_;
}

RecalculationRun::State RecalculationRun::stepRecords(int count)
{
    for (int i = 0; i < count && state_ == State::Reading; ++i) {
        work();
        model::AssetMaster().PUT();
        if (ERRORCODE() != 0) {
            shell::ShowWarning(31, "Put", "Process:View");
            state_ = State::Failed;
            break;
        }
        readNext();
    }
    return state_;
}

namespace {

void runWithProgress(RecalcJob job)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    int response = 2;

    shell::FileUse use(model::AssetMaster());
    RecalculationRun run(job);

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
    w.setProp(jobText, Prop::Text, recalcJobInfo(job).text);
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
            if (run.start() == RecalculationRun::State::Empty) {
                response = 2;
                w.POST(Event::CloseWindow);
            }
            showProgress();
        } else if (event == Event::Timer && run.state() == RecalculationRun::State::Reading) {
            run.step(RecordsPerTimerEvent);
            showProgress();
            if (run.state() == RecalculationRun::State::Finished) {
                w.setProp(pctText, Prop::Text, "Process Completed");
                response = 1;
                w.POST(Event::CloseWindow);
            } else if (run.state() == RecalculationRun::State::Failed) {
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

void RecalcAllDep() { runWithProgress(RecalcJob::All); }
void RecalcBookDep() { runWithProgress(RecalcJob::Book); }
void RecalcTaxDep() { runWithProgress(RecalcJob::Tax); }

}  // namespace engine
