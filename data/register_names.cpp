// Register codes and SetRegisterFileNames over the table of declared files.
#include "data/register_names.h"

#include "model/file_table.h"
#include "model/globals.h"

#include "platform/values/text.h"

namespace data {

std::string ExportJournalFileName;
std::string ExportAssetFileName;

namespace {
constexpr std::size_t MaxCodeLength = 8;

// Digits and ASCII letters: the codes typed in are capitals, and the
// register seeded at start-up is "demo"; either case is safe in a path.
bool codeCharacter(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string inRegister(const std::string& directory, std::string_view name)
{
    return directory + "\\" + std::string(name);
}
}  // namespace

bool isRegisterCode(std::string_view code)
{
    const std::string clipped = platform::CLIP(std::string(code));
    if (clipped.empty() || clipped.size() > MaxCodeLength) return false;
    for (char c : clipped)
        if (!codeCharacter(c)) return false;
    return true;
}

std::optional<std::string> RegisterDirectory(std::string_view dataDirectory, std::string_view code)
{
    if (!isRegisterCode(code)) return std::nullopt;
    return inRegister(platform::CLIP(std::string(dataDirectory)), platform::CLIP(std::string(code)));
}

void SetRegisterFileNames()
{
    const std::string directory = platform::CLIP(model::GLO_RegisterPath);
    for (const model::FileEntry& entry : model::fileTable())
        if (entry.home == model::FileHome::RegisterDirectory && !entry.diskName.empty())
            entry.file().setName(inRegister(directory, entry.diskName));
    ExportJournalFileName = inRegister(directory, "TCASH.DEL");
    ExportAssetFileName = inRegister(directory, "EXPORT.TXT");
}

}  // namespace data
