// Main: the application frame, from whose menu and toolbar every other
// window of the program starts.
//
//   login --refused--> close step, GLO:Response 2, return (program ends)
//     |                  after three failed attempts: says so first;
//     |                  refused by the security store: ends with status 1
//     | accepted: application number kept
//   backup date, key rebuild when asked for (the rebuild ends the program)
//   window open: title, register file names, lookup files seeded, RUDIZE
//   events until the frame closes --> close step, return
//
// The menu and the toolbar are one table of actions (main_menu.h): each
// item either starts its procedure on a new logical thread or calls it on
// Main's own, some after asking every other thread to close: those only
// when no window holds work (a typed change, a print going out:
// ui/unsaved_changes.h), else they name it, close nothing and do not start.
// An action that changes the register as it runs (main_menu.h: RegisterUse)
// is refused likewise while a run holds the register (a year end, a
// group-defaults reset), naming the run, before anything starts.
// The program's end likewise names a print going out and stays open; a
// typed change there is asked for by its form. The desktop session's end
// is the program's end; asked before it, Main refuses it while any work is
// held, and names that work where the session lets it, at once, whatever
// its own thread is running. After every
// event the register menus (Edit, Reports, Setup, Tools and their toolbar
// buttons) are enabled exactly while a register is open; File, Security and
// Help and the Open button always are. The title is "TARVEL - " and the
// open register's code, or "TARVEL".
#pragma once

#include "security/login_windows.h"
#include "ui/security_session.h"

#include <functional>
#include <string>

namespace shell {

void Main();

// The security services Main calls: by default the program's login, which
// installs the access checks of its area, and its logout.
struct MainSecurity {
    // The application number of the security area (0: refused or cancelled).
    std::function<long(const std::string& area)> login = ui::loginMain;
    std::function<void(long application)> logout = ui::logoutMain;
    // How many users and groups the security store holds.
    std::function<int()> userCount = ui::securityUserCount;
    // Why the last login ended (read after a refused one).
    std::function<security::LoginEnd()> loginEnd = security::lastLoginEnd;
};
void setMainSecurity(MainSecurity security);

// "TARVEL - CODE" or "TARVEL".
std::string mainTitle();

}  // namespace shell
