// The cost-centre browse and its update form: the first windows built on
// the browse and form frames.
#pragma once

#include "ui/browse_frame.h"
#include "ui/form_frame.h"

namespace ui {

const BrowseDeclaration& costCentreBrowse();
const FormDeclaration& costCentreForm();

// "Browse Cost Centres": an MDI child on a thread of its own.
void BrowseCostCentres();
// The update form, on its caller's thread.
void UpdateCostCentre();

}  // namespace ui
