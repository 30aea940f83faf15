// The exported functions stand on the security room: the windows above it
// are out of their reach.
#include "ui/links.h"
