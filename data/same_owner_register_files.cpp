// The other registers' copies of a register file (see same_owner_register_files.h).
#include "data/same_owner_register_files.h"

#include "model/file_table.h"
#include "model/owner_passwords.h"
#include "upgrade/site_directories.h"

#include "platform/files/keyed_file.h"
#include "platform/files/same_owner_files.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"

#include <filesystem>

namespace data {

namespace {

namespace fs = std::filesystem;

// The name inside a register directory of the encrypted register file
// whose database is `file`; "" for any other file.
std::string encryptedRegisterFileName(const fs::path& file)
{
    const std::string name = platform::UPPER(platform::programText(file.filename()));
    for (const model::FileEntry& e : model::fileTable())
        if (e.home == model::FileHome::RegisterDirectory && !e.diskName.empty() &&
            !model::ownerPassword(e.label).empty() && platform::UPPER(e.diskName) == name)
            return std::string(e.diskName);
    return {};
}

}  // namespace

std::vector<std::string> sameOwnerRegisterFiles(const platform::KeyedFile& refused)
{
    const fs::path file(refused.databasePath());
    const std::string diskName = encryptedRegisterFileName(file);
    if (diskName.empty()) return {};
    std::vector<std::string> copies;
    for (const std::string& directory : upgrade::otherSiteDirectoriesHolding(file, platform::MaxSameOwnerChecks))
        copies.push_back(directory + "/" + diskName);
    return copies;
}

}  // namespace data
