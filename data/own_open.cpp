// A use that opens its file itself (see own_open.h).
#include "data/own_open.h"

#include "data/file_use.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

namespace data {

using namespace platform;

bool OwnOpen::open(KeyedFile& file, int mode, OpenHere openHere)
{
    release();
    const bool counted = FileOpenCount(file) > 0;
    foundOpenHere_ = counted || file.isOpen();
    if (foundOpenHere_) {
        if (openHere == OpenHere::Refuse) {
            setError(err::FileAlreadyOpen);
            return false;
        }
        clearError();
        if (counted) {
            ++FileOpenCount(file);
            counted_ = &file;
        }
        return true;
    }
    file.OPEN(mode);
    if (!file.isOpen()) return false;
    // Counted before anything can let another thread run.
    ++FileOpenCount(file);
    counted_ = &file;
    opened_ = true;
    return true;
}

void OwnOpen::release()
{
    if (!counted_) return;
    KeyedFile& file = *counted_;
    const bool opened = opened_;
    counted_ = nullptr;
    opened_ = false;
    const ErrorState kept = currentErrorState();
    // Windows that joined this use keep the file, as the open routine
    // would have opened it for them.
    if (opened && FileOpenCount(file) > 1) file.shareOpen();
    uncountFileUse(file);
    currentErrorState() = kept;
}

}  // namespace data
