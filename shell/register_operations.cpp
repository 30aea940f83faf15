#include "shell/register_operations.h"

#include "model/globals.h"
#include "platform/system/paths.h"
#include "platform/windows/message_box.h"
#include "upgrade/upgrade.h"

namespace shell {

using namespace platform;

void CloseAssetRegister()
{
    if (model::GLO_RegisterOpen != "Y") {
        MESSAGE("There are no Open Asset Registers to Close", "Administrator", Icon::Exclamation, Button::OK);
        return;
    }
    model::GLO_RegisterOpen = "N";
    upgrade::ds_SetUPGPath("", true);
    model::GLO_RegisterPath = SHORTPATH(PATH());
}

}  // namespace shell
