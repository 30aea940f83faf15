// AccessControl: the window in which the user of an open register replaces
// its password after proving the old one ("Security - Change Password").
//
// The old password is compared without regard to case or trailing blanks;
// the new one is stored only as a hash (data/register_password.h). A write
// that fails is reported and the window stays, the old password still in
// force. GLO:Response is 2 on return.
#pragma once

namespace ui {

void AccessControl();

}  // namespace ui
