// The batch recalculation run: the records, the steps, the notices.
#include "engine/batch_recalculation.h"

#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/bind_fields.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/files/transaction.h"

#include <algorithm>
#include <array>

namespace engine {

using namespace platform;

namespace {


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
    uses_.emplace_back(model::Control());
    if (book()) uses_.emplace_back(model::Variation());
    if (tax()) {
        uses_.emplace_back(model::TaxVariation());
        uses_.emplace_back(model::TaxOverides());
    }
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
        notices_.push_back(Notice::Warning(36));
    }
    view_.OPEN();
    if (ERRORCODE() != 0) notices_.push_back(Notice::Warning(36));
    view_.SET();
    readNext();
    if (state_ == State::Finished) state_ = State::Empty;
    if (state_ == State::Reading) pending_ = view_.POSITION();
    return state_;
}

bool RecalculationRun::passesFilter() { return !filter_.valid() || filter_.isTrue(); }

// The record read at the end of the last step (or by start()), read again
// inside this step's transaction: it may have changed, stopped passing the
// filter or gone since.
void RecalculationRun::rereadPending()
{
    view_.REGET(pending_);
    if (ERRORCODE() == 0 && passesFilter()) return;
    if (ERRORCODE() != 0) view_.RESET(pending_);   // gone: on from its successor
    readNext();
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
        notices_.push_back(Notice::Warning(35, "AssetMaster"));
        state_ = State::Failed;
        return;
    }
    ++processed_;
}

void RecalculationRun::calculated(CalcResult result, const char* scheduleFile)
{
    noteResult(notices_, result, scheduleFile);
}

Notices RecalculationRun::takeNotices()
{
    Notices taken;
    taken.swap(notices_);
    return taken;
}

void RecalculationRun::work()
{
    auto ass = model::ASS();
    switch (job_) {
    case RecalcJob::All:
        // An asset without start dates depreciates from its purchase date.
        if (ass.TAXBEGDT() == 0) ass.TAXBEGDT() = static_cast<long long>(ass.BUYDATE());
        if (ass.DEPBEGDT() == 0) ass.DEPBEGDT() = static_cast<long long>(ass.BUYDATE());
        calculated(calcBookDep(settings_, &bookSchedules_), BookScheduleFile);
        calculated(calcTaxDep(settings_, overrides_.listed(), &taxSchedules_), TaxScheduleFile);
        break;
    case RecalcJob::Book: calculated(calcBookDep(settings_, &bookSchedules_), BookScheduleFile); break;
    case RecalcJob::Tax:
        calculated(calcTaxDep(settings_, overrides_.listed(), &taxSchedules_), TaxScheduleFile);
        break;
    }
}

RecalculationRun::State RecalculationRun::step(int count)
{
    TimeSlice one = TimeSlice::ofSteps(1);
    return step(one, count);
}

RecalculationRun::State RecalculationRun::step(TimeSlice& slice, int count)
{
    // The records of one step reach the disk together: one short
    // transaction instead of a synchronous write per record. A step is what
    // one timer event handles, so other stations wait at most that long, and
    // no transaction is open once the step returns.
    KeyedFile& file = model::AssetMaster();
    if (state_ != State::Reading) return state_;
    const bool own = !inTransaction();
    if (own) {
        LOGOUT(1, {&file});
        if (ERRORCODE() == err::FileLocked) return state_;   // another station writes: next step
        if (ERRORCODE() != 0) {
            stepRecords(slice, count);   // no transaction to be had: each write on its own
            return state_;
        }
    }
    stepRecords(slice, count);
    if (own) {
        COMMIT();
        if (ERRORCODE() != 0) {
            if (inTransaction()) ROLLBACK();
            notices_.push_back(Notice::Warning(31, "Put", "Process:View"));
            state_ = State::Failed;
        }
    }
    if (state_ == State::Reading) pending_ = view_.POSITION();
    return state_;
}

void RecalculationRun::stepRecords(TimeSlice& slice, int count)
{
    settings_ = readCalcSettings();
    if (book()) bookSchedules_.refresh();
    if (tax()) {
        overrides_.refresh();
        taxSchedules_.refresh();
    }
    rereadPending();
    // Each record is written before the next is read; the record read last
    // is handled by the next step, which reads it again.
    while (state_ == State::Reading && slice.more()) {
        for (int i = 0; i < count && state_ == State::Reading; ++i) {
            work();
            model::AssetMaster().PUT();
            if (ERRORCODE() != 0) {
                notices_.push_back(Notice::Warning(31, "Put", "Process:View"));
                state_ = State::Failed;
                break;
            }
            readNext();
        }
    }
}

}  // namespace engine
