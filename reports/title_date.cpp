// A date inside a report's title.
#include "reports/title_date.h"

#include "platform/values/picture.h"
#include "platform/values/text.h"

namespace reports {

using namespace platform;

std::string titleDate(DayNumber day)
{
    const std::string t = FORMAT(static_cast<long long>(day), "@D6");
    const auto a = t.find_first_not_of(' ');
    return a == std::string::npos ? std::string() : CLIP(t.substr(a));
}

}  // namespace reports
