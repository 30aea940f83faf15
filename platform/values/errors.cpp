// The per-thread error state and the standard texts of the runtime's codes.
#include "platform/values/errors.h"

#include <array>
#include <utility>

namespace platform {

namespace {

// The process's own state, which current points to until the thread layer installs another;
// setCurrentErrorState(nullptr) points it back here.
ErrorState processState;
ErrorState* current = &processState;

struct CodeText {
    int code;
    const char* text;
};

// Searched linearly by errorText; code 0 maps to an empty text.
constexpr std::array codeTexts{
    CodeText{0, ""},
    CodeText{2, "File Not Found"},
    CodeText{3, "Path Not Found"},
    CodeText{4, "Too Many Open Files"},
    CodeText{5, "Access Denied"},
    CodeText{8, "Insufficient Memory"},
    CodeText{30, "Entry Not Found"},
    CodeText{32, "File Is Already Locked"},
    CodeText{33, "Record Not Available"},
    CodeText{35, "Record Not Found"},
    CodeText{36, "Invalid Data File"},
    CodeText{37, "File Not Open"},
    CodeText{40, "Creates Duplicate Key"},
    CodeText{43, "Record Is Already Held"},
    CodeText{46, "Key File Must Be Rebuilt"},
    CodeText{47, "Invalid Record Declaration"},
    CodeText{52, "File Already Open"},
    CodeText{73, "Memo File is Missing"},
    CodeText{75, "Invalid Field Type Descriptor"},
    CodeText{76, "Invalid Index String"},
    CodeText{88, "Invalid Key Length"},
    CodeText{89, "Record Changed By Another Station"},
    CodeText{90, "File System Error"},
    CodeText{800, "Bad Expression"},
    CodeText{801, "Bad Picture"},
};

}  // namespace

std::string errorText(int code)
{
    for (const auto& ct : codeTexts)
        if (ct.code == code) return ct.text;
    // A code missing from the table gets a made-up text, e.g. 999 gives "Error 999".
    return "Error " + std::to_string(code);
}

void setError(int code, std::string text)
{
    ErrorState& s = *current;
    s.code = code;
    // With no text given, setError(35) stores "Record Not Found".
    s.text = text.empty() ? errorText(code) : std::move(text);
    s.fileCode = 0;
    s.fileText.clear();
    // The mark is set only when a pending note meets a 32 or 43, so noteWaitGivenUp() then
    // setError(35) leaves it false; either way the note is used up here.
    s.waitGivenUp = s.giveUpPending && (code == err::FileLocked || code == err::RecordHeld);
    s.giveUpPending = false;
}

void setFileError(int driverCode, std::string driverText)
{
    ErrorState& s = *current;
    s.code = err::FileSystemError;
    s.text = errorText(err::FileSystemError);
    s.fileCode = driverCode;
    s.fileText = std::move(driverText);
    // A driver failure is never a given-up wait, so both the mark and any pending note are
    // dropped.
    s.waitGivenUp = s.giveUpPending = false;
}

// Resets every field, the pending give-up note included.
void clearError() { *current = ErrorState{}; }

void noteWaitGivenUp() { current->giveUpPending = true; }
bool waitGivenUp() { return current->waitGivenUp; }

int ERRORCODE() { return current->code; }
std::string ERROR() { return current->text; }
int FILEERRORCODE() { return current->fileCode; }
std::string FILEERROR() { return current->fileText; }

ErrorState& currentErrorState() { return *current; }
void setCurrentErrorState(ErrorState* state) { current = state ? state : &processState; }

}  // namespace platform
