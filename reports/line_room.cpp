// Room between the texts of a printed line.
#include "reports/line_room.h"

#include "platform/reports/report_value.h"

namespace reports {

using namespace platform;

double roomyFieldWidth(std::string_view picture, double x, double nextText, const FontStyle& style)
{
    if (!pictureRightAligned(picture)) return 0;
    const double box = pictureWidth(picture) * charWidthMm('0', style);
    const double room = nextText - ReadableGap - x;
    return room < box && room > 0 ? room : 0;
}

}  // namespace reports
