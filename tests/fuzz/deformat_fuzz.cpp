// Fuzzer: the first line of the input is a picture, the rest the text read
// through it. DEFORMAT and deformatChecked must agree (a rejected text reads
// as 0) and never crash; an accepted value must format under its picture.
#include "platform/values/errors.h"
#include "platform/values/picture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t newline = input.find('\n');
    std::string_view picture = input.substr(0, newline);
    std::string_view text = newline == std::string_view::npos ? std::string_view() : input.substr(newline + 1);

    std::optional<Decimal> checked = deformatChecked(text, picture);
    Decimal plain = DEFORMAT(text, picture);
    if (checked ? !(*checked == plain) : !plain.isZero())
        std::abort();
    if (checked)
        (void)FORMAT(*checked, picture);
    (void)Decimal::parse(text);
    (void)Decimal::fromText(text).toString();
    clearError();
    return 0;
}
