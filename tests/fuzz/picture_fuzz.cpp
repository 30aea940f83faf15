// Fuzzer: any bytes as a picture, applied to a handful of values through
// every FORMAT overload and through DEFORMAT of what FORMAT gave. A valid
// picture's output must have the picture's width (D4 excepted); nothing may
// crash, throw or leak.
#include "platform/values/errors.h"
#include "platform/values/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view picture(reinterpret_cast<const char*>(data), size);
    static const Decimal values[] = {
        Decimal(0), Decimal(-1), Decimal(1234567) / Decimal(100), Decimal(-2) / Decimal(3),
        Decimal(DATE(2, 29, 2024)), Decimal(makeTime(23, 59, 59, 99)),
        Decimal(1'000'000'000'000LL) * Decimal(1'000'000'000'000LL),
    };
    Picture parsed(picture);
    for (const Decimal& v : values) {
        std::string shown = FORMAT(v, picture);
        if (parsed.valid() && !(parsed.kind() == PictureKind::Date && parsed.style() == 4) &&
            shown.size() != static_cast<std::size_t>(parsed.width()))
            std::abort();
        (void)deformatChecked(shown, picture);
        (void)FORMAT(v.toInteger(), picture);
    }
    (void)FORMAT(std::string_view("555-1234 abc"), picture);
    clearError();
    return 0;
}
