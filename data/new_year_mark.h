// The mark of a new year whose recalculation is due: a small file in the
// register's directory, ".tarvel.newyear", naming the year end of the new
// year and the station recalculating it.
//
// A year end commits its roll-over and then recalculates the new year
// outside its transaction (the pack comes between). A crash or a power cut
// in between leaves the new year's period figures zero or half done, and
// nothing in the data files says so: the files keep their formats. So the
// year end makes this mark before its commit, and a whole recalculation of
// every asset in that year removes it, at whichever station it ends: the
// year end's own, or Tools > Recalculate Depreciation anywhere, which holds
// a mark that is due while it runs. The register's next open finds a mark
// that names the year end the register stores: held, the station holding
// it is still recalculating (named); held by nobody, the recalculation did
// not end, and the open tells the user what to run.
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
//     nobody else removes it as meaningless. A mark is made only held, and
//     its holder takes it out of its place before it lets go (renamed to a
//     temporary's name, then removed): nobody sees a mark whose holder
//     still lives as unheld.
//  4. Its text is one line, "new year end <day number>" (the day number of
//     the new year's year end in decimal), then, on a second line, its
//     holder as it names itself ("<user> at station <station>"), and on a
//     third, when its holder's recalculation was cut short while the
//     holder lived, how: "cancelled" (by its user) or "failed" (stopped by
//     an error). Readers of one line read the same year end, readers of
//     two the same holder.
//  5. A recalculation that takes over a mark nobody holds makes it again,
//     held and naming itself, in one rename: an open sees the old mark (due)
//     or the new one (under way, naming the new holder), never a mix.
//  6. A mark made again by its holder (to say that its recalculation was
//     cut short) stays held throughout: the new one is held before its
//     rename over the old, whose hold goes after. So a mark that is due
//     and says nothing of how its last recalculation ended is one whose
//     holder stopped (the program or the machine) before it let go: only
//     then is the open told that the program stopped during it.
#pragma once

#include "platform/values/dates.h"

#include <string>
#include <string_view>

namespace data {

inline constexpr std::string_view NewYearMarkName = ".tarvel.newyear";

// The directory of the open register (that of its Control file).
std::string openRegisterDirectory();

// Who this process is, as a mark it holds names it ("<user> at station
// <station>"; "" names nobody). The security layer installs it, as it
// names running copies; without one the mark names nobody.
using MarkHolderHook = std::string (*)();
void setNewYearMarkHolderHook(MarkHolderHook hook);

// Makes the mark of `directory` naming `newYearEnd` (replacing any), durably,
// held by this process from before it has its name. 0, or the errno of what
// failed (then no mark of this run is there).
int makeNewYearMark(const std::string& directory, platform::DayNumber newYearEnd);
// A whole recalculation of the year ending on `yearEnd` is starting: a mark
// of that year that nobody holds (due) is made again, held by this process
// and naming it (5). True when this call took it; the caller then lets it
// go or has it removed.
bool holdDueNewYearMark(const std::string& directory, platform::DayNumber yearEnd);
// Lets this process's hold of the mark go and leaves the file: the next
// open decides what it means (guarantee 2).
void letGoOfNewYearMark(const std::string& directory);

// How the last recalculation of a mark's year ended short.
enum class NewYearCutShort {
    Stopped,     // the mark says nothing: its holder stopped before it let go
    Cancelled,   // its user cancelled it
    Failed,      // an error stopped it
};
// The recalculation of the year ending on `yearEnd` that this process
// holds the mark for (its own year end's, or one it took over) was cut
// short (`how`: Cancelled or Failed): the mark is made again saying so,
// still held (6), for the opens after the hold is let go. A mark this
// process does not hold, or of another year, is left as it is.
void newYearRecalculationCutShort(const std::string& directory, platform::DayNumber yearEnd, NewYearCutShort how);

// A recalculation of every active asset has ended whole, in the year ending
// on `yearEnd`: a mark naming that year goes, held or not, out of its place
// before this process's hold is let go (3).
void newYearRecalculated(const std::string& directory, platform::DayNumber yearEnd);

// What the register's open finds for the year ending on `yearEnd` (the
// year end it stores).
enum class NewYearRecalculation {
    Done,       // no mark for this year (a meaningless one nobody holds is removed)
    UnderWay,   // a station holds it: it is recalculating the new year
    Due,        // the new year's recalculation did not end: it is to be run
};
// `holder`, when given, gets the holder a mark under way names ("" when
// it names none). `cutShort`, when given, gets how the last recalculation
// of a mark that is due ended. A year end of 0 (the register's unknown)
// finds nothing and removes nothing.
NewYearRecalculation newYearRecalculation(const std::string& directory, platform::DayNumber yearEnd,
                                          std::string* holder = nullptr, NewYearCutShort* cutShort = nullptr);

}  // namespace data
