// The sell/scrap wizard: the disposal of an asset, whole or in part.
//
// Called with GLO:Request 1 (2 and 3 are refused with their warnings);
// answers GLO:Response 1 when a disposal was posted, else 2. Nothing is
// written before Finish; the posting is one transaction (engine/sale.h) and
// every message comes after it has ended.
#pragma once

namespace reg {

void SalesWizard();

}  // namespace reg
