// Main started logged in, for tests and benchmarks whose subject is not the
// login: the login answers application 1, nobody is counted as a user.
#pragma once

#include "shell/main_frame.h"

#include <string>

namespace testsupport {

inline shell::MainSecurity loggedInMain()
{
    shell::MainSecurity loggedIn;
    loggedIn.login = [](const std::string&) { return 1L; };
    loggedIn.logout = [](long) {};
    loggedIn.userCount = [] { return 0; };
    return loggedIn;
}

}  // namespace testsupport
