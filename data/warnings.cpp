// ShowWarning: build the message, show it, end the program when it is fatal.
#include "data/warnings.h"

#include "data/program_halt.h"
#include "data/saved_file_error.h"
#include "data/warning_catalogue.h"

#include "platform/windows/message_box.h"

namespace data {

namespace {
platform::Icon boxIcon(WarningIcon icon)
{
    return icon == WarningIcon::Question ? platform::Icon::Question : platform::Icon::Exclamation;
}
}  // namespace

int ShowWarning(int number, const std::string& t1, const std::string& t2)
{
    if (number < 1 || number > 38) return 0;
    // The error is taken (and the saved one cleared) before the box: while
    // the box waits, other threads run and must not see this thread's
    // saved error as still pending.
    const auto message = buildWarning(number, t1, t2, takeReportedError(),
                                      programEnd() == ProgramEnd::EndsTheCall ? WarningEnding::Request
                                                                              : WarningEnding::Application);
    if (!message) return 0;
    const int answer = platform::MESSAGE(message->text, message->title, boxIcon(message->icon), message->buttons,
                                         message->defaultButton);
    const bool ends = message->ends == WarningEnds::Always ||
                      (message->ends == WarningEnds::OnNo && answer == Button::No);
    if (ends) HaltProgram(message->haltText);
    return answer;
}

int ShowWarningWithText(int number, const std::string& t1) { return ShowWarning(number, t1, {}); }

int ShowWarningNoText(int number) { return ShowWarning(number, {}, {}); }

}  // namespace data
