// The mark of a new year whose recalculation is due: a small file in the
// register's directory, ".tarvel.newyear", naming the year end of the new
// year.
//
// A year end commits its roll-over and then recalculates the new year
// outside its transaction (the pack comes between). A crash or a power cut
// in between leaves the new year's period figures zero or half done, and
// nothing in the data files says so: the files keep their formats. So the
// year end makes this mark before its commit, and a whole recalculation of
// every asset in that year removes it, at whichever station it ends: the
// year end's own, or Tools > Recalculate Depreciation anywhere. The
// register's next open finds a mark that names the year end the register
// stores, nobody holding it, and tells the user what to run.
//
// Guarantees:
//  1. The mark is whole or absent: written under a temporary name, synced,
//     renamed into place and its directory synced, all before the roll-over
//     commits. So after a crash at any moment, a committed new year whose
//     recalculation did not end always has its mark.
//  2. A mark that names another year end than the one the register stores
//     means nothing: the roll-over that made it did not commit (or a later
//     year end made its own). Nobody is told of it; it is removed when
//     nobody holds it.
//  3. The process that made the mark holds it (an open file description
//     lock, os_lock.h) until the recalculation it waits for has ended, or
//     the run lets it go, or the process dies: the lock goes with it. A held
//     mark is a recalculation under way at that station, never a crash, and
//     nobody else removes it as meaningless.
//  4. Its text is one line, "new year end <day number>", the day number of
//     the new year's year end in decimal.
#pragma once

#include "platform/values/dates.h"

#include <string>
#include <string_view>

namespace data {

inline constexpr std::string_view NewYearMarkName = ".tarvel.newyear";

// The directory of the open register (that of its Control file).
std::string openRegisterDirectory();

// Makes the mark of `directory` naming `newYearEnd` (replacing any), durably,
// held by this process from before it has its name. 0, or the errno of what
// failed (then no mark of this run is there).
int makeNewYearMark(const std::string& directory, platform::DayNumber newYearEnd);
// Lets this process's hold of the mark go and leaves the file: the next
// open decides what it means (guarantee 2).
void letGoOfNewYearMark(const std::string& directory);

// A recalculation of every active asset has ended whole, in the year ending
// on `yearEnd`: a mark naming that year goes, held or not, this process's
// hold first.
void newYearRecalculated(const std::string& directory, platform::DayNumber yearEnd);

// What the register's open finds for the year ending on `yearEnd` (the
// year end it stores).
enum class NewYearRecalculation {
    Done,       // no mark for this year (a meaningless one nobody holds is removed)
    UnderWay,   // the station whose year end made it is recalculating the new year
    Due,        // the new year's recalculation did not end: it is to be run
};
NewYearRecalculation newYearRecalculation(const std::string& directory, platform::DayNumber yearEnd);

}  // namespace data
