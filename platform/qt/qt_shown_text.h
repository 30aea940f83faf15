// Where a window shows its texts, measured with the fonts and the style its
// widgets draw with: the labels, the captions of boxes, buttons, radios and
// check boxes, tabs, list headings and cells, and the boxes entries type in.
// What a reader needs to see whether two texts run into each other or a
// text is cut off by the control that shows it.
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

}  // namespace platform::qt
