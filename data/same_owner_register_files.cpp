// The other registers' copies of a register file (see same_owner_register_files.h).
#include "data/same_owner_register_files.h"

#include "model/file_table.h"
#include "model/owner_passwords.h"

#include "platform/files/keyed_file.h"
#include "platform/files/same_owner_files.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"

#include <algorithm>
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

bool isDataDirectory(const fs::path& directory)
{
    const model::FileEntry* list = model::findFile("Company");
    std::error_code ec;
    return list && fs::is_regular_file(platform::resolvePath(platform::programText(directory) + "/" +
                                                             std::string(list->diskName)),
                                       ec);
}

}  // namespace

std::vector<std::string> sameOwnerRegisterFiles(const platform::KeyedFile& refused)
{
    const fs::path file(refused.databasePath());
    const std::string diskName = encryptedRegisterFileName(file);
    if (diskName.empty()) return {};
    const fs::path ownRegister = file.parent_path();
    const fs::path dataDirectory = ownRegister.parent_path();
    if (!isDataDirectory(dataDirectory)) return {};

    std::vector<fs::path> registers;
    std::error_code ec;
    for (const fs::directory_entry& d : fs::directory_iterator(dataDirectory, ec))
        if (d.is_directory(ec) && !d.is_symlink(ec) && d.path() != ownRegister) registers.push_back(d.path());
    std::sort(registers.begin(), registers.end());

    std::vector<std::string> copies;
    for (const fs::path& r : registers) {
        const std::string copy = platform::programText(r) + "/" + diskName;
        if (!fs::is_regular_file(platform::resolvePath(copy), ec)) continue;
        copies.push_back(copy);
        if (copies.size() == platform::MaxSameOwnerChecks) break;
    }
    return copies;
}

}  // namespace data
