// Registers found by looking at the data directory's subdirectories.
#include "data/registers_on_disk.h"

#include "data/register_directory.h"
#include "platform/system/paths.h"

#include <filesystem>

namespace data {

bool registersOnDisk(const std::string& dataDirectory)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = platform::resolvePath(dataDirectory);
    if (!fs::exists(dir, ec)) return ec.value() != 0;
    try {
        for (const fs::directory_entry& entry : fs::directory_iterator(dir)) {
            std::error_code typeError;
            if (!entry.is_directory(typeError)) continue;
            for (const fs::directory_entry& file : fs::directory_iterator(entry.path()))
                if (isRegisterFileName(platform::programText(file.path().filename()))) return true;
        }
    } catch (const fs::filesystem_error&) {
        return true;   // a directory that cannot be read may hold one
    }
    return false;
}

}  // namespace data
