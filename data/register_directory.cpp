#include "data/register_directory.h"

#include "model/file_table.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <array>
#include <filesystem>

namespace data {

using namespace platform;

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && compareTextNoCase(text.substr(0, prefix.size()), prefix) == 0;
}

// A data file's own name, or one of the files kept beside it.
bool isFileOrCompanion(std::string_view name, std::string_view file)
{
    if (!startsWithNoCase(name, file)) return false;
    const std::string_view rest = name.substr(file.size());
    return rest.empty() || sameText(rest, ".lck") || sameText(rest, "-journal");
}

constexpr std::array<std::string_view, 2> ExportFiles{"TCASH.DEL", "EXPORT.TXT"};

}  // namespace

bool isRegisterFileName(std::string_view name)
{
    for (const model::FileEntry& entry : model::fileTable())
        if (entry.home == model::FileHome::RegisterDirectory && !entry.diskName.empty() &&
            isFileOrCompanion(name, entry.diskName))
            return true;
    for (std::string_view file : ExportFiles)
        if (isFileOrCompanion(name, file)) return true;
    // The structure history: Upg.Tps and the databases it keeps beside it.
    if (startsWithNoCase(name, "Upg.Tps")) return true;
    return startsWithNoCase(name, ".tarvel.anchor");
}

RegisterRemoval removeRegisterDirectory(const std::string& directory)
{
    namespace fs = std::filesystem;
    RegisterRemoval result;
    const fs::path dir = resolvePath(directory);
    std::error_code ec;
    if (!fs::exists(dir, ec)) {
        result.removed = true;
        return result;
    }
    std::vector<fs::path> ours;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = programText(entry.path().filename());
        if (!entry.is_directory() && isRegisterFileName(name))
            ours.push_back(entry.path());
        else
            result.unknown.push_back(name);
    }
    if (ec) {
        result.error = ec.message();
        return result;
    }
    if (!result.unknown.empty()) return result;
    for (const fs::path& file : ours) {
        fs::remove(file, ec);
        if (ec) {
            result.error = programText(file.filename()) + ": " + ec.message();
            return result;
        }
    }
    fs::remove(dir, ec);
    if (ec)
        result.error = ec.message();
    else
        result.removed = true;
    return result;
}

}  // namespace data
