// The group frame of window layouts (see qt_group_frame.h), as a proxy of
// the application's style: only a group box's frame and title are placed
// and drawn otherwise; all else is the application's style.
#include "platform/qt/qt_group_frame.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyleOptionGroupBox>

namespace platform::qt {

namespace {

class DeclaredGroupStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QRect subControlRect(ComplexControl cc, const QStyleOptionComplex* opt, SubControl sc,
                         const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box) return QProxyStyle::subControlRect(cc, opt, sc, widget);
        const QFontMetrics fm(box->fontMetrics);
        const int line = fm.height();
        // The title stands at the top, a few pixels in from the left edge,
        // with a pixel of room on either side where it breaks the line.
        const QRect title(box->rect.left() + Indent, box->rect.top(),
                          box->text.isEmpty() ? 0 : fm.size(Qt::TextShowMnemonic, box->text).width() + 2 * Gap, line);
        switch (sc) {
        case SC_GroupBoxLabel: return title;
        // Without a title the frame starts at the top.
        case SC_GroupBoxFrame: return box->rect.adjusted(0, box->text.isEmpty() ? 0 : line / 2, 0, 0);
        case SC_GroupBoxContents: return box->rect.adjusted(Indent, line, -Indent, -Indent);
        case SC_GroupBoxCheckBox: return {};
        default: return QProxyStyle::subControlRect(cc, opt, sc, widget);
        }
    }

    void drawComplexControl(ComplexControl cc, const QStyleOptionComplex* opt, QPainter* p,
                            const QWidget* widget) const override
    {
        const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(opt);
        if (cc != CC_GroupBox || !box) {
            QProxyStyle::drawComplexControl(cc, opt, p, widget);
            return;
        }
        const QRect title = subControlRect(cc, opt, SC_GroupBoxLabel, widget);
        if (box->subControls & SC_GroupBoxFrame) {
            // An etched line: a dark one with a light one inside it, left
            // out where the title stands. (The style's own group frame
            // keeps its place below the title, whatever rectangle it is given.)
            const QRect frame = subControlRect(cc, opt, SC_GroupBoxFrame, widget).adjusted(0, 0, -1, -1);
            p->save();
            if (!title.isEmpty()) p->setClipRegion(QRegion(box->rect).subtracted(QRegion(title)));
            const QColor ground = box->palette.color(QPalette::Window);
            p->setPen(ground.darker(150));
            if (box->features & QStyleOptionFrame::Flat) p->drawLine(frame.topLeft(), frame.topRight());
            else p->drawRect(frame.adjusted(0, 0, -1, -1));
            p->setPen(ground.lighter(125));
            if (box->features & QStyleOptionFrame::Flat) p->drawLine(frame.topLeft() + QPoint(0, 1), frame.topRight() + QPoint(0, 1));
            else p->drawRect(frame.adjusted(1, 1, 0, 0));
            p->restore();
        }
        if ((box->subControls & SC_GroupBoxLabel) && !box->text.isEmpty()) {
            const QColor colour = box->textColor;
            p->save();
            if (colour.isValid()) p->setPen(colour);
            drawItemText(p, title.adjusted(Gap, 0, -Gap, 0),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, box->palette,
                         box->state & State_Enabled, box->text, colour.isValid() ? QPalette::NoRole : QPalette::WindowText);
            p->restore();
        }
    }

private:
    static constexpr int Indent = 6;
    static constexpr int Gap = 2;
};

QStyle* declaredGroupStyle()
{
    // One style for every group box, made over the application's own style
    // on first use and kept as long as the application.
    static QPointer<QStyle> style;
    if (!style) {
        QStyle* base = QStyleFactory::create(QApplication::style()->name());
        style = new DeclaredGroupStyle(base);
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void frameAsDeclared(QGroupBox* group) { group->setStyle(declaredGroupStyle()); }

}  // namespace platform::qt
