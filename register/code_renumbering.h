// Re-numbering the codes of a classification table in description order,
// carrying every change into the assets, the transfers and the report
// defaults.
//
// A run is one transaction over the table, AssetMaster, Transfer and
// Defaults, the table read inside it: it is committed whole or not at all.
// A failure rolls the run back, is shown (after the rollback, never while
// the transaction is open) naming the entry it failed on, and leaves the
// table's re-sort flag set; a finished run, also over an empty table,
// clears it. Only one run goes at a time in the program.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace reg {

enum class CodeTable { CostCentres = 1, Departments = 2, Groups = 3 };

// The new codes of the entries listed in description order: from the
// highest code held + 5 upwards, restarting at 1 above 30000 or past the
// largest 16-bit code, and skipping a code still held by an entry that has
// not yet given it up. Answers old code -> new code.
std::map<int, int> newCodes(const std::vector<int>& inDescriptionOrder, const std::vector<int>& allCodes);

// Re-numbers one table; false when it failed (nothing changed).
bool ResortCodes(CodeTable table);

// The Tools menu's procedures: the run, then a word that it is done.
void ResortCostCentres();
void ResortDepartments();
void ResortGroups();

}  // namespace reg
