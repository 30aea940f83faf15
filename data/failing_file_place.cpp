// Where a failing data file lies (see failing_file_place.h).
#include "data/failing_file_place.h"

#include "platform/values/text.h"

namespace data {

std::string failingFilePlace(const platform::KeyedFile& file, const std::string& registerCode)
{
    const std::string code = platform::CLIP(registerCode);
    return "|File: " + file.pathOnDisk() + (code.empty() ? std::string() : " (register " + code + ")");
}

}  // namespace data
