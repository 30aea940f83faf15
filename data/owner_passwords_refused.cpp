// The message for a file that this station's owner passwords do not open.
#include "data/owner_passwords_refused.h"

#include "data/crash_marker.h"
#include "data/program_halt.h"

#include "model/owner_passwords.h"
#include "platform/files/keyed_file.h"
#include "platform/system/paths.h"
#include "platform/windows/message_box.h"

namespace data {

std::string ownerPasswordsRefusedText(const std::string& fileName)
{
    if (programEnd() == ProgramEnd::EndsTheCall)
        return "The owner passwords that this program gives the security library (ds_SetOwner) do not open " +
               fileName + ": the site's files were made with other owner passwords (or this file was "
               "overwritten). Nothing was changed. |Every program and station of a site needs the same owner "
               "passwords. Have this program pass the site's owner passwords to ds_SetOwner before ds_SetPath, "
               "then try again.";
    const std::string ini = platform::windowsDirectory() + "/" + std::string(model::OwnerIniFile);
    const std::string section = "[" + std::string(model::OwnerIniSection) + "]";
    return "The owner passwords in this station's " + std::string(model::OwnerIniFile) + " " + section +
           " do not open " + fileName + ": the site's files were made with other owner passwords (or this file "
           "was overwritten). Nothing was changed. |Every station of a site needs the same " + section +
           " section. Copy it from a station that uses this site into " + ini + ", then try again.";
}

void RefuseOwnerPasswords(const std::string& fileName)
{
    clearCrashMarker();
    platform::MESSAGE(ownerPasswordsRefusedText(fileName), "Owner Passwords", platform::Icon::Exclamation);
    EndProgram(FatalExitStatus);
}

void refuseOwnerPasswordsAtEveryOpen() { platform::setOwnerRefusal(RefuseOwnerPasswords); }

}  // namespace data
