// The depreciation-method forms the asset form opens for the method chosen
// for the book or the tax value. Each runs on its caller's thread, edits the
// AssetMaster record buffer in place, writes no record and answers in
// GLO_Response: 1 completed, 2 cancelled.
#pragma once

namespace reg {

// Book value.
void StrLineDep();
void RedBalDep();
void SumODDep();
void ImmWODep();
void VarWODep();     // GLO_Request 2 when the asset has a schedule, else 1
void WObYrEndDep();

// Tax value.
void TaxStrLineDep();
void TaxRedBalDep();
void TaxVarWODep();  // GLO_Request 2 when the asset has a schedule, else 1
void TaxImmWODep();
void TaxWObYrEndDep();

}  // namespace reg
