// The batch recalculation of a whole register, a step at a time: the run
// behind RecalcAllDep, RecalcBookDep and RecalcTaxDep (their progress window
// is ui/recalculation_progress.h).
//
// The run shows nothing: what the user must be told (a warning, a missing
// write-off schedule) is kept as notices that the caller takes after each
// step. A run that stops on a read or write error ends Failed: the register
// was not fully recalculated.
#pragma once

#include "platform/values/expression.h"
#include "platform/files/view.h"
#include "engine/calc_dep.h"
#include "engine/notice.h"

#include <functional>
#include <memory>
#include <string>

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

    // Counts the records of the open AssetMaster file; reads nothing yet.
    explicit RecalculationRun(RecalcJob job);

    // Sets the key order and the filter and reads the first record that
    // passes. A filter that does not compile gives the notice of warning 36
    // and the run reads without it. State Empty when no record passes.
    State start();
    // Recalculates and writes up to `count` records, reading on after each,
    // in one transaction of their own (when the thread has none open).
    State step(int count);

    State state() const { return state_; }
    long processed() const { return processed_; }
    long toProcess() const { return toProcess_; }
    // Whole percent of the records read so far, at most 100.
    int percent() const;
    // What the run has to tell the user since the last call, oldest first.
    Notices takeNotices();

private:
    void work();
    void calculated(CalcResult result, const char* scheduleFile);
    void readNext();
    State stepRecords(int count);

    RecalcJob job_;
    platform::View view_;
    platform::Expression filter_;
    State state_ = State::Reading;
    long processed_ = 0;
    long toProcess_ = 0;
    Notices notices_;
};

}  // namespace engine
