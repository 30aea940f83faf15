// The message for a file that this station's owner passwords do not open.
#include "data/owner_passwords_refused.h"

#include "data/crash_marker.h"
#include "data/program_halt.h"
#include "data/same_owner_register_files.h"

#include "model/owner_passwords.h"
#include "upgrade/history_file.h"
#include "platform/files/keyed_file.h"
#include "platform/files/same_owner_files.h"
#include "platform/system/paths.h"
#include "platform/windows/message_box.h"

namespace data {

std::string ownerPasswordsRefusedText(const std::string& pathOnDisk)
{
    const std::string damaged = "Or the file is damaged (its first bytes overwritten), if these owner passwords are "
                                "the site's: restore the file from a backup of the site.";
    // Chosen at each call by programEnd(): a host's text names ds_SetOwner and never builds the
    // station's ini path.
    if (programEnd() == ProgramEnd::EndsTheCall)
        return "The owner passwords that this program gives the security library (ds_SetOwner) do not open " +
               pathOnDisk + ". Nothing was changed. |Either the site's files were made with other owner "
               "passwords: every program and station of a site needs the same owner passwords. Have this program "
               "pass the site's owner passwords to ds_SetOwner before ds_SetPath, then try again. |" + damaged;
    // The full path of the ini file is named, so the user knows where to copy the section to.
    const std::string ini = platform::windowsDirectory() + "/" + std::string(model::OwnerIniFile);
    const std::string section = "[" + std::string(model::OwnerIniSection) + "]";
    return "The owner passwords in this station's " + std::string(model::OwnerIniFile) + " " + section +
           " do not open " + pathOnDisk + ". Nothing was changed. |Either the site's files were made with other "
           "owner passwords: every station of a site needs the same " + section + " section. Copy it from a "
           "station that uses this site into " + ini + ", then try again. |" + damaged;
}

std::string everyPageFailsHereText()
{
    // Short enough for a file manager's row (its disk name column) after
    // "Error 47 : ".
    if (programEnd() == ProgramEnd::EndsTheCall)
        return "Not opened by the owner passwords from ds_SetOwner: made under others (pass the site's to "
               "ds_SetOwner) or damaged (restore a backup)";
    // Mirrors the choice in ownerPasswordsRefusedText, only shorter, and names the section in
    // brackets as it stands in the ini file.
    return "Not opened by this station's owner passwords: made under others (use the site's " +
           std::string(model::OwnerIniFile) + " [" + std::string(model::OwnerIniSection) +
           "]) or damaged (restore a backup)";
}

void RefuseOwnerPasswords(const std::string& pathOnDisk)
{
    // Cleared before the box is shown, since nothing after the box runs: EndProgram never returns.
    clearCrashMarker();
    platform::MESSAGE(ownerPasswordsRefusedText(pathOnDisk), "Owner Passwords", platform::Icon::Exclamation);
    // Where the end ends the process, EndProgram runs the registered tidies, then the end handler,
    // and halts even if the handler returns.
    EndProgram(FatalExitStatus);
}

void refuseOwnerPasswordsAtEveryOpen()
{
    // RefuseOwnerPasswords reads programEnd() again at each refusal, so its text follows the end
    // handler set at that moment.
    platform::setOwnerRefusal(RefuseOwnerPasswords);
    // This text is built once, now, so setProgramEndHandler must already have chosen EndsTheCall
    // for a host to get the ds_SetOwner wording.
    platform::setEveryPageFailsText(everyPageFailsHereText());
    // Each group of files gets a label of its own, passed with the routine that lists that group's
    // files.
    platform::setSameOwnerFiles("register files", sameOwnerRegisterFiles);
    platform::setSameOwnerFiles("structure history", upgrade::sameOwnerHistories);
}

}  // namespace data
