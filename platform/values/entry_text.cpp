// The texts SharedText keeps once for the process.
#include "platform/values/entry_text.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace platform {

namespace {

// Looked up by string_view without making a string first.
struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

struct Kept {
    std::mutex lock;
    // Elements of an unordered set never move, so the pointers handed out
    // stay valid while the set grows.
    std::unordered_set<std::string, TextHash, std::equal_to<>> texts{std::string()};
};

Kept& keptTexts()
{
    static Kept* k = new Kept;   // never destroyed: entries may outlive statics
    return *k;
}

}  // namespace

const std::string& SharedText::kept(std::string_view text)
{
    Kept& k = keptTexts();
    std::lock_guard<std::mutex> hold(k.lock);
    auto it = k.texts.find(text);
    if (it == k.texts.end()) it = k.texts.emplace(text).first;
    return *it;
}

const std::string& SharedText::none()
{
    static const std::string& empty = kept({});
    return empty;
}

}  // namespace platform
