// The update version built into this program (see update_signature.h); the
// build sets it for this file alone, so a new version recompiles nothing else.
#include "upgrade/update_signature.h"

namespace upgrade {

long long programUpdateVersion() { return TARVEL_UPDATE_VERSION; }

}  // namespace upgrade
