// Report field values through pictures (see report_value.h).
#include "platform/reports/report_value.h"

#include "platform/values/picture.h"
#include "platform/values/text.h"

namespace platform {

// Dispatches on the value's alternative through std::visit: with an empty picture it gives plain
// text (numberToText, Decimal::toString, or the string itself), otherwise FORMAT through the
// picture; monostate gives an empty string whatever the picture.
std::string formatReportValue(const ReportValue& value, std::string_view picture) {
    struct Visitor {
        std::string_view picture;
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(long long v) const {
            return picture.empty() ? numberToText(v) : FORMAT(v, picture);
        }
        std::string operator()(const Decimal& v) const {
            return picture.empty() ? v.toString() : FORMAT(v, picture);
        }
        std::string operator()(const std::string& v) const {
            return picture.empty() ? v : FORMAT(std::string_view(v), picture);
        }
    };
    return std::visit(Visitor{picture}, value);
}

// An empty picture counts as not right-aligned without being parsed, so plain-text fields default
// to the left; otherwise Picture::cached decides.
bool pictureRightAligned(std::string_view picture) {
    return !picture.empty() && Picture::cached(picture).rightAligned();
}

// Returns 0 for an empty picture without parsing it, like the guard in pictureRightAligned.
int pictureWidth(std::string_view picture) {
    return picture.empty() ? 0 : Picture::cached(picture).width();
}

}  // namespace platform
