// Keyed files never open a window.
#include "platform/windows/window.h"
