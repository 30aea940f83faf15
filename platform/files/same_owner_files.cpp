// The finders of the files that share an owner password (see same_owner_files.h).
#include "platform/files/same_owner_files.h"

#include <map>

namespace platform {

namespace {

std::map<std::string, SameOwnerFiles>& finders()
{
    static std::map<std::string, SameOwnerFiles> installed;
    return installed;
}

}  // namespace

void setSameOwnerFiles(const std::string& part, SameOwnerFiles finder)
{
    if (finder) finders()[part] = std::move(finder);
    else finders().erase(part);
}

std::vector<std::string> sameOwnerFiles(const KeyedFile& refused)
{
    std::vector<std::string> names;
    for (const auto& [part, finder] : finders())
        for (std::string& name : finder(refused)) names.push_back(std::move(name));
    return names;
}

}  // namespace platform
