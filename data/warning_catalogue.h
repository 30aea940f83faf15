// The catalogue of the 38 numbered warnings about data files and record
// operations, and the building of one warning's message from its number,
// the caller's two texts and the error being reported.
//
// This file only builds messages; showing them, and ending the program after
// the fatal ones, is ShowWarning's job (warnings.h).
#pragma once

#include "platform/values/message_buttons.h"

#include <optional>
#include <string>

namespace data {

// The cause text that makes warning 15 say the record was removed by another
// station (a save found it deleted, or an asset marked deleted, since it
// was read), whatever error is reported.
inline constexpr const char* RemovedByAnotherStation = "Record Removed by Another Station";

// Buttons and answers are the message box's own values.
namespace Button = platform::Button;

enum class WarningIcon { Exclamation, Question };

// When a warning ends the program.
enum class WarningEnds { Never, Always, OnNo };

struct WarningMessage {
    int number = 0;
    std::string title;
    std::string text;
    WarningIcon icon = WarningIcon::Exclamation;
    int buttons = Button::OK;
    int defaultButton = Button::OK;
    WarningEnds ends = WarningEnds::Never;
    std::string haltText;   // shown in the "Halt" box when the warning ends the program
};

// The error a warning reports: the code it came from and its text part E,
// "text (code)" or, for a file-system error, "driver text (driver code)".
// givenUp: the failure was a wait for a backup's hold that its user gave up
// (errors.h: waitGivenUp()), not a file that failed.
struct ReportedError {
    int code = 0;
    std::string part;
    bool givenUp = false;
};

// How a warning that ends the program says so: the program's own sentence,
// or, where the end only ends a host's call (program_halt.h), one that says
// the request is given up.
enum class WarningEnding { Application, Request };

// Builds warning `number` (1 to 38) with texts t1 and t2 (trailing blanks are
// removed) and the reported error. Any other number gives nothing. A wait
// for a backup that its user gave up is said as such, never as a file's
// failure: a save or a removal says that a backup held the files, that it
// was not made, and that it may be made again; any other warning gives that
// as its error part.
std::optional<WarningMessage> buildWarning(int number, const std::string& t1, const std::string& t2,
                                           const ReportedError& error,
                                           WarningEnding ending = WarningEnding::Application);

}  // namespace data
