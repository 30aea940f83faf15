// The command line stored at start-up and the switch tests over it.
//
// The words are kept as the operating system passed them (the program's
// text is Windows-1252; arguments are converted from UTF-8 once, here).
#include "platform/system/command.h"

#include "platform/values/text.h"

namespace platform {

namespace {

std::vector<std::string>& words()
{
    static std::vector<std::string> stored;
    return stored;
}

bool beginsNoCase(std::string_view word, std::string_view prefix)
{
    if (word.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (upperChar(word[i]) != upperChar(prefix[i])) return false;
    return true;
}

}  // namespace

void setCommandLine(int argc, const char* const argv[])
{
    std::vector<std::string> converted;
    for (int i = 0; i < argc; ++i) converted.push_back(fromUtf8(argv[i] ? argv[i] : ""));
    setCommandLine(std::move(converted));
}

void setCommandLine(std::vector<std::string> given) { words() = std::move(given); }

bool COMMAND(std::string_view switchText)
{
    if (switchText.empty()) return false;
    const std::vector<std::string>& w = words();
    for (std::size_t i = 1; i < w.size(); ++i)
        if (beginsNoCase(w[i], switchText)) return true;
    return false;
}

std::string commandTail()
{
    const std::vector<std::string>& w = words();
    std::string tail;
    for (std::size_t i = 1; i < w.size(); ++i) {
        if (i > 1) tail += ' ';
        tail += w[i];
    }
    return tail.substr(0, CommandTailLength);
}

std::string commandParameter(int n)
{
    const std::vector<std::string>& w = words();
    if (n < 0 || std::size_t(n) >= w.size()) return {};
    return w[std::size_t(n)];
}

}  // namespace platform
