// The engine answers with statuses; its callers show the messages.
#include "platform/windows/message_box.h"
