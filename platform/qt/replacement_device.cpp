// A device writing a whole-file replacement (see replacement_device.h).
#include "platform/qt/replacement_device.h"

#include <cstring>

namespace platform::qt {

namespace {
// Writes gather here until they reach 64 KiB (1 << 16); then writeData hands the block to the file
// in one write.
constexpr std::size_t BlockBytes = 1 << 16;
}

ReplacementDevice::ReplacementDevice(const std::string& target, ReplacementFile::Kind kind) : file_(target, kind) {}

ReplacementDevice::~ReplacementDevice() { file_.abandon(); }

bool ReplacementDevice::begin()
{
    // Clears any failure left from an earlier attempt.
    failed_ = !file_.begin();
    if (failed_) return false;
    block_.clear();
    return open(QIODevice::WriteOnly);
}

qint64 ReplacementDevice::writeData(const char* data, qint64 size)
{
    if (failed_) return -1;
    block_.append(data, std::size_t(size));
    // Once a block fails, failed_ stays set, so this and every later write returns -1.
    if (block_.size() >= BlockBytes && !flushBlock()) return -1;
    return size;
}

bool ReplacementDevice::flushBlock()
{
    // The block is dropped even when its write fails, so it is never retried.
    if (!failed_ && !block_.empty()) failed_ = !file_.write(block_);
    block_.clear();
    return !failed_;
}

bool ReplacementDevice::commit()
{
    // The short-circuit skips the file's commit when the last block could not be written.
    const bool ok = flushBlock() && file_.commit();
    failed_ = !ok;
    close();
    return ok;
}

std::string ReplacementDevice::problem() const
{
    if (!file_.notAFile().empty()) return file_.notAFile();
    const int e = file_.error();
    // With no error number recorded, EIO gives the message its reason.
    return file_.target().string() + " could not be written: " + std::strerror(e ? e : EIO);
}

}  // namespace platform::qt
