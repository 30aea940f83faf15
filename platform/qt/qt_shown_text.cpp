// Measuring the texts a window shows (see qt_shown_text.h). Each widget's
// text is placed as its style draws it: in the room the style leaves for
// it, aligned as the widget aligns it, as wide and tall as its font makes it.
#include "platform/qt/qt_shown_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTabBar>
#include <QTableView>

#include <algorithm>
#include <map>

namespace platform::qt {

namespace {

class Measure {
public:
    explicit Measure(const QWidget* window) : window_(window) {}

    void widget(const QWidget* w)
    {
        if (auto* l = qobject_cast<const QLabel*>(w)) label(l);
        else if (auto* b = qobject_cast<const QPushButton*>(w)) pushButton(b);
        else if (auto* b = qobject_cast<const QAbstractButton*>(w)) checkOrRadio(b);
        else if (auto* g = qobject_cast<const QGroupBox*>(w)) groupBox(g);
        else if (auto* t = qobject_cast<const QTabBar*>(w)) tabBar(t);
        else if (auto* v = qobject_cast<const QTableView*>(w)) list(v);
        else if (auto* c = qobject_cast<const QComboBox*>(w)) combo(c);
        else if (auto* e = qobject_cast<const QLineEdit*>(w)) typingArea(w, e->contentsRect());
        else if (auto* e = qobject_cast<const QPlainTextEdit*>(w)) typingArea(w, e->contentsRect());
    }

    std::vector<ShownText> texts;

private:
    // Lays a text of `size` in `room` as `align` says; cut when it does not
    // fit, or when what the widget lies in cuts its place. False for a
    // blank text, which shows nothing.
    bool place(const QWidget* w, const QString& text, QSize size, const QRect& room, Qt::Alignment align,
               const QRect& clip)
    {
        if (text.trimmed().isEmpty()) return false;
        QRect ink = QStyle::alignedRect(w->layoutDirection(), align, size, room);
        ShownText t;
        t.text = text;
        t.widget = w;
        t.cut = size.width() > room.width() || size.height() > room.height() + 1 || !clip.contains(ink);
        // What is cut off is not drawn: only the rest can run into others.
        if (t.cut) ink &= room & clip;
        // The letters: from the capitals' tops to the descenders' ends; the
        // room a line keeps above its capitals is blank.
        const QFontMetrics fm(w->font());
        const QRect letters = ink.adjusted(0, std::max(0, fm.ascent() - fm.capHeight()), 0, 0);
        t.ink = QRect(w->mapTo(window_, letters.topLeft()), letters.size());
        texts.push_back(t);
        return true;
    }
    bool place(const QWidget* w, const QString& text, QSize size, const QRect& room, Qt::Alignment align)
    {
        return place(w, text, size, room, align, visible(w));
    }

    // The part of a widget its parents leave visible, in its own coordinates.
    QRect visible(const QWidget* w) const
    {
        QRect r = w->rect();
        for (const QWidget* p = w; p && p != window_; p = p->parentWidget()) {
            const QWidget* up = p->parentWidget();
            if (!up) break;
            const QRect parentArea(up->mapTo(window_, QPoint(0, 0)), up->size());
            const QRect mine(w->mapTo(window_, r.topLeft()), r.size());
            const QRect both = mine & parentArea;
            r = QRect(w->mapFrom(window_, both.topLeft()), both.size());
        }
        return r;
    }

    static QString withoutMnemonic(QString text)
    {
        QString out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
            out += text[i];
        }
        return out;
    }

    void label(const QLabel* l)
    {
        if (l->text().isEmpty() || !l->pixmap().isNull()) return;
        const bool mnemonic = l->buddy() != nullptr && l->textFormat() != Qt::PlainText;
        const QString text = mnemonic ? withoutMnemonic(l->text()) : l->text();
        QRect room = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        const QFontMetrics fm(l->font());
        QSize size;
        if (l->wordWrap()) {
            size = fm.boundingRect(room, Qt::TextWordWrap | int(l->alignment()), text).size();
            size.setWidth(std::min(size.width(), room.width()));
        } else {
            size = fm.size(0, text);
        }
        place(l, text, size, room, l->alignment());
    }

    void pushButton(const QPushButton* b)
    {
        const QString text = withoutMnemonic(b->text());
        if (text.isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        opt.icon = b->icon();
        opt.iconSize = b->iconSize();
        const QRect room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
        const QFontMetrics fm(b->font());
        QSize size = fm.size(Qt::TextShowMnemonic, b->text());
        // The icon stands before the text, with a few pixels between.
        const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
        const QRect all = QStyle::alignedRect(b->layoutDirection(), Qt::AlignCenter,
                                              QSize(size.width() + icon, size.height()), room);
        if (place(b, text, size, room.adjusted(icon, 0, 0, 0), Qt::AlignCenter) && all.width() > room.width())
            texts.back().cut = true;
    }

    void checkOrRadio(const QAbstractButton* b)
    {
        const QString text = withoutMnemonic(b->text());
        if (text.isEmpty()) return;
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = b->text();
        const bool radio = qobject_cast<const QRadioButton*>(b) != nullptr;
        const QRect room = b->style()->subElementRect(
            radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opt, b);
        const QFontMetrics fm(b->font());
        place(b, text, fm.size(Qt::TextShowMnemonic, b->text()), room, Qt::AlignLeft | Qt::AlignVCenter);
    }

    void groupBox(const QGroupBox* g)
    {
        const QString text = withoutMnemonic(g->title());
        if (text.isEmpty()) return;
        QStyleOptionGroupBox opt;
        opt.initFrom(g);
        opt.text = g->title();
        opt.lineWidth = 1;
        opt.midLineWidth = 0;
        opt.textAlignment = Qt::Alignment(g->alignment());
        opt.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        if (g->isFlat()) opt.features |= QStyleOptionFrame::Flat;
        const QRect room = g->style()->subControlRect(QStyle::CC_GroupBox, &opt, QStyle::SC_GroupBoxLabel, g);
        const QFontMetrics fm(g->font());
        // The title's room is the style's; only the box itself can cut it.
        if (place(g, text, fm.size(Qt::TextShowMnemonic, g->title()), room, Qt::AlignLeft | Qt::AlignVCenter))
            texts.back().cut = !visible(g).contains(room);
    }

    void tabBar(const QTabBar* t)
    {
        const QFontMetrics fm(t->font());
        const int pad = t->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, t) / 2;
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i)) continue;
            const QRect room = t->tabRect(i).adjusted(pad, 0, -pad, 0);
            place(t, withoutMnemonic(t->tabText(i)), fm.size(Qt::TextShowMnemonic, t->tabText(i)), room,
                  Qt::AlignCenter);
        }
    }

    void combo(const QComboBox* c)
    {
        QStyleOptionComboBox opt;
        opt.initFrom(c);
        opt.editable = c->isEditable();
        const QRect room = c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
        const QFontMetrics fm(c->font());
        place(c, c->currentText(), fm.size(0, c->currentText()), room, Qt::AlignLeft | Qt::AlignVCenter);
    }

    void typingArea(const QWidget* w, const QRect& area)
    {
        ShownText t;
        t.text = QStringLiteral("(typing area)");
        t.widget = w;
        t.ink = QRect(w->mapTo(window_, area.topLeft()), area.size());
        texts.push_back(t);
    }

    // The last text placed is seen only where its list shows it.
    void inView(const QWidget* port)
    {
        const QRect shown = visible(port);
        ShownText& t = texts.back();
        t.ink &= QRect(port->mapTo(window_, shown.topLeft()), shown.size());
    }

    // A list's headings and the cells of the rows it shows: each in its
    // column's room, less the margins the style keeps at either side.
    void list(const QTableView* v)
    {
        const QAbstractItemModel* m = v->model();
        if (!m) return;
        const QStyle* style = v->style();
        const QHeaderView* header = v->horizontalHeader();
        if (header->isVisibleTo(window_)) {
            const QFontMetrics fm(header->font());
            const int margin = style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
            for (int col = 0; col < m->columnCount(); ++col) {
                if (header->isSectionHidden(col) || header->sectionSize(col) == 0) continue;
                const QString text = m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
                const int x = header->sectionViewportPosition(col);
                // A heading under a group's heading has the lower row; its
                // width is what can cut it.
                const QRect section(x, 0, header->sectionSize(col), header->height());
                const QRect room = section.adjusted(margin, 0, -margin, 0);
                const auto align = Qt::Alignment(
                    m->headerData(col, Qt::Horizontal, Qt::TextAlignmentRole).toInt() | Qt::AlignVCenter);
                // A list scrolls sideways to its columns: only its width cuts a heading.
                if (place(header->viewport(), text, fm.size(0, text), room, align, section)) inView(header->viewport());
            }
        }
        const QWidget* port = v->viewport();
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, v) + 1;
        for (int row = v->rowAt(0); row >= 0 && row < m->rowCount(); ++row) {
            if (v->rowViewportPosition(row) >= port->height()) break;
            for (int col = 0; col < m->columnCount(); ++col) {
                if (v->isColumnHidden(col)) continue;
                const QModelIndex index = m->index(row, col);
                const QString text = index.data(Qt::DisplayRole).toString();
                if (text.trimmed().isEmpty()) continue;
                const QVariant font = index.data(Qt::FontRole);
                const QFontMetrics fm(font.isValid() ? font.value<QFont>() : v->font());
                QRect room = v->visualRect(index).adjusted(margin, 0, -margin, 0);
                if (!index.data(Qt::DecorationRole).isNull()) room.setLeft(room.left() + v->iconSize().width() + 4);
                const QVariant align = index.data(Qt::TextAlignmentRole);
                const auto alignment = Qt::Alignment(align.isValid() ? align.toInt() : int(Qt::AlignLeft)) |
                                       Qt::AlignVCenter;
                // The list scrolls to its rows and columns: only the cell cuts.
                if (place(port, text, fm.size(0, text), room, alignment, v->visualRect(index))) inView(port);
            }
        }
    }

    const QWidget* window_;
};

// A group's frame lines in its own coordinates, found where its style
// draws them: the group alone is drawn on a colour no style uses, and a
// row or column mostly drawn on is a line, in the runs drawn on. So the
// top line is broken where the title stands on it, and a style that draws
// its frame lower than the group's top is measured as it draws.
std::vector<QRect> linesOf(const QGroupBox* g)
{
    QImage image(g->size(), QImage::Format_RGB32);
    image.fill(QColor(1, 254, 3));
    const_cast<QGroupBox*>(g)->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    // The ground is the colour most of the group shows: the blank, or the
    // group's own background where it fills one.
    std::map<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
    QRgb ground = 0;
    int most = -1;
    for (const auto& [colour, count] : counts)
        if (count > most) most = count, ground = colour;
    const auto drawn = [&](int x, int y) { return image.pixel(x, y) != ground; };
    std::vector<QRect> lines;
    for (int y = 0; y < image.height(); ++y) {
        int count = 0;
        for (int x = 0; x < image.width(); ++x) count += drawn(x, y);
        if (count * 2 < image.width()) continue;
        for (int x = 0; x < image.width();) {
            int end = x;
            while (end < image.width() && drawn(end, y)) ++end;
            if (end - x >= 2) lines.emplace_back(x, y, end - x, 1);
            x = end + 1;
        }
    }
    for (int x = 0; x < image.width(); ++x) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y) count += drawn(x, y);
        if (count * 2 < image.height()) continue;
        for (int y = 0; y < image.height();) {
            int end = y;
            while (end < image.height() && drawn(x, end)) ++end;
            if (end - y >= 2) lines.emplace_back(x, y, 1, end - y);
            y = end + 1;
        }
    }
    return lines;
}

}  // namespace

std::vector<ShownText> shownTexts(const QWidget* window)
{
    Measure m(window);
    if (!window) return {};
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window)) continue;
        m.widget(w);
    }
    return m.texts;
}

std::vector<FrameLine> frameLines(const QWidget* window)
{
    std::vector<FrameLine> found;
    if (!window) return found;
    for (const QGroupBox* g : window->findChildren<QGroupBox*>()) {
        if (!g->isVisibleTo(window)) continue;
        // Only what the group's parent leaves visible of it is drawn.
        const QWidget* up = g->parentWidget();
        const QRect shown = up && up != window ? QRect(up->mapTo(window, QPoint(0, 0)), up->size())
                                               : window->rect();
        for (const QRect& l : linesOf(g)) {
            const QRect line = QRect(g->mapTo(window, l.topLeft()), l.size()) & shown;
            if (!line.isEmpty()) found.push_back({g->title(), line, g});
        }
    }
    return found;
}

std::vector<std::pair<ShownText, FrameLine>> textsOnFrameLines(const std::vector<ShownText>& texts,
                                                               const std::vector<FrameLine>& lines)
{
    std::vector<std::pair<ShownText, FrameLine>> found;
    for (const ShownText& t : texts)
        for (const FrameLine& l : lines) {
            if (t.widget == l.widget || !t.ink.intersects(l.line)) continue;
            // One finding for each text and group, however many of its lines.
            const bool again = std::any_of(found.begin(), found.end(), [&](const auto& f) {
                return f.first.widget == t.widget && f.first.ink == t.ink && f.second.widget == l.widget;
            });
            if (!again) found.emplace_back(t, l);
        }
    return found;
}

std::vector<std::pair<ShownText, ShownText>> overlappingTexts(const std::vector<ShownText>& texts)
{
    std::vector<std::pair<ShownText, ShownText>> found;
    for (std::size_t i = 0; i < texts.size(); ++i)
        for (std::size_t j = i + 1; j < texts.size(); ++j)
            if (texts[i].ink.intersects(texts[j].ink)) found.emplace_back(texts[i], texts[j]);
    return found;
}

}  // namespace platform::qt
