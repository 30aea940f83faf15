// The program's session: the login that opens it and installs, for its
// security area, the check, the message and the access editor that every
// window asks through ui/access.h; the logout that takes them away again.
#pragma once

#include <string>

namespace ui {

// The options of the program's own login: case-insensitive passwords and
// at most three attempts.
inline constexpr long MainLoginOptions = 0x65;

// The area's application number when the login succeeded (the seams then
// answer for its session), else 0 with every procedure refused.
long loginMain(const std::string& area);
// Ends the area's session; the seams refuse everything until a new login.
void logoutMain(long application);
// The application number of the login in force (0: none).
long currentApplication();
// How many users and groups the security store holds.
int securityUserCount();

}  // namespace ui
