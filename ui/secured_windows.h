// Every secured window of the program, in one table: the procedure that
// opens it, the procedure key its rights are asked under and the names of
// its rights, which the access editor shows when a Supervisor presses
// Ctrl+F8 in it.
//
// Guarantees:
//  1. A secured window takes its access from here (securedAs), so the
//     table is the one list of them; a procedure it does not name is a
//     programming error (std::invalid_argument).
//  2. The rights check asks only keys the table names (ui/access.h): a
//     window that asks its rights under a key of its own fails at once.
//  3. Several windows may share one key (the sale form and the sale and
//     transfer wizards; both year-end wizards; both file managers): each
//     has its own row, and a shared key has the same rights in each.
//
// The tests walk the table, open every window and press Ctrl+F8 in it.
#pragma once

#include "ui/access.h"

#include <span>
#include <string>
#include <string_view>

namespace ui {

struct SecuredWindow {
    const char* procedure;      // "YearEWizard"
    const char* procedureKey;   // "YearEWizard"
    const char* rights;         // its right names, "Access|Ok"; padded to 32 for the editor
    int rightCount;             // how many names `rights` holds
};

std::span<const SecuredWindow> securedWindows();

// The access of a listed procedure: its key and its rights string padded
// to 32 names.
Secured securedAs(std::string_view procedure);

// True when some secured window asks its rights under `procedureKey`.
bool isSecuredKey(std::string_view procedureKey);

}  // namespace ui
