// Where a window shows its texts, measured with the fonts and the style its
// widgets draw with: the labels, the captions of boxes, buttons, radios and
// check boxes, tabs, list headings and cells, and the boxes entries type in.
// What a reader needs to see whether two texts run into each other, a
// text is cut off by the control that shows it, or a group's frame line
// runs through a text.
#pragma once

#include <QRect>
#include <QString>

#include <utility>
#include <vector>

class QWidget;

namespace platform::qt {

struct ShownText {
    QString text;          // as drawn: a mnemonic's "&" left out
    QRect ink;             // where its letters are drawn, in the window's coordinates
    bool cut = false;      // its control, or a control it lies in, cuts some letters off
    const QWidget* widget = nullptr;
};

// Every text the visible widgets under `window` draw. An entry's or a text
// box's typing area counts as one text filling it: nothing may lie on it.
std::vector<ShownText> shownTexts(const QWidget* window);

// Pairs of texts whose letters overlap, each pair once.
std::vector<std::pair<ShownText, ShownText>> overlappingTexts(const std::vector<ShownText>& texts);

// One line of a group's frame as its style draws it: the top line is left
// open where the group's title stands.
struct FrameLine {
    QString group;         // the group's title
    QRect line;            // one pixel thick, in the window's coordinates
    const QWidget* widget = nullptr;
};

// The lines of every visible group's frame under `window`.
std::vector<FrameLine> frameLines(const QWidget* window);

// Each text a frame line runs through, with that line: a radio set on its
// group's top line, a title laid on another group's frame.
std::vector<std::pair<ShownText, FrameLine>> textsOnFrameLines(const std::vector<ShownText>& texts,
                                                               const std::vector<FrameLine>& lines);

}  // namespace platform::qt
