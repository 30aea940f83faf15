// The shipped help tips: read from their compiled-in text and added to a
// new tip file.
#include "ui/shipped_tips.h"

#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <sstream>

namespace ui {

using namespace platform;

namespace {

std::string field(const std::string& word) { return word == "-" ? std::string() : word; }

void finish(std::vector<ShippedTip>& tips, std::vector<std::string>& lines)
{
    while (!lines.empty() && CLIP(lines.back()).empty()) lines.pop_back();
    if (tips.empty()) return;
    std::string text;
    for (const std::string& l : lines) text += (text.empty() ? "" : "\r\n") + l;
    tips.back().text = text;
    lines.clear();
}

}  // namespace

std::vector<ShippedTip> parseShippedTips(std::string_view text, std::vector<int>* faults)
{
    std::vector<ShippedTip> tips;
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    std::string line;
    bool inTip = false;
    for (int n = 1; std::getline(in, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("#", 0) == 0) continue;
        if (line.rfind("==", 0) == 0) {
            if (inTip) finish(tips, lines);
            std::istringstream words(line.substr(2));
            std::string procedure, control, type, extra;
            if (!(words >> procedure >> control >> type) || (words >> extra)) {
                if (faults) faults->push_back(n);
                inTip = false;
                continue;
            }
            tips.push_back({{field(procedure), field(control), field(type)}, "", n});
            inTip = true;
            continue;
        }
        if (!inTip) continue;
        if (lines.empty() && CLIP(line).empty()) continue;
        lines.push_back(line);
    }
    if (inTip) finish(tips, lines);
    return tips;
}

bool addShippedTips(KeyedFile& file)
{
    for (const ShippedTip& shipped : parseShippedTips(shippedTipsText())) {
        Tip tip;
        tip.keys = shipped.keys;
        tip.text = fromUtf8(shipped.text);
        if (saveTip(file, tip) != TipSaved::Added) return false;
    }
    return true;
}

}  // namespace ui
