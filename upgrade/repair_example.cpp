// The repair example file and the declaration rebuilt from stored bytes
// (see repair_example.h).
#include "upgrade/repair_example.h"

#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "upgrade/file_format.h"
#include "upgrade/history_file.h"
#include "upgrade/messages.h"
#include "upgrade/upgrade_library.h"

namespace upgrade {

using namespace platform;

std::unique_ptr<KeyedFile> MakeFile(const std::string& format, const std::string& fileName, bool oem)
{
    trace("/debugqv7f", "MakeFile");
    FileDeclaration decl;
    if (!decodeStoredStructure(format, decl)) return nullptr;
    if (registeredDriverName(upgradeLibrary().DriverQueue, decl).empty()) {
        stopBox(CLIP(messageText(Message::M10, upgradeLibrary().settings.UpgradeIniName)) + " " + decl.driverName());
        return nullptr;
    }
    decl.create();
    if (oem) decl.oem();
    return std::make_unique<KeyedFile>(std::move(decl), fileName);
}

std::string exampleFileName(const std::string& fileName)
{
    // Lower case from the last directory on: the directories of a name on
    // this system keep their case (the file system tells them apart).
    std::string name = CLIP(fileName);
    const auto slash = name.rfind('/');
    const std::size_t from = slash == std::string::npos ? 0 : slash + 1;
    name = name.substr(0, from) + LOWER(name.substr(from));
    if (auto at = name.find(".tps", from); at != std::string::npos) return name.replace(at, 4, ".tpe");
    if (auto at = name.find("\\!", from); at != std::string::npos) return name.insert(at, ".tpe");
    return name + ".tpe";
}

std::string ds_MakeTPE(KeyedFile& file)
{
    trace("/debugqv7f", "ds_MakeTPE");
    UpgradeLibrary& library = upgradeLibrary();
    library.SetUpgFileName();
    library.openUpg2(AccessMode::Shared);
    // The history is closed on every return (it is only held for the read).
    const auto answer = [&library](std::string result) {
        const ErrorState error = currentErrorState();
        library.Upg2.CLOSE();
        currentErrorState() = error;
        return result;
    };
    std::string format;
    const long stored = ReadFileFormat(library.DriverQueue, file.declaration(), format);
    if (stored == 1 || stored == 2) return answer("1");
    if (registeredDriverName(library.DriverQueue, file.declaration()) != "Tps") return answer("2");
    const std::string example = exampleFileName(file.NAME());
    std::unique_ptr<KeyedFile> INFILE = MakeFile(format, example, (file.declaration().fileFlags() & FileFlag::Oem) != 0);
    if (!INFILE) return answer("1");
    INFILE->CREATE();
    if (ERRORCODE() != 0) return answer("3");
    return answer(example);
}

}  // namespace upgrade
