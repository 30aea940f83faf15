// Serialising a declaration for the structure history (see file_format.h).
#include "upgrade/file_format.h"

#include "platform/files/stored_structure.h"
#include "platform/values/text.h"
#include "upgrade/history_file.h"
#include "upgrade/messages.h"

namespace upgrade {

using namespace platform;

std::string registeredDriverName(const std::vector<DriverEntry>& drivers, const FileDeclaration& decl)
{
    const std::string wanted = UPPER(CLIP(decl.driverName()));
    for (const DriverEntry& d : drivers)
        if (UPPER(CLIP(d.PTR)) == wanted) return d.NAME;
    return {};
}

long ReadFileFormat(const std::vector<DriverEntry>& drivers, const FileDeclaration& decl, std::string& fmt)
{
    const std::string driver = registeredDriverName(drivers, decl);
    if (driver.empty()) {
        trace("/DEBUGQV7", "Driver not found : " + decl.driverName());
        return 1;
    }
    trace("/DEBUGQV7d", "Driver found : " + decl.driverName());
    if (decl.keys().size() > MaxKeys) {
        stopBox("Too many keys : " + std::to_string(decl.keys().size()) + " " + std::to_string(MaxKeys));
        return 2;
    }
    if (decl.memos().size() > MaxMemos) {
        stopBox("Too many memos : " + std::to_string(decl.memos().size()) + " " + std::to_string(MaxMemos));
        return 2;
    }
    // No owner password: the history lies in a shared directory, and the
    // conversion takes the passwords from the settings.
    FileDeclaration withoutOwner = decl;
    withoutOwner.owner("");
    std::string bytes = storedStructure(withoutOwner);
    // The position after the last byte would pass MAXDEFSIZE.
    const std::size_t end = bytes.size() + 1;
    if (end > MAXDEFSIZE) {
        stopBox("Too Big 2 : fmtp+shrt=" + std::to_string(end) + " MAXDEFSIZE=" + std::to_string(MAXDEFSIZE));
        return 2;
    }
    // Positions 2 to 4: the driver as it was registered.
    std::string name = driver.substr(0, 3);
    name.resize(3, ' ');
    bytes.replace(1, 3, name);
    fmt = std::move(bytes);
    trace("/DEBUGQV7i", " File Definition size = " + std::to_string(end) + ". File : " + decl.label());
    return long(end);
}

}  // namespace upgrade
