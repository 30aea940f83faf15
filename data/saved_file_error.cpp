// Per-thread saved file errors and the error part of a warning.
#include "data/saved_file_error.h"

#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/values/text.h"
#include "platform/files/transaction.h"

#include <array>

namespace data {

namespace {

using namespace platform;

struct SavedError {
    int code = 0;
    std::string text;
    long long driverCode = 0;
    std::string driverText;
    bool givenUp = false;   // a wait for a backup given up by its user
};

std::array<SavedError, MaxLogicalThreads + 1> saved;
std::function<void()>& rollbackHook()
{
    static std::function<void()> hook;
    return hook;
}

SavedError& mine() { return saved[static_cast<std::size_t>(THREAD())]; }

std::string part(const std::string& text, long long code)
{
    return CLIP(text) + " (" + std::to_string(code) + ")";
}

}  // namespace

void setSaveFileErrorRollback(std::function<void()> rollback) { rollbackHook() = std::move(rollback); }

void SaveFileError()
{
    SavedError& s = mine();
    s.code = ERRORCODE();
    s.text = ERROR();
    s.driverCode = textToNumber(std::to_string(FILEERRORCODE())).toInteger();
    s.driverText = FILEERROR();
    s.givenUp = waitGivenUp();
    // Without a transaction on this thread the rollback does nothing.
    if (rollbackHook()) rollbackHook()();
    else platform::ROLLBACK();
}

ReportedError takeReportedError()
{
    SavedError& s = mine();
    ReportedError r;
    if (s.code != 0) {
        r.code = s.code;
        r.part = s.code == err::FileSystemError ? part(s.driverText, s.driverCode) : part(s.text, s.code);
        r.givenUp = s.givenUp;
    } else {
        r.code = ERRORCODE();
        r.part = r.code == err::FileSystemError ? part(FILEERROR(), FILEERRORCODE()) : part(ERROR(), r.code);
        r.givenUp = waitGivenUp();
    }
    s = SavedError{};
    return r;
}

}  // namespace data
