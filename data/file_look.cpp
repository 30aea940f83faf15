// A read-only look at a data file.
#include "data/file_look.h"

#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"

namespace data {

using namespace platform;

FileLook::FileLook(KeyedFile& file) : file_(file)
{
    if (file.isOpen()) {
        readable_ = true;
        return;
    }
    const ErrorState before = currentErrorState();
    file.OPEN(AccessMode::ReadOnly | AccessMode::DenyNone);
    opened_ = readable_ = ERRORCODE() == 0;
    // Whatever kept the file from opening is no error of the caller's.
    currentErrorState() = before;
}

FileLook::~FileLook()
{
    if (opened_) file_.CLOSE();
}

}  // namespace data
