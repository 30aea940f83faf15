// What is hard to read in a window on the Qt back end, one line each: a
// text cut off by its control, two texts run into each other, a group's
// frame line through a text. Empty when the window reads as it should.
#pragma once

#include "platform/qt/qt_shown_text.h"

#include <QWidget>

#include <string>

namespace testsupport {

inline std::string readingFaults(const std::string& title, const QWidget* window)
{
    namespace qt = platform::qt;
    const auto at = [](const qt::ShownText& t) {
        return "\"" + t.text.toStdString() + "\" (" + std::to_string(t.ink.x()) + ", " + std::to_string(t.ink.y()) +
               ")";
    };
    std::string found;
    const auto texts = qt::shownTexts(window);
    for (const qt::ShownText& t : texts)
        if (t.cut) found += title + ": " + at(t) + " cut off\n";
    for (const auto& [a, b] : qt::overlappingTexts(texts)) found += title + ": " + at(a) + " runs into " + at(b) + "\n";
    for (const auto& [t, line] : qt::textsOnFrameLines(texts, qt::frameLines(window)))
        found += title + ": " + at(t) + " lies on the frame of \"" + line.group.toStdString() + "\"\n";
    return found;
}

}  // namespace testsupport
