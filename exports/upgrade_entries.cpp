// The upgrade entries of gardix.h: each converts its C arguments and calls
// the upgrade library the program calls (upgrade/upgrade.h), on the
// library's one process-wide state. The entries that may show a stop box or
// the upgrade's wait window run on a logical thread (member_calls.h); the
// others (ds_AddDriver, ds_AlternateFileName, ds_SetOption, ds_AppName)
// show nothing in a host, whose command line turns on no trace, and run
// where they are called. A data file is named by its C form, ds_File
// (host_files.h).
#include "exports/gardix.h"
#include "exports/host_files.h"
#include "exports/member_calls.h"

#include "upgrade/network_update.h"
#include "upgrade/repair_example.h"
#include "upgrade/upgrade.h"

#include "platform/files/file_declaration.h"

#include <map>
#include <memory>
#include <string>

using namespace gardix;

namespace {

// A stub file stands for its driver only: the upgrade reads nothing else.
const platform::KeyedFile& stubOf(const char* driver)
{
    static std::map<std::string, std::unique_ptr<platform::KeyedFile>> stubs;
    std::unique_ptr<platform::KeyedFile>& stub = stubs[std::string(text(driver))];
    if (!stub) {
        platform::FileDeclaration d("Stub", "STB");
        d.driver(std::string(text(driver)));
        platform::FieldInfo x;
        x.name = "STB:X";
        x.type = platform::FieldType::Byte;
        x.size = 1;
        d.fields({x});
        stub = std::make_unique<platform::KeyedFile>(std::move(d));
    }
    return *stub;
}

}  // namespace

GARDIX_EXPORT void ds_UsingFile(const ds_File* file, int32_t version, const char* label, const char* prefix)
{
    onWindowThread([&] {
        if (platform::KeyedFile* f = hostFile(file)) upgrade::ds_UsingFile(*f, version, text(label), text(prefix));
    });
}

GARDIX_EXPORT void ds_SetUPGPath(const char* path, uint8_t useCurrentDirectory)
{
    onWindowThread([&] { upgrade::ds_SetUPGPath(text(path), useCurrentDirectory != 0); });
}

GARDIX_EXPORT void ds_AddDriver(const char* driver, const char* name)
{
    setting([&] { upgrade::ds_AddDriver(stubOf(driver), text(name)); });
}

GARDIX_EXPORT void ds_AlternateFileName(const char* newFileName, const char* oldName)
{
    setting([&] { upgrade::ds_AlternateFileName(text(newFileName), text(oldName)); });
}

GARDIX_EXPORT void ds_SetOption(const char* option, const char* value)
{
    setting([&] { upgrade::ds_SetOption(text(option), text(value)); });
}

GARDIX_EXPORT const char* ds_AppName()
{
    return keep<&ds_AppName>(guarded(std::string(), [] { return upgrade::ds_AppName(); }));
}

GARDIX_EXPORT int32_t ds_UpgradeLocalMachine(const char* section, const char* iniFile)
{
    return onWindowThread(0L, [&] {
        return upgrade::ds_UpgradeLocalMachine(std::string(text(section)), std::string(text(iniFile)));
    });
}

GARDIX_EXPORT void ds_UpgradeFile(const ds_File* file)
{
    onWindowThread([&] {
        if (platform::KeyedFile* f = hostFile(file)) upgrade::ds_UpgradeFile(*f);
    });
}

GARDIX_EXPORT void ds_UpgradeFileEx(const ds_File* file, int32_t options)
{
    onWindowThread([&] {
        if (platform::KeyedFile* f = hostFile(file)) upgrade::ds_UpgradeFileEx(*f, options);
    });
}

GARDIX_EXPORT const char* ds_MakeTPE(const ds_File* file)
{
    return keep<&ds_MakeTPE>(onWindowThread(std::string(), [&] {
        platform::KeyedFile* f = hostFile(file);
        return f ? upgrade::ds_MakeTPE(*f) : std::string();
    }));
}
