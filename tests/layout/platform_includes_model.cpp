// The runtime knows nothing of the system built on it.
#include "model/globals.h"
