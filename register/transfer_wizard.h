// TransferWizard: collects what a transfer needs (from and to department and
// cost centre, one asset or a range of ticked ones, the quantity, the period
// and a new location), checks it and posts the transfer. Rights key
// "UpdateSales" (shared with the sale windows): bit 0 opens the wizard,
// bit 1 enables Finish. Answers GLO_Response 2 in every case.
#pragma once

namespace reg {

void TransferWizard();

}  // namespace reg
