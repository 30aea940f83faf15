// The control: a room finds the headers of the rooms it links.
#include "model/globals.h"
#include "platform/files/keyed_file.h"
#include "platform/values/decimal.h"
