// The saved file error: a failure noticed in one routine and reported by a
// later warning, after a rollback has changed the current error state.
//
// Each logical thread keeps its own saved error, so a failure saved on one
// thread is never reported by a warning on another.
#pragma once

#include "data/warning_catalogue.h"

#include <functional>

namespace data {

// Keeps the current error (code, text, driver code, driver text, and whether
// it was a wait for a backup that its user gave up) for the next
// warning of this thread, then rolls back the thread's open transaction
// (a rollback without a transaction fails silently).
void SaveFileError();

// The error the next warning reports: the saved one when there is one, else
// the current one; the saved error is cleared either way.
ReportedError takeReportedError();

// The rollback SaveFileError performs: by default the thread's ROLLBACK
// (transaction.h); tests install their own. nullptr restores the default.
void setSaveFileErrorRollback(std::function<void()> rollback);

}  // namespace data
