// Dialog-unit conversion and font mapping.
#include "platform/qt/qt_units.h"

#include "platform/qt/qt_text.h"

#include <QFontMetrics>

namespace platform::qt {

Units::Units(const QFont& font)
{
    QFontMetrics fm(font);
    // The average over the alphabet, rounded: steadier than one glyph's width.
    const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    charWidth_ = (fm.horizontalAdvance(alphabet) / 26 + 1) / 2;
    charHeight_ = fm.height();
    if (charWidth_ <= 0) charWidth_ = 6;
    if (charHeight_ <= 0) charHeight_ = 13;
}

int Units::x(int dlu) const { return (dlu * charWidth_ + 2) / 4; }
int Units::y(int dlu) const { return (dlu * charHeight_ + 4) / 8; }
int Units::toDluX(int px) const { return px * 4 / charWidth_; }
int Units::toDluY(int px) const { return px * 8 / charHeight_; }

QRect Units::rect(const Rect& r) const { return QRect(x(r.x), y(r.y), x(r.width), y(r.height)); }

QFont fontFor(const std::string& name, int points, int style)
{
    QString family = toQString(name);
    // Metric-compatible stand-ins for the fonts window declarations name.
    if (family.compare(QStringLiteral("Arial"), Qt::CaseInsensitive) == 0) family = QStringLiteral("Liberation Sans");
    else if (family.isEmpty() || family.compare(QStringLiteral("MS Sans Serif"), Qt::CaseInsensitive) == 0)
        family = QStringLiteral("Liberation Sans");
    QFont f(family, points > 0 ? points : 8);
    f.setStyleHint(QFont::SansSerif);
    // Style: the weight (400 normal, 700 bold) plus 0x2000 underline, 0x1000 italic.
    int weight = style & 0xFFF;
    if (weight >= 600) f.setBold(true);
    if (style & 0x1000) f.setItalic(true);
    if (style & 0x2000) f.setUnderline(true);
    return f;
}

}  // namespace platform::qt
