// The batch recalculation of a whole register, a step at a time: the run
// behind RecalcAllDep, RecalcBookDep and RecalcTaxDep (their progress window
// is ui/recalculation_progress.h).
//
// The run shows nothing: what the user must be told (a warning, a missing
// write-off schedule) is kept as notices that the caller takes after each
// step, when no transaction is open. A run that stops on a read or write
// error ends Failed: the register was not fully recalculated.
//
// Guarantees:
//  1. No transaction is open between steps, so nothing the caller does
//     between them (a message box, any wait for the user) keeps another
//     station out.
//  2. Each step is one transaction of its own (unless the caller has one
//     open): its records are read inside it, each one just before it is
//     written, so a record another station changed since an earlier read is
//     never written back with the old values. What a step wrote before a
//     read or write error is committed.
//  3. The files the calculations read (Control, Variation, TaxVariation,
//     TaxOverides) stay open for the whole run; the settings are read once
//     per step and the tax-override list and the write-off schedules are
//     held in memory, read again when their file changes.
//  4. When another station holds AssetMaster past the wait, the step writes
//     nothing and the next step tries again.
//
//     new --start()--> Reading --step()--> Reading ... --> Finished
//           |                   |                      \-> Failed
//           '--> Empty          '--(another station busy: nothing done)
#pragma once

#include "platform/values/expression.h"
#include "platform/values/time_slice.h"
#include "platform/files/view.h"
#include "engine/calc_dep.h"
#include "engine/notice.h"
#include "engine/tax_override_list.h"
#include "engine/write_off_schedules.h"
#include "data/file_use.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

enum class RecalcJob { All, Book, Tax };

struct RecalcJobInfo {
    RecalcJob job;
    const char* text;     // shown in the progress window
    const char* filter;   // which assets the run recalculates
};
const RecalcJobInfo& recalcJobInfo(RecalcJob job);

class RecalculationRun {
public:
    enum class State { Reading, Finished, Failed, Empty };

    // Counts the records of the open AssetMaster file and opens the files
    // the job's calculations read (by their use counters, for the run);
    // reads no asset yet.
    explicit RecalculationRun(RecalcJob job);

    // Sets the key order and the filter and reads the first record that
    // passes. A filter that does not compile gives the notice of warning 36
    // and the run reads without it. State Empty when no record passes.
    State start();
    // Recalculates and writes up to `count` records in one transaction of
    // their own (when the thread has none open), reading each inside it.
    State step(int count);
    // The same for as many batches of `count` records as the slice allows,
    // all in the one transaction: a timer event's work.
    State step(platform::TimeSlice& slice, int count = 25);

    State state() const { return state_; }
    long processed() const { return processed_; }
    long toProcess() const { return toProcess_; }
    // Whole percent of the records read so far, at most 100.
    int percent() const;
    // What the run has to tell the user since the last call, oldest first.
    Notices takeNotices();

private:
    bool book() const { return job_ != RecalcJob::Tax; }
    bool tax() const { return job_ != RecalcJob::Book; }
    void work();
    void calculated(CalcResult result, const char* scheduleFile);
    void readNext();
    void rereadPending();
    bool passesFilter();
    void stepRecords(platform::TimeSlice& slice, int count);

    RecalcJob job_;
    std::vector<data::FileUse> uses_;   // the calculations' files, for the run
    CalcSettings settings_;
    TaxOverrideList overrides_;
    WriteOffSchedules bookSchedules_{Side::Book};
    WriteOffSchedules taxSchedules_{Side::Tax};
    platform::View view_;
    platform::Expression filter_;
    std::string pending_;   // position of the record to handle next
    State state_ = State::Reading;
    long processed_ = 0;
    long toProcess_ = 0;
    Notices notices_;
};

}  // namespace engine
