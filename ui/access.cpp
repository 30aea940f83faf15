/*
 * Holds three installable hooks, one each for checking rights, showing the refusal message and
 * editing rights, with defaults when none is installed: all rights, a fixed message box, and no
 * editing. Each hook lives in a function-local static, built on first use, which the setters
 * overwrite. Asking rights with zero flags requires the key to name a secured window.
 */
#include "ui/access.h"

#include "platform/windows/message_box.h"
#include "ui/secured_windows.h"

#include <stdexcept>

namespace ui {

namespace {
AccessCheck& installed()
{
    static AccessCheck check;
    return check;
}
AccessMessage& installedMessage()
{
    static AccessMessage message;
    return message;
}
AccessEditor& installedEditor()
{
    static AccessEditor editor;
    return editor;
}
}  // namespace

// Zero flags with a key no secured window names throws; any non-zero flags skip that check. With
// no check installed, AllRights is returned.
long allowed(const std::string& procedureKey, long flags)
{
    if (flags == 0 && !isSecuredKey(procedureKey))
        throw std::invalid_argument("rights asked under a key no secured window names: " + procedureKey);
    const AccessCheck& check = installed();
    return check ? check(procedureKey, flags) : AllRights;
}

// An unsecured window gets AllRights without consulting the check or validating its key.
long allowed(const Secured& window) { return window.secured() ? allowed(window.procedureKey) : AllRights; }

void setAccessCheck(AccessCheck check) { installed() = std::move(check); }

}  // namespace ui

namespace ui {

void accessMessage(const std::string& messageKey)
{
    // An installed handler replaces the default box entirely.
    if (const AccessMessage& m = installedMessage()) {
        m(messageKey);
        return;
    }
    platform::MESSAGE("You have no access to this window.", "Access Restricted", platform::Icon::Hand);
}

void editAccess(const std::string& rightsString, const std::string& procedureKey)
{
    // With no editor installed this does nothing.
    if (const AccessEditor& e = installedEditor()) e(rightsString, procedureKey);
}

void setAccessMessage(AccessMessage message) { installedMessage() = std::move(message); }
void setAccessEditor(AccessEditor editor) { installedEditor() = std::move(editor); }

}  // namespace ui
