// The error state of a logical thread: every runtime operation sets it, and
// the caller tests ERRORCODE() afterwards, as the stored programs do.
//
// The state is kept per logical thread (see threads.h): a thread switch swaps
// it, so one thread's failure is never read by another. Until logical threads
// exist the process has one state.
//
// Codes used by the system (runtime meanings):
//   0 no error            2 file not found        3 path not found
//   5 access denied       30 entry not found      32 file already locked
//   33 record not available (end of a sequential read)
//   35 record not found   36 invalid data file    40 creates duplicate key
//   43 record is already held
//   46 key file must be rebuilt                   47 invalid record declaration
//   52 file already open  73 memo file missing    75 invalid field type descriptor
//   76 invalid index string                       88 invalid key length
//   89 record changed by another station          90 file system error
//  800 bad expression (EVALUATE)                  801 bad picture
#pragma once

#include <string>

namespace platform {

namespace err {
inline constexpr int NoError = 0;
inline constexpr int FileNotFound = 2;
inline constexpr int PathNotFound = 3;
inline constexpr int AccessDenied = 5;
inline constexpr int EntryNotFound = 30;
inline constexpr int FileLocked = 32;
inline constexpr int RecordNotAvailable = 33;
inline constexpr int RecordNotFound = 35;
inline constexpr int InvalidDataFile = 36;
inline constexpr int DuplicateKey = 40;
inline constexpr int RecordHeld = 43;
inline constexpr int KeyFileRebuild = 46;
inline constexpr int InvalidRecordDeclaration = 47;
inline constexpr int FileAlreadyOpen = 52;
inline constexpr int MemoFileMissing = 73;
inline constexpr int InvalidFieldType = 75;
inline constexpr int InvalidIndexString = 76;
inline constexpr int InvalidKeyLength = 88;
inline constexpr int RecordChanged = 89;
inline constexpr int FileSystemError = 90;
inline constexpr int BadExpression = 800;
inline constexpr int BadPicture = 801;
}  // namespace err

struct ErrorState {
    int code = 0;
    std::string text;          // empty: the standard text of the code
    int fileCode = 0;          // the driver's own code, with 90
    std::string fileText;      // the driver's own text, with 90
    // With 32 or 43: the wait that failed was given up by its user (a
    // backup's notice, backup_wait.h), not a file that failed or a wait
    // that ran out.
    bool waitGivenUp = false;
    // A wait was given up: the next error set is the failure it causes.
    bool giveUpPending = false;
};

// The standard text of a code ("File Not Found", ...).
std::string errorText(int code);

// Sets the current logical thread's state. text empty: the standard text.
// A wait given up just before (noteWaitGivenUp) marks a 32 or 43 as given up.
void setError(int code, std::string text = {});
// Sets 90 with the driver's own code and text.
void setFileError(int driverCode, std::string driverText);
void clearError();

// The running operation's wait was given up by its user: the failure it
// now sets (32, or 43 for a record) is marked so (waitGivenUp()). Any other
// error, or a clear, drops the note.
void noteWaitGivenUp();
// The current error is a wait its user gave up, not a failure of the file.
bool waitGivenUp();

int ERRORCODE();
std::string ERROR();
int FILEERRORCODE();
std::string FILEERROR();

// The state object of the current logical thread; the thread layer swaps it.
ErrorState& currentErrorState();
// Installs the state that currentErrorState() returns (nullptr: the process's
// own). Called by the logical-thread scheduler on every switch.
void setCurrentErrorState(ErrorState* state);

}  // namespace platform
