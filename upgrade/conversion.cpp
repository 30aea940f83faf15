// The conversion step of the file upgrade (see conversion.h): until the
// search and the record copy exist, nothing is converted.
#include "upgrade/conversion.h"

namespace upgrade {

UpgradeOutcome convertFile(ConversionRequest&) { return UpgradeOutcome::NothingFound; }

}  // namespace upgrade
