// The group-defaults wizard and the reset it starts.
//
// GroupDefaultsWizard leads the user to a group and its new values. It is
// secured ("Access" opens it, "Ok" enables Finish); Ctrl+F8 opens the
// access editor for these rights from any page, and they are asked again
// whenever the window gains the focus. Finish starts ResetGroupDefaults on a thread of its own with a copy of the group
// code and the values, and closes. The reset writes the group and all its
// records in one transaction with a progress window (Cancel leaves
// everything as it was), then recalculates the register; GLO:Response 1
// when it completed, else 2.
#pragma once

#include "engine/group_defaults.h"

namespace reg {

void GroupDefaultsWizard();
void SelectGroup();
void ResetGroupDefaults(int groupCode, engine::GroupDefaults values);

}  // namespace reg
