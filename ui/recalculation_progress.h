// RecalcAllDep, RecalcBookDep and RecalcTaxDep: the batch recalculations of
// the whole register with their progress window.
//
// Each runs on its caller's thread with a progress window that handles a
// time slice of records per timer event, in one transaction, and can be
// cancelled; it leaves GLO:Response 1
// when the run completed and 2 otherwise. A run that stops on a read or
// write error reports the error and answers 2: the register was not fully
// recalculated, so it is never shown as completed. What the run reports is
// shown after each slice, once its records are written. A run cut short
// (cancelled, or stopped by an error) says so and what to run again.
#pragma once

#include <string>

#include "engine/notice.h"

namespace engine {
enum class RecalcJob;   // engine/batch_recalculation.h
}

namespace ui {

// How a recalculation with its window ended.
enum class RecalcEnd {
    Whole,      // every asset recalculated
    Empty,      // no asset to recalculate
    Cancelled,  // given up by the user: some assets were not reached
    Failed,     // stopped by an error (told): some assets were not reached
};

// The recalculation of `job` with its progress window, held as work under
// way under `heldAs` (empty: the job's text) while it runs; it tells
// nothing of its end. Its notices (a missing write-off schedule, a warning)
// it tells after each slice, when no transaction is open. Inside the
// caller's transaction (one open on this thread) its writes are the
// caller's to commit or roll back, and no box may come while that
// transaction holds the register's files: its notices are then added to
// `untold`, for the caller to tell once the transaction has ended. A
// recalculation of every asset outside a transaction holds a new year's
// mark that is due while it runs and removes it once it has ended whole
// (data/new_year_mark.h).
RecalcEnd recalculate(engine::RecalcJob job, const std::string& heldAs = {}, engine::Notices* untold = nullptr);

// What a recalculation cut short leaves, for its box: "...|Run Tools >
// Recalculate Depreciation ...".
std::string recalculationCutShortText();

void RecalcAllDep();
void RecalcBookDep();
void RecalcTaxDep();
// Tools > Recalculate Depreciation: RecalcAllDep, then a word that it is
// done when it completed (a stop or a failure has said so already).
void RecalculateDepreciation();

}  // namespace ui
