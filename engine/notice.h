// What the engine has to tell the user. The engine shows no window: it
// answers with notices, and the window that started the work shows them
// once nothing is waiting on it (no transaction open).
#pragma once

#include <string>
#include <vector>

namespace engine {

struct Notice {
    enum class Kind {
        Warning,           // numbered warning `warning` with `text1`, `text2`
        ScheduleMissing,   // no write-off schedule in `file` for `assetCode`
    };
    Kind kind = Kind::Warning;
    int warning = 0;
    std::string text1;
    std::string text2;
    std::string file;
    std::string assetCode;

    static Notice Warning(int number, std::string t1 = {}, std::string t2 = {})
    {
        return {Kind::Warning, number, std::move(t1), std::move(t2), {}, {}};
    }
    static Notice ScheduleMissing(std::string file, std::string assetCode)
    {
        return {Kind::ScheduleMissing, 0, {}, {}, std::move(file), std::move(assetCode)};
    }
};

using Notices = std::vector<Notice>;

}  // namespace engine
