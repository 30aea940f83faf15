// The company-information report: the open register's settings, its
// groups with their default methods, allowances and indices, its cost
// centres and its departments, printed into pages, shown in the preview
// and printed when the user chooses Print there. GLO:Response 1 after a
// completed report, else 2.
#pragma once

#include <string>

namespace shell {

void CompanyInfoRep();

// A group's method text, for every method a group can carry: the texts of
// the asset listing ("STR.L 20%", "SUM DIG 5YR", "IMM W/O", "VAR W/O 5YR",
// "W/O BY Y.END", ...), without its justification. Book methods use 6 for
// variable write-off, tax methods 3.
std::string groupMethodText(int method, const std::string& rate, int years, bool tax);

}  // namespace shell
