// The batch recalculations of a whole register: RecalcAllDep, RecalcBookDep
// and RecalcTaxDep.
//
// Each runs on its caller's thread with a progress window that handles 25
// records per timer event and can be cancelled; it leaves GLO:Response 1
// when the run completed and 2 otherwise. A run that stops on a read or
// write error reports the error and answers 2: the register was not fully
// recalculated, so it is never shown as completed.
//
// RecalculationRun is the run itself without a window, so that callers
// without a screen (and the benchmarks) can drive it.
#pragma once

#include "platform/expression.h"
#include "platform/view.h"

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
    // passes. A filter that does not compile is reported (warning 36) and
    // the run reads without it. State Empty when no record passes.
    State start();
    // Recalculates and writes up to `count` records, reading on after each,
    // in one transaction of their own (when the thread has none open).
    State step(int count);

    State state() const { return state_; }
    long processed() const { return processed_; }
    long toProcess() const { return toProcess_; }
    // Whole percent of the records read so far, at most 100.
    int percent() const;

private:
    void work();
    void readNext();
    State stepRecords(int count);

    RecalcJob job_;
    platform::View view_;
    platform::Expression filter_;
    State state_ = State::Reading;
    long processed_ = 0;
    long toProcess_ = 0;
};

void RecalcAllDep();
void RecalcBookDep();
void RecalcTaxDep();

}  // namespace engine
