// Page: the font table of a page (see page.h).
#include "platform/reports/page.h"

namespace platform {

std::uint16_t Page::fontIndex(const PageFont& font) {
    // Reports use a handful of fonts, so a linear search beats any map here.
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        if (fonts[i] == font) return static_cast<std::uint16_t>(i);
    }
    // A page never needs this many; past the limit new fonts share the first.
    if (fonts.size() >= 0xFFFF) return 0;
    fonts.push_back(font);
    return static_cast<std::uint16_t>(fonts.size() - 1);
}

}  // namespace platform
