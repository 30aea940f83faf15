// Showing the numbered warnings of the catalogue (warning_catalogue.h).
//
// Guarantees:
//  1. A warning is one message box with the catalogue's title, text, icon,
//     buttons and default button; the error it reports is this logical
//     thread's saved error when there is one, else the current error, and
//     the saved error is cleared by every warning shown.
//  2. The result is the value of the button pressed (OK 1, Yes 2, No 4,
//     Retry 16, Cancel 64). A number outside 1 to 38 shows nothing and
//     returns 0.
//  3. Warnings 1, 3, 4, 5 and 22, and warning 2 answered No, end the program
//     through the "Halt" box with a failure status (program_halt.h); they
//     never return. Where the end only ends a host's call, their text says
//     the request is given up and the box after them is not titled "Halt".
#pragma once

#include <string>

namespace data {

int ShowWarning(int number, const std::string& t1, const std::string& t2);
int ShowWarningWithText(int number, const std::string& t1);
int ShowWarningNoText(int number);

}  // namespace data
