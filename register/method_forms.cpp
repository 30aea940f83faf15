#include "register/method_forms.h"

#include "model/globals.h"

namespace reg {

// Until the forms are in the program every one answers "cancelled".
namespace {
void notYetBuilt() { model::GLO_Response = 2; }
}  // namespace

void StrLineDep() { notYetBuilt(); }
void RedBalDep() { notYetBuilt(); }
void SumODDep() { notYetBuilt(); }
void ImmWODep() { notYetBuilt(); }
void VarWODep() { notYetBuilt(); }
void WObYrEndDep() { notYetBuilt(); }
void TaxStrLineDep() { notYetBuilt(); }
void TaxRedBalDep() { notYetBuilt(); }
void TaxVarWODep() { notYetBuilt(); }
void TaxImmWODep() { notYetBuilt(); }
void TaxWObYrEndDep() { notYetBuilt(); }

}  // namespace reg
