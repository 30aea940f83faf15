// The file upgrade's entry steps (see upgrade_file.h).
#include "upgrade/upgrade_file.h"

#include "platform/system/command.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "upgrade/conversion.h"
#include "upgrade/file_format.h"
#include "upgrade/messages.h"

#include <algorithm>
#include <vector>

namespace upgrade {

using namespace platform;

// Overlay fields are left out and memo labels take part. Example: "Cus:Name" and "ABC_X" sort as
// "ABC_X", "Cus:Name"; the ':' pass runs over every name first, so the result is "CUS", not "ABC".
// The stable sort keeps declaration order among names compareText ranks equal.
std::string prefixOfDeclaration(const FileDeclaration& decl)
{
    std::vector<std::string> names;
    for (const FieldInfo& f : decl.fieldRows())
        if (!f.overlay) names.push_back(f.name);
    for (const MemoDecl& m : decl.memos()) names.push_back(m.label);
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return compareText(a, b) < 0; });
    for (char separator : {':', '_'})
        for (const std::string& n : names)
            if (const auto at = n.find(separator); at != std::string::npos) return UPPER(n.substr(0, at));
    return {};
}

UpgradeOutcome upgradeFile(UpgradeLibrary& library, KeyedFile& file, long options)
{
    const std::string name = file.NAME();
    UpgradeSettings& settings = library.settings;
    trace("/debugqv7f", "ds_UpgradeFileEx " + name + "  " + std::to_string(options) + " cause " + ERROR());
    trace("/DEBUGQV7", "About to attempt upgrading file " + name);
    if (COMMAND("/Profile")) library.GetProfile(true);

    library.SetUpgFileName();
    library.openUpg2(AccessMode::Shared);
    // An already open history is accepted; any other error stops the upgrade before the file is
    // touched, and M2 is shown only when firstToldUnopened reports a first occurrence.
    if (ERRORCODE() != 0 && ERRORCODE() != err::FileAlreadyOpen) {
        if (library.firstToldUnopened())
            stopBox(CLIP(messageText(Message::M2, settings.UpgradeIniName)) + " " + std::to_string(ERRORCODE()) +
                    " " + CLIP(ERROR()) + " Name : " + library.Upg2.pathOnDisk());
        return UpgradeOutcome::NotAttempted;
    }
    // From here on, Upg2 is closed by closeHistory's destructor on every return, including the one
    // after convertFile.
    library.historyOpened();
    struct CloseHistory {
        KeyedFile& upg2;
        ~CloseHistory() { upg2.CLOSE(); }
    } closeHistory{library.Upg2};

    // Bit 0 of options becomes the refresh flag; most of the rest starts empty and is filled in
    // below.
    ConversionRequest request{library, file, name, {}, {}, {}, (options & 1) != 0, false, false, 0, 0, 0, {}, -1};
    const long result = ReadFileFormat(library.DriverQueue, file.declaration(), request.currentFormat);
    // 1 (driver not registered) returns without a message; 2 (structure too large) shows M14.
    if (result == 1) return UpgradeOutcome::NotAttempted;
    if (result == 2) {
        stopBox(CLIP(messageText(Message::M14Upgrade, settings.UpgradeIniName)) + " " + name);
        return UpgradeOutcome::NotAttempted;
    }
    request.prefix = prefixOfDeclaration(file.declaration());
    if (request.prefix.empty()) {
        if (!settings.SilentMode) stopBox(CLIP(messageText(Message::M3, settings.UpgradeIniName)) + " " + name);
        return UpgradeOutcome::NotAttempted;
    }
    // Looked up by prefix with compareText; the entry is copied into the request, so the
    // conversion holds no pointer into the queue.
    const UsingFileEntry* registration = library.registration(request.prefix);
    if (!registration) {
        if (COMMAND("/debugqv7") && !settings.SilentMode)
            stopBox(CLIP(messageText(Message::M4, settings.UpgradeIniName)) + " " + request.prefix);
        return UpgradeOutcome::NotAttempted;
    }
    request.registration = *registration;
    request.oem = (file.declaration().fileFlags() & FileFlag::Oem) != 0;
    return convertFile(request);
}

}  // namespace upgrade
