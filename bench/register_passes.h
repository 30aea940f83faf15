// Passes over a register the benchmarks time: the program's runs (the
// recalculation, the year end's roll-over, the export's lines) and the
// plain reads and writes of the same records they are compared with. The
// register's files are open on the calling thread.
#pragma once

#include "platform/values/dates.h"
#include "reports/export.h"

#include <chrono>
#include <cstddef>

namespace benchsupport {

double seconds(std::chrono::steady_clock::time_point since);

// The whole recalculation as the menu's progress window drives it, `step`
// records a timer event; true when it finished.
bool recalculate(int step = 25);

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
