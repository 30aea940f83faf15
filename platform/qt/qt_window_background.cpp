// A window's background: its colour and its wallpaper, painted on its
// client area beneath the controls (see qt_window.h).
//
// It is painted, never given as a style sheet. A style sheet on the client
// area reaches every control on it, and each time Qt replaces one, the
// controls that take the window's font lose it for the application's: a
// style dresses a window one property at a time (its wallpaper, then its
// colour), so every text of a styled window came out wider than the place
// its control keeps for it, and was cut.
#include "platform/qt/qt_window.h"

#include "platform/qt/qt_text.h"

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>

namespace platform::qt {

namespace {

// What a widget's background shows; a child of the widget, which paints it
// first on each of the widget's paint events, under its children.
class Background final : public QObject {
public:
    explicit Background(QWidget* w) : QObject(w) { w->installEventFilter(this); }

    QColor color;       // invalid: none
    QPixmap picture;    // null: none
    bool centered = false, tiled = false;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) paint(static_cast<QWidget*>(watched));
        return false;
    }

private:
    void paint(QWidget* w) const
    {
        if (!color.isValid() && picture.isNull()) return;
        QPainter p(w);
        const QRect all = w->rect();
        if (color.isValid()) p.fillRect(all, color);
        if (picture.isNull()) return;
        if (tiled) p.drawTiledPixmap(all, picture);
        else if (centered) p.drawPixmap(QStyle::alignedRect(w->layoutDirection(), Qt::AlignCenter, picture.size(), all), picture);
        else p.drawPixmap(all, picture);
    }
};

Background& backgroundOf(QWidget* w)
{
    for (QObject* child : w->children())
        if (auto* b = dynamic_cast<Background*>(child)) return *b;
    return *new Background(w);
}

}  // namespace

void paintBackground(QWidget* w, int color, const std::string& wallpaper, bool centered, bool tiled)
{
    if (!w) return;
    Background& b = backgroundOf(w);
    b.color = color >= 0 ? QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF) : QColor();
    const QString file = pictureFile(wallpaper);
    b.picture = file.isEmpty() ? QPixmap() : QPixmap(file);
    b.centered = centered;
    b.tiled = tiled;
    w->update();
}

}  // namespace platform::qt
