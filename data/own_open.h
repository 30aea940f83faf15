// A use of a data file that its user opens itself, in a mode of its own
// (a pack's or a key build's exclusive open, a look at a file's count),
// rather than through the open routine: no crash marker, no conversion,
// no file made.
//
// While the use lasts, other logical threads run whenever it waits (a lock
// wait, a long statement, its progress window's events), and a window
// opened meanwhile counts the same file (file_use.h): the open routine
// finds it open and shares it. So the use counts itself as one more user,
// and its end is an uncount like any other: the file closes with its last
// user, never under a window that joined it. A window left with the file
// gets it as a shared open (KeyedFile::shareOpen), so that this program
// keeps no other station out once the use that needed the file to itself
// has ended.
//
//   nothing --open(), open here and Refuse--> refused (52, nothing held)
//      |-----open(), open here and Share---> counted beside the others
//      |-----open(), nobody here: OPEN-----> opened and counted --fails--> refused
//      v                                          |
//   release(), or the guard's end: uncounted; the last user closes the file,
//   or the others keep it, shared
//
// Guarantees:
//  1. A file that this program has open (counted, or open without a count)
//     is never opened again or closed by this use; one open without a count
//     is used as it is and not counted (its opener closes it).
//  2. A use counts at most once and uncounts exactly once.
#pragma once

namespace platform {
class KeyedFile;
}

namespace data {

class OwnOpen {
public:
    // What a use does with a file that this program already has open.
    enum class OpenHere { Refuse, Share };

    OwnOpen() = default;
    ~OwnOpen() { release(); }
    OwnOpen(const OwnOpen&) = delete;
    OwnOpen& operator=(const OwnOpen&) = delete;

    // Opens `file` in `mode` when this program has it open nowhere, and
    // counts the use; with Share, a file open here is used as it is open.
    // False when the file is not open for this use: the error state holds
    // the open's own error, or 52 (already open) for a file open here that
    // is refused.
    bool open(platform::KeyedFile& file, int mode, OpenHere openHere);
    // Ends the use (nothing when it holds nothing).
    void release();
    // Whether the file was open here when the use began (shared or refused).
    bool foundOpenHere() const { return foundOpenHere_; }

private:
    platform::KeyedFile* counted_ = nullptr;
    bool opened_ = false;   // this use opened the file
    bool foundOpenHere_ = false;
};

}  // namespace data
