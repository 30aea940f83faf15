// The data layer sits below the engine.
#include "engine/calc_dep.h"
