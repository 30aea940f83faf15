// The data-file open routine, step by step:
//
//   marker := disk name; OPEN shared
//   32 -> SEND "Recover=10"; OPEN again (once)
//    0, 52 -> clear marker, return
//    2     -> clear; upgrade; OPEN; ok -> clear, return
//             else CREATE (fails: warning 4), OPEN (fails: warning 5)
//    47    -> clear; upgrade; OPEN; ok -> clear, return; else warning 1
//
// A file that the owner password opens no page of never reaches the switch:
// its OPEN tells it and ends the program (owner_passwords_refused.h), so it
// is neither converted nor made again. One whose pages all fail while
// another file of the same owner password opens comes as 36, its error
// text naming both causes (damage, or other owner passwords). What is no
// regular file comes as 5, its text saying what it is, and is never opened.
// The warnings name the file as it lies on disk (KeyedFile::pathOnDisk);
// the crash marker keeps the program's name for it.
//    46    -> warning 2 (No ends); BUILD (fails: warning 3); OPEN; final test
//    other -> final test
//   final: 0 -> clear, return
//          36, 88, 90 -> clear; upgrade; OPEN; ok -> clear, return
//          what is left -> warning 30, then the "Disk Error" halt
#include "data/data_file_open.h"

#include "data/crash_marker.h"
#include "data/program_halt.h"
#include "data/warnings.h"

#include "upgrade/upgrade.h"

#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"

namespace data {

namespace {

using namespace platform;

UpgradeFileFunction& upgradeFunction()
{
    static UpgradeFileFunction fn;
    return fn;
}

std::function<void(KeyedFile&)>& lockRecovery()
{
    static std::function<void(KeyedFile&)> fn;
    return fn;
}

void upgrade(KeyedFile& file)
{
    clearCrashMarker();
    if (upgradeFunction()) upgradeFunction()(file);
    else upgrade::ds_UpgradeFile(file);
}

void openShared(KeyedFile& file) { file.OPEN(AccessMode::Shared); }

bool isOpenNow() { return ERRORCODE() == err::NoError || ERRORCODE() == err::FileAlreadyOpen; }

// Opens the file once more; true (marker cleared) when it is open.
bool reopened(KeyedFile& file)
{
    openShared(file);
    if (!isOpenNow()) return false;
    clearCrashMarker();
    return true;
}

void createMissing(KeyedFile& file)
{
    file.CREATE();
    if (ERRORCODE() != err::NoError) ShowWarningWithText(4, file.pathOnDisk());
    openShared(file);
    if (ERRORCODE() != err::NoError) ShowWarningWithText(5, file.pathOnDisk());
    clearCrashMarker();
}

void finalTest(KeyedFile& file)
{
    const int code = ERRORCODE();
    if (code == err::NoError) {
        clearCrashMarker();
        return;
    }
    if (code == err::InvalidDataFile || code == err::FileSystemError || code == err::InvalidKeyLength) {
        upgrade(file);
        if (reopened(file)) return;
    }
    ShowWarningWithText(30, file.pathOnDisk());
    HaltProgram("Disk Error");
}

}  // namespace

void setUpgradeFileFunction(UpgradeFileFunction fn) { upgradeFunction() = std::move(fn); }

void setLockRecovery(std::function<void(KeyedFile&)> recover) { lockRecovery() = std::move(recover); }

void OpenDataFile(KeyedFile& file)
{
    writeCrashMarker(file.NAME());
    openShared(file);
    if (ERRORCODE() == err::FileLocked) {
        if (lockRecovery()) lockRecovery()(file);
        else file.SEND("Recover=10");
        openShared(file);
    }
    switch (ERRORCODE()) {
    case err::NoError:
    case err::FileAlreadyOpen:
        clearCrashMarker();
        return;
    case err::FileNotFound:
        upgrade(file);
        if (reopened(file)) return;
        createMissing(file);
        return;
    case err::InvalidRecordDeclaration:
        upgrade(file);
        if (reopened(file)) return;
        ShowWarningWithText(1, file.pathOnDisk());
        return;   // not reached: warning 1 ends the program
    case err::KeyFileRebuild:
        ShowWarningWithText(2, file.pathOnDisk());   // No ends the program
        file.BUILD();
        if (ERRORCODE() != err::NoError) ShowWarningWithText(3, file.pathOnDisk());
        openShared(file);
        finalTest(file);
        return;
    default:
        finalTest(file);
        return;
    }
}

}  // namespace data
