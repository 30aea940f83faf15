// The classification tables an asset refers to: cost centres, departments
// and groups, each a browse started from the Edit menu and an update form.
//
// Codes are numbered by the form and never shown; a new or changed
// description sets the table's re-sort flag (GLO:SortCc, GLO:SortDep,
// GLO:SortGrp and their [tarvel] entries in "Tarvel.ini") the moment OK is
// pressed, so the codes are re-numbered in description order later. A blank
// description is refused: such an entry would not be in the description
// key, so no browse could show or remove it.
#pragma once

#include "ui/browse_frame.h"
#include "ui/form_frame.h"

namespace reg {

const ui::BrowseDeclaration& costCentreBrowse();
const ui::FormDeclaration& costCentreForm();
const ui::BrowseDeclaration& departmentBrowse();
const ui::FormDeclaration& departmentForm();
const ui::BrowseDeclaration& groupBrowse();
const ui::FormDeclaration& groupForm();

void BrowseCostCentres();
void UpdateCostCentre();
void BrowseDepartments();
void UpdateDepartment();
void BrowseGroups();
void UpdateGroup();

// The text of the refusal of a blank description.
inline constexpr const char* DescriptionNeeded = "You must enter a description for this item";
// The group form's refusals of a method list left empty.
inline constexpr const char* BookMethodNeeded = "You must choose a Depreciation Type under Book Value Defaults";
inline constexpr const char* TaxMethodNeeded = "You must choose a Depreciation Type under Tax Value Defaults";

}  // namespace reg
