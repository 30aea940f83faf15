// The keyboard's mark on a push button (see qt_button_focus.h), as a proxy
// of the application's style.
#include "platform/qt/qt_button_focus.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QStyleOption>

namespace platform::qt {

namespace {

class KeyboardButtonStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption* opt, QPainter* p,
                     const QWidget* widget) const override
    {
        QProxyStyle::drawControl(element, opt, p, widget);
        if (element != CE_PushButton || !(opt->state & State_HasFocus)) return;
        const QRect inside = subElementRect(SE_PushButtonFocusRect, opt, widget).adjusted(0, 0, -1, -1);
        p->save();
        QPen dots(opt->palette.color(QPalette::ButtonText));
        dots.setStyle(Qt::DotLine);
        p->setPen(dots);
        p->setBrush(Qt::NoBrush);
        p->drawRect(inside);
        p->restore();
    }
};

QStyle* keyboardButtonStyle()
{
    // One style for every button, made over the application's own style on
    // first use and kept as long as the application.
    static QPointer<QStyle> style;
    if (!style) {
        style = new KeyboardButtonStyle(QStyleFactory::create(QApplication::style()->name()));
        style->setParent(qApp);
    }
    return style;
}

}  // namespace

void showsKeyboard(QPushButton* button) { button->setStyle(keyboardButtonStyle()); }

}  // namespace platform::qt
