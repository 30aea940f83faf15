// Security sits below the windows frames: it never asks ui.
#include "ui/access.h"
