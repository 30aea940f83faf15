// The host's data files, made once from their descriptions (see host_files.h).
#include "exports/host_files.h"

#include "upgrade/history_file.h"

#include <map>
#include <memory>
#include <string>
#include <utility>

namespace gardix {

platform::KeyedFile* hostFile(const ds_File* file)
{
    if (!file || !file->name || !*file->name || !file->structure || file->length <= 0) return nullptr;
    static std::map<std::pair<std::string, std::string>, std::unique_ptr<platform::KeyedFile>> made;
    std::pair<std::string, std::string> key{file->name,
                                            std::string(reinterpret_cast<const char*>(file->structure),
                                                        static_cast<std::size_t>(file->length))};
    if (auto found = made.find(key); found != made.end()) return found->second.get();
    // Read as the upgrade reads a stored version: damaged bytes are refused,
    // never read past.
    platform::FileDeclaration declaration;
    if (!upgrade::decodeStoredStructure(key.second, declaration)) return nullptr;
    auto declared = std::make_unique<platform::KeyedFile>(std::move(declaration), key.first);
    platform::KeyedFile* kept = declared.get();
    made.emplace(std::move(key), std::move(declared));
    return kept;
}

}  // namespace gardix
