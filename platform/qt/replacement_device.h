// A QIODevice that writes a ReplacementFile (platform/files/replacement_file.h),
// so what Qt writes through a device (a PDF) reaches its file whole or not
// at all.
//
// Qt's writers do not all pass on a failed write; the device remembers the
// first one, refuses every write after it, and commit() fails then: the
// target keeps what it held. Writes are gathered into blocks, so a writer
// that puts out a few bytes at a time costs few system calls.
#pragma once

#include "platform/files/replacement_file.h"

#include <QIODevice>

#include <string>

namespace platform::qt {

class ReplacementDevice final : public QIODevice {
public:
    explicit ReplacementDevice(const std::string& target,
                               ReplacementFile::Kind kind = ReplacementFile::Kind::ProgramFile);
    ~ReplacementDevice() override;   // abandons what was not committed

    // Makes the new file (opening the device for writing); false with the
    // reason in problem().
    bool begin();
    // Everything written, synced and put in place of the target; false with
    // the reason in problem(), the target untouched.
    bool commit();
    // Why begin() or commit() failed, naming the target.
    std::string problem() const;

    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override;

private:
    bool flushBlock();

    ReplacementFile file_;
    std::string block_;
    bool failed_ = false;
};

}  // namespace platform::qt
