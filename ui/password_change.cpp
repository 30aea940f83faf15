// The register password change (see password_change.h).
#include "ui/password_change.h"

#include "data/file_use.h"
#include "data/register_password.h"
#include "data/warnings.h"
#include "model/bind_fields.h"
#include "model/globals.h"
#include "model/register_settings.h"
#include "platform/values/errors.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/frame_events.h"

namespace ui {

using namespace platform;

void AccessControl()
{
    KeyedFile& file = model::Password();
    data::FileUse use(file);
    model::bindFileFields(file);

    std::string oldPassword, newPassword;
    Window w(WINDOW("Security - Change Password").at(0, 0, 150, 70).center().controls({
        PROMPT("Old Password :").at(8, 10, 56, 10),
        ENTRY("@s8").at(68, 9, 60, 12).name("?OldPassword").password().use(USE(oldPassword)),
        PROMPT("New Password :").at(8, 28, 56, 10),
        ENTRY("@s8").at(68, 27, 60, 12).name("?NewPassword").password().use(USE(newPassword)),
        BUTTON("&Ok").at(30, 50, 44, 14).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(80, 50, 44, 14).name("?CancelButton").isCancel(),
    }));
    const Dressing dressing{"AccessControl", WindowType::Other, {}};
    w.OPEN();
    const int oldEntry = w.FEQ("?OldPassword"), ok = w.FEQ("?OkButton"), cancel = w.FEQ("?CancelButton");
    // When the stored register password cannot be read, warning 35 names the Password file's label
    // and a close is posted, so the accept loop ends at its first event. The window is still
    // dressed and focused first, so that undressWindow at the end has a matching dress.
    if (!data::ReadRegisterPassword()) {
        data::ShowWarningWithText(35, file.declaration().label());
        w.POST(Event::CloseWindow);
    }
    dressWindow(w, dressing);
    w.SELECT(oldEntry);

    while (w.ACCEPT()) {
        // Frame events and rejected redisplays are used up here. Only Accepted events of the OK
        // and Cancel buttons reach the checks below.
        if (frameEvent(w, dressing) || redisplayRejected(w)) continue;
        if (w.EVENT() != Event::Accepted) continue;
        if (w.FIELD() == ok) {
            // The new password is stored only after the old one matches. A nonzero result from
            // StoreRegisterPassword leaves the window open and puts the focus back on the old
            // password, so the user can try again.
            if (data::registerPasswordMatches(oldPassword)) {
                const int error = data::StoreRegisterPassword(newPassword);
                if (error == 0) {
                    w.POST(Event::CloseWindow);
                } else {
                    MESSAGE("The password could not be changed.  Error: " + ERROR() + ".|The old password stays in force.",
                            "SECURITY", Icon::Hand, Button::OK);
                    w.SELECT(oldEntry);
                }
                // This skips the wrong-password box below once the old password has matched,
                // whether or not the store succeeded.
                continue;
            }
            BEEP();
            // A wrong old password beeps and asks. OK returns to the old password entry. Any other
            // answer, Cancel included, closes the window.
            const int answer = MESSAGE("Incorrect password entered!|Press Cancel to return to the main menu|or Ok to "
                                       "re-enter the password.",
                                       "SECURITY", Icon::Hand, Button::OK + Button::Cancel, Button::OK);
            if (answer == Button::OK) w.SELECT(oldEntry);
            else w.POST(Event::CloseWindow);
        } else if (w.FIELD() == cancel) {
            w.POST(Event::CloseWindow);
        }
    }
    undressWindow(w, dressing);
    w.CLOSE();
    // GLO_Response is set to 2 on every way out, whether the password was changed, refused or
    // never read.
    model::GLO_Response = 2;
}

}  // namespace ui
