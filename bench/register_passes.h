// Passes over a register the benchmarks time: the program's runs (the
// recalculation, the year end's roll-over, the export's lines) and the
// plain reads and writes of the same records they are compared with. The
// register's files are open on the calling thread.
#pragma once

#include "data/file_use.h"
#include "platform/files/keyed_file.h"
#include "platform/values/dates.h"
#include "reports/export.h"

#include <chrono>
#include <functional>
#include <string>
#include <vector>
#include <cstddef>

namespace benchsupport {

double seconds(std::chrono::steady_clock::time_point since);

// The whole recalculation as the menu's progress window drives it, `step`
// records a timer event; true when it finished.
bool recalculate(int step = 25);

// The same passes as the progress window makes them, a time slice each (one
// transaction a slice), without the window. The slices taken and records
// read go to the counters given; true when it finished.
bool recalculateInSlices(long* slices = nullptr, long* records = nullptr);

// A procedure run on a logical thread of a headless runtime with its
// windows' timers fired until every window has closed; the messages it
// shows are answered with their first button.
void runWithItsWindows(const std::function<void()>& procedure);

// Counts every register file open as the windows of the open register do,
// all but `except`.
void countRegisterFilesOpen(std::vector<data::FileUse>& uses, const std::vector<const platform::KeyedFile*>& except = {});

// Main's File > Open with the register `code` picked from the list (its
// Security window answered: no password); true when that register is open.
bool openRegisterAsTheProgramDoes(const std::string& code);

// Reading and writing every asset in asset-number order without
// calculating, 25 records a transaction, as the recalculation writes them.
// With `changeEach` each record is changed (its life year stepped), as the
// run changes a register not yet calculated: a write of an unchanged image
// leaves the database's pages untouched and costs next to nothing, as the
// run's writes cost on a register already calculated.
void readAndWriteInSteps(bool changeEach = true);

// Reading and writing every asset in file order in one transaction, as the
// roll-over does.
void readAndWriteInOneTransaction();

// The year end the settings record holds.
platform::DayNumber storedYearEnd();

// The year end's roll-over of every asset; true when it committed.
bool rollOver();

// The export's work without its file: every asset of the asset queue
// rebuilt as at the choice's period and its line made, nothing written.
// The bytes of the lines.
std::size_t exportLinesWithoutWriting(const reports::ExportChoice& choice, platform::DayNumber yearEnd);

}  // namespace benchsupport
