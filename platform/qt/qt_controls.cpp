// Controls on Qt: the widget of each control type, how each property shows
// on it, and which of its signals report the user's actions to the core.
// Signals that fire for the program's own changes too are guarded by
// updating_, so only the user's actions reach the core.
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_button_focus.h"
#include "platform/qt/qt_group_frame.h"
#include "platform/qt/qt_keys.h"
#include "platform/qt/qt_list_model.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"
#include "platform/windows/window_thread.h"
#include "platform/values/picture.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelection>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTabBar>
#include <QTableView>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace platform::qt {

namespace {

// A colour from the program's BGR number; -1 is "none".
QColor colorOf(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

// A region: an invisible area that reports clicks.
class Region final : public QWidget {
public:
    using QWidget::QWidget;
    std::function<void()> onClick;
protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && onClick) onClick();
    }
};

// A list's column headings with the headings of its column groups above
// them: a group's heading spans its columns; a column outside any group,
// or a group whose columns have no headings of their own, takes both rows.
class GroupedHeader final : public QHeaderView {
public:
    explicit GroupedHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {}
    void setFormat(const ListFormat& format) { format_ = format; }
    bool grouped() const { return !format_.groups.empty(); }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override
    {
        const ListGroup* g = groupOf(logicalIndex);
        if (!g) {
            QHeaderView::paintSection(painter, rect, logicalIndex);
            return;
        }
        const int half = rect.height() / 2;
        bool ownHeadings = false;
        for (int k = g->firstColumn; k <= g->lastColumn; ++k)
            ownHeadings = ownHeadings || !format_.columns[std::size_t(k)].header.empty();
        const int left = sectionViewportPosition(g->firstColumn);
        const int right = sectionViewportPosition(g->lastColumn) + sectionSize(g->lastColumn);
        QRect band(left, rect.top(), right - left, ownHeadings ? half : rect.height());
        painter->save();
        painter->setClipRect(rect);
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = band;
        opt.text = toQString(g->header);
        opt.textAlignment = Qt::AlignCenter;
        opt.section = logicalIndex;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        style()->drawControl(QStyle::CE_Header, &opt, painter, this);
        painter->restore();
        if (ownHeadings) QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logicalIndex);
    }

private:
    const ListGroup* groupOf(int column) const
    {
        if (column < 0 || column >= int(format_.columns.size())) return nullptr;
        const int g = format_.columns[std::size_t(column)].group;
        return g >= 1 && g <= int(format_.groups.size()) ? &format_.groups[std::size_t(g - 1)] : nullptr;
    }
    ListFormat format_;
};

// A list whose right and double clicks carry the program's key codes.
class ListView final : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void(int row, int keycode, int column)> onRow;
    bool marking = false;   // the rows' marks are the program's: clicks carry Ctrl and Shift
protected:
    void mousePressEvent(QMouseEvent* e) override
    {
        QTableView::mousePressEvent(e);
        QModelIndex i = indexAt(e->pos());
        int code = keyCodeOf(e->button(), Clicks::Single);
        if (marking && code == Key::MouseLeft) {
            if (e->modifiers() & Qt::ControlModifier) code += Key::Ctrl;
            if (e->modifiers() & Qt::ShiftModifier) code += Key::Shift;
        }
        if (i.isValid() && onRow) onRow(i.row() + 1, code, i.column() + 1);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override
    {
        QModelIndex i = indexAt(e->pos());
        if (i.isValid() && onRow) onRow(i.row() + 1, keyCodeOf(e->button(), Clicks::Double), i.column() + 1);
    }
};

}  // namespace

// An image lies under the controls beside it (a button's picture under its
// button), yet over the sheet or group it lies on: their widgets are its
// siblings, and one that paints its background (a coloured tab) would
// hide it. So the enclosing ones go beneath it, the outermost lowest.
void QtWindow::stackImage(const Control& c, QWidget* image)
{
    image->lower();
    for (const Control* p = window_.control(c.parent); p; p = window_.control(p->parent))
        if (QWidget* below = controlWidget(p->feq); below && below->parentWidget() == image->parentWidget()) below->lower();
}

QRect QtWindow::placeOf(const Control& c) const { return units_.rect(c.d.at); }

QWidget* QtWindow::parentFor(const Control& c) const
{
    // Controls of a toolbar sit on its bar; every other control on the client.
    for (const Control* p = window_.control(c.parent); p; p = window_.control(p->parent))
        if (p->type() == ControlType::Toolbar) {
            auto it = items_.find(p->feq);
            if (it != items_.end() && it->second.widget) return it->second.widget;
        }
    return client_;
}

void QtWindow::createMenuItem(Control& c)
{
    Item& item = items_[c.feq];
    if (c.type() == ControlType::Menubar) {
        if (!menuBar_) {
            menuBar_ = new QMenuBar(body_);
            if (auto* l = qobject_cast<QVBoxLayout*>(body_->layout())) l->insertWidget(0, menuBar_);
        }
        return;
    }
    const Control* parent = window_.control(c.parent);
    auto pit = parent ? items_.find(parent->feq) : items_.end();
    QMenu* parentMenu = pit != items_.end() ? pit->second.menu.data() : nullptr;
    if (c.type() == ControlType::Menu) {
        QMenu* m = parentMenu ? parentMenu->addMenu(toQString(c.d.text)) : menuBar_->addMenu(toQString(c.d.text));
        item.menu = m;
        return;
    }
    // An item: of a menu, or straight on the menu bar.
    QAction* a = nullptr;
    if (c.d.separator) a = parentMenu ? parentMenu->addSeparator() : menuBar_->addSeparator();
    else a = parentMenu ? parentMenu->addAction(toQString(c.d.text)) : menuBar_->addAction(toQString(c.d.text));
    item.action = a;
    if (c.d.separator) return;
    a->setStatusTip(toQString(c.d.msg));
    if (c.d.key) {
        int k = c.d.key & 0xFF;
        int q = k >= Key::F1 && k <= Key::F12 ? Qt::Key_F1 + (k - Key::F1) : k;
        if (c.d.key & Key::Ctrl) q |= Qt::CTRL;
        if (c.d.key & Key::Shift) q |= Qt::SHIFT;
        if (c.d.key & Key::Alt) q |= Qt::ALT;
        a->setShortcut(QKeySequence(q));
        // The item's key works while the item is hidden too, as long as it
        // is enabled (refreshStates switches between the two actions): on
        // the frame wherever its keyboard is, on another window while the
        // keyboard is inside it. It reaches the window as the key itself,
        // whose rules press a hidden item (WindowInput::key).
        QWidget* holder = main_ ? main_.data() : body_.data();
        if (holder) {
            auto* key = new QAction(holder);
            key->setShortcut(a->shortcut());
            key->setShortcutContext(main_ ? Qt::WindowShortcut : Qt::WidgetWithChildrenShortcut);
            key->setEnabled(false);
            holder->addAction(key);
            const int code = c.d.key;
            connect(key, &QAction::triggered, this, [this, code] {
                if (updating_) return;
                display_.userChose(window_);
                WindowInput(window_).key(code);
            });
            item.keyAction = key;
        }
    }
    int feq = c.feq;
    connect(a, &QAction::triggered, this, [this, feq] {
        if (updating_) return;
        display_.userChose(window_);
        WindowInput(window_).press(feq);
    });
}

void QtWindow::createControl(Control& c)
{
    bool was = updating_;
    updating_ = true;
    int feq = c.feq;
    QWidget* parent = parentFor(c);
    QWidget* w = nullptr;
    Item& item = items_[feq];
    switch (c.type()) {
    case ControlType::Menubar: case ControlType::Menu: case ControlType::Item:
        createMenuItem(c);
        updating_ = was;
        return;
    case ControlType::Toolbar: {
        auto* bar = new QWidget();
        bar->setFixedHeight(units_.y(c.d.at.height > 0 ? c.d.at.height : 16));
        // Its controls are placed in it, not laid out: it takes the frame's width.
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        if (main_) {
            auto* tb = main_->addToolBar(QStringLiteral("Toolbar"));
            tb->setMovable(false);
            // The right button belongs to the program (a tool's "What's This?"),
            // never to Qt's own menu of the frame's bars.
            tb->setContextMenuPolicy(Qt::PreventContextMenu);
            tb->addWidget(bar);
        } else if (auto* l = qobject_cast<QVBoxLayout*>(body_->layout())) {
            l->insertWidget(menuBar_ ? 1 : 0, bar);
        }
        item.widget = bar;
        updating_ = was;
        return;
    }
    case ControlType::String: case ControlType::Prompt: {
        auto* l = new QLabel(parent);
        l->setTextFormat(Qt::PlainText);
        w = l;
        break;
    }
    case ControlType::Entry: {
        auto* e = new QLineEdit(parent);
        connect(e, &QLineEdit::textEdited, this, [this, feq](const QString& t) { WindowInput(window_).text(feq, fromQString(t)); });
        connect(e, &QLineEdit::editingFinished, this, [this, feq] {
            const Control* k = window_.control(feq);
            if (!updating_ && k && k->changed && !leftTextWaits()) WindowInput(window_).accept(feq, std::exchange(leaving_, 0));
        });
        w = e;
        break;
    }
    case ControlType::Text: {
        auto* t = new QPlainTextEdit(parent);
        connect(t, &QPlainTextEdit::textChanged, this, [this, feq, t] {
            if (!updating_) WindowInput(window_).text(feq, fromQString(t->toPlainText()));
        });
        // Its text area takes the mouse (the right button, its menu) in its stead.
        watch(t->viewport(), feq);
        w = t;
        break;
    }
    case ControlType::Spin: {
        auto* s = new QSpinBox(parent);
        connect(s, &QSpinBox::valueChanged, this, [this, feq](int v) {
            if (!updating_) WindowInput(window_).spin(feq, std::to_string(v));
        });
        w = s;
        break;
    }
    case ControlType::Check: {
        auto* b = new QCheckBox(parent);
        connect(b, &QCheckBox::clicked, this, [this, feq](bool on) { WindowInput(window_).check(feq, on); });
        w = b;
        break;
    }
    case ControlType::Option: {
        auto* g = new QGroupBox(parent);
        frameAsDeclared(g);
        item.group = new QButtonGroup(this);
        w = g;
        break;
    }
    case ControlType::Group: {
        auto* g = new QGroupBox(parent);
        frameAsDeclared(g);
        w = g;
        break;
    }
    case ControlType::Radio: {
        auto* r = new QRadioButton(parent);
        if (auto pit = items_.find(c.parent); pit != items_.end() && pit->second.group) pit->second.group->addButton(r);
        connect(r, &QRadioButton::clicked, this, [this, feq] { WindowInput(window_).radio(feq); });
        w = r;
        break;
    }
    case ControlType::Button: {
        auto* b = new QPushButton(parent);
        // A toolbar's button is the mouse's alone: Qt would hand it the
        // keyboard as its window comes forward, and Return there would press it.
        if (!takesKeyboard(window_, feq)) b->setFocusPolicy(Qt::NoFocus);
        else showsKeyboard(b);
        connect(b, &QPushButton::clicked, this, [this, feq] {
            display_.userChose(window_);
            WindowInput(window_).press(feq);
        });
        w = b;
        break;
    }
    case ControlType::List: case ControlType::Combo: {
        if (c.d.drop || c.type() == ControlType::Combo) {
            auto* cb = new QComboBox(parent);
            item.model = new ListModel(window_, c, cb);
            cb->setModel(item.model);
            connect(cb, &QComboBox::activated, this, [this, feq](int i) { WindowInput(window_).row(feq, i + 1); });
            w = cb;
            break;
        }
        auto* v = new ListView(parent);
        v->setHorizontalHeader(new GroupedHeader(v));
        item.model = new ListModel(window_, c, v);
        v->setModel(item.model);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setSelectionMode(c.d.mark ? QAbstractItemView::NoSelection : QAbstractItemView::SingleSelection);
        v->marking = bool(c.d.mark);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A list is one stop of the window's Tab order: the arrow keys move
        // within it, Tab and Shift+Tab leave it.
        v->setTabKeyNavigation(false);
        v->verticalHeader()->hide();
        v->verticalHeader()->setDefaultSectionSize(units_.y(ListRowHeight));
        v->horizontalHeader()->setFixedHeight(units_.y(ListRowHeight));
        v->setShowGrid(false);
        v->onRow = [this, feq](int row, int keycode, int column) {
            WindowInput(window_).row(feq, row, keycode, column);
            // The click changed the marks: the list shows them at once.
            if (Control* c = window_.control(feq); c && c->d.mark) applyList(*c);
        };
        if (c.d.imm) {
            // A page-loaded list: its own scroll bar reports to the program.
            v->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            auto* sb = new QScrollBar(Qt::Vertical, parent);
            sb->setRange(0, 100);
            sb->setPageStep(10);
            connect(sb, &QScrollBar::actionTriggered, this, [this, feq, sb](int action) {
                if (updating_) return;
                switch (action) {
                case QAbstractSlider::SliderSingleStepAdd: WindowInput(window_).scroll(feq, Event::ScrollDown); break;
                case QAbstractSlider::SliderSingleStepSub: WindowInput(window_).scroll(feq, Event::ScrollUp); break;
                case QAbstractSlider::SliderPageStepAdd: WindowInput(window_).scroll(feq, Event::PageDown); break;
                case QAbstractSlider::SliderPageStepSub: WindowInput(window_).scroll(feq, Event::PageUp); break;
                case QAbstractSlider::SliderToMinimum: WindowInput(window_).scroll(feq, Event::ScrollTop); break;
                case QAbstractSlider::SliderToMaximum: WindowInput(window_).scroll(feq, Event::ScrollBottom); break;
                default: break;
                }
                Q_UNUSED(sb);
            });
            connect(sb, &QScrollBar::sliderReleased, this, [this, feq, sb] { WindowInput(window_).thumb(feq, sb->sliderPosition()); });
            item.extra = sb;
        }
        // The mouse over the rows: the cell under it is the window's to know.
        v->viewport()->setMouseTracking(true);
        watch(v->viewport(), feq);
        w = v;
        break;
    }
    case ControlType::Sheet: {
        auto* frame = new QFrame(parent);
        frame->setFrameShape(QFrame::StyledPanel);
        auto* bar = new QTabBar(parent);
        bar->setDrawBase(false);
        bar->setExpanding(false);   // tabs as wide as their text
        connect(bar, &QTabBar::tabBarClicked, this, [this, feq](int index) {
            if (index >= 0) WindowInput(window_).tab(feq, index + 1);
        });
        // The window's own keys reach the page through the window
        // (qt_keyboard.cpp); a page the bar changes to by itself (the mouse
        // wheel) is chosen as a click chooses it.
        connect(bar, &QTabBar::currentChanged, this, [this, feq](int index) {
            if (!updating_ && index >= 0) WindowInput(window_).tab(feq, index + 1);
        });
        // The bar is the sheet's own part: What's This? on it asks about
        // the sheet (nothing else of the bar is watched).
        feqOf_[bar] = feq;
        bar->installEventFilter(this);
        item.extra = bar;
        w = frame;
        break;
    }
    case ControlType::Tab: {
        if (auto pit = items_.find(c.parent); pit != items_.end())
            if (auto* bar = qobject_cast<QTabBar*>(pit->second.extra.data())) bar->addTab(toQString(c.d.text));
        updating_ = was;
        return;
    }
    case ControlType::Image: {
        auto* l = new QLabel(parent);
        // An image (a button's picture laid under it) never takes the mouse.
        l->setAttribute(Qt::WA_TransparentForMouseEvents);
        stackImage(c, l);
        w = l;
        break;
    }
    case ControlType::Box: {
        auto* f = new QFrame(parent);
        f->setFrameShape(QFrame::Box);
        w = f;
        break;
    }
    case ControlType::Line: {
        auto* f = new QFrame(parent);
        f->setFrameShape(c.d.at.width >= c.d.at.height ? QFrame::HLine : QFrame::VLine);
        w = f;
        break;
    }
    case ControlType::Region: {
        auto* r = new Region(parent);
        r->onClick = [this, feq] { WindowInput(window_).press(feq); };
        w = r;
        break;
    }
    case ControlType::Progress: w = new QProgressBar(parent); break;
    case ControlType::Custom: {
        auto factory = c.d.custom ? display_.customFactory(c.d.custom->kind()) : nullptr;
        w = factory ? factory(parent, window_, c) : new QWidget(parent);
        break;
    }
    case ControlType::None: break;
    }
    if (!w) {
        updating_ = was;
        return;
    }
    item.widget = w;
    w->setGeometry(placeOf(c));
    watch(w, feq);
    applyText(c);
    applyFont(c);
    applyValue(c);
    apply(c, Prop::Tip);
    if (c.type() == ControlType::Sheet) applySheet(c);
    if (c.type() == ControlType::List) applyList(c);
    w->setVisible(window_.visible(feq));
    w->setEnabled(window_.enabled(feq));
    updating_ = was;
}

void QtWindow::destroyControl(Control& c)
{
    auto it = items_.find(c.feq);
    if (it == items_.end()) return;
    updating_ = true;
    Item& item = it->second;
    std::erase_if(feqOf_, [&](const auto& watched) { return watched.second == c.feq; });
    delete item.widget.data();
    delete item.extra.data();
    delete item.action.data();
    delete item.keyAction.data();
    delete item.menu.data();
    items_.erase(it);
    updating_ = false;
}

void QtWindow::applyText(Control& c)
{
    auto it = items_.find(c.feq);
    if (it == items_.end()) return;
    Item& item = it->second;
    QString text = toQString(c.d.text);
    if (item.action) { item.action->setText(text); return; }
    if (item.menu) { item.menu->setTitle(text); return; }
    QWidget* w = item.widget;
    if (!w) {
        // A tab's text lives on its sheet's bar.
        if (c.type() == ControlType::Tab)
            if (auto pit = items_.find(c.parent); pit != items_.end())
                if (auto* bar = qobject_cast<QTabBar*>(pit->second.extra.data())) {
                    const Control* sheet = window_.control(c.parent);
                    for (std::size_t i = 0; sheet && i < sheet->children.size(); ++i)
                        if (sheet->children[i] == c.feq) bar->setTabText(static_cast<int>(i), text);
                }
        return;
    }
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        b->setText(text);
        if (c.type() == ControlType::Button && !c.d.icon.empty())
            if (QString icon = pictureFile(c.d.icon); !icon.isEmpty()) b->setIcon(QIcon(icon));
        if (auto* pb = qobject_cast<QPushButton*>(w)) pb->setDefault(c.d.isDefault);
    } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
        g->setTitle(text);
    } else if (c.type() == ControlType::Image) {
        auto* l = static_cast<QLabel*>(w);
        // A metafile is a drawing without a size of its own: it fills its
        // control, as a stretched picture does. An icon holds several sizes:
        // the one that fits the control is shown, never one cut at its edge.
        const QString file = pictureFile(c.d.text);
        const QString name = toQString(c.d.text).toLower();
        const bool metafile = name.endsWith(QLatin1String(".wmf")) || name.endsWith(QLatin1String(".emf"));
        QPixmap pm;
        if (const QSize place = placeOf(c).size();
            name.endsWith(QLatin1String(".ico")) && !c.d.stretch && !place.isEmpty()) {
            const QIcon icon(file);
            pm = icon.pixmap(icon.actualSize(place));
        } else {
            pm = QPixmap(file);
        }
        l->setScaledContents(c.d.stretch || metafile);
        l->setPixmap(pm);
    } else if (c.type() == ControlType::Prompt) {
        // A prompt's "&" marks the mnemonic of the control after it: Qt
        // underlines it and Alt+letter moves there through the buddy.
        auto* l = static_cast<QLabel*>(w);
        l->setTextFormat(Qt::AutoText);
        l->setText(text);
        const auto& order = window_.order();
        auto at = std::find(order.begin(), order.end(), c.feq);
        if (at != order.end() && at + 1 != order.end())
            if (QWidget* next = controlWidget(*(at + 1))) l->setBuddy(next);
    }
}

void QtWindow::applyValue(Control& c)
{
    auto it = items_.find(c.feq);
    if (it == items_.end() || !it->second.widget) return;
    QWidget* w = it->second.widget;
    QString screen = toQString(c.screen);
    // Numbers stand at the right of their field, as their picture lays them out.
    bool right = !c.d.picture.empty() && Picture::cached(c.d.picture).rightAligned();
    switch (c.type()) {
    case ControlType::String: {
        auto* l = static_cast<QLabel*>(w);
        l->setText(screen);
        l->setAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        fitString(c);
        break;
    }
    case ControlType::Entry: {
        // Each property is set only when it changes: Qt sets the text again
        // for a new length limit, which loses the selection a SELECT made.
        auto* e = static_cast<QLineEdit*>(w);
        if (e->text() != screen) e->setText(screen);
        if (const Qt::Alignment a = (right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter; e->alignment() != a)
            e->setAlignment(a);
        if (const auto echo = c.d.password ? QLineEdit::Password : QLineEdit::Normal; e->echoMode() != echo)
            e->setEchoMode(echo);
        if (e->isReadOnly() != c.d.readOnly) e->setReadOnly(c.d.readOnly);
        // A text picture limits what can be typed, as the runtime's entries
        // do; wider text is refused by the window, never cut quietly.
        const int limit = typedTextLimit(c);
        if (const int length = limit > 0 ? limit : 32767; e->maxLength() != length) e->setMaxLength(length);   // 32767: Qt's own "no limit"
        break;
    }
    case ControlType::Text: {
        auto* t = static_cast<QPlainTextEdit*>(w);
        if (t->toPlainText() != screen) t->setPlainText(screen);
        t->setReadOnly(c.d.readOnly);
        break;
    }
    case ControlType::Spin: {
        auto* s = static_cast<QSpinBox*>(w);
        if (c.d.rangeHigh > c.d.rangeLow) s->setRange(c.d.rangeLow, c.d.rangeHigh);
        else s->setRange(-999999999, 999999999);
        s->setSingleStep(c.d.step > 0 ? c.d.step : 1);
        s->setValue(static_cast<int>(textToNumber(c.screen).toInteger()));
        break;
    }
    case ControlType::Check: static_cast<QCheckBox*>(w)->setChecked(c.screen == "1"); break;
    case ControlType::Option: {
        int ordinal = 0;
        for (int r : c.children) {
            const Control* radio = window_.control(r);
            if (!radio || radio->type() != ControlType::Radio) continue;
            ++ordinal;
            if (auto* rb = qobject_cast<QRadioButton*>(controlWidget(r))) {
                // Exclusive groups cannot show "none": switch it off for that moment.
                auto* g = it->second.group.data();
                if (g) g->setExclusive(false);
                rb->setChecked(ordinal == c.selected);
                if (g) g->setExclusive(true);
            }
        }
        break;
    }
    case ControlType::Progress: {
        auto* p = static_cast<QProgressBar*>(w);
        p->setRange(c.d.rangeLow, c.d.rangeHigh > c.d.rangeLow ? c.d.rangeHigh : 100);
        p->setValue(c.progress);
        break;
    }
    case ControlType::List: case ControlType::Combo:
        applyList(c);
        break;
    default: break;
    }
}

int QtWindow::textWidth(const Control& c, const std::string& text) const
{
    // The font the control's widget draws with, when it has one.
    const WindowData& d = window_.data();
    const QWidget* widget = controlWidget(c.feq);
    const QFontMetrics fm = widget ? widget->fontMetrics()
                                   : QFontMetrics(fontFor(c.d.fontName.empty() ? d.fontName : c.d.fontName,
                                                          c.d.fontSize ? c.d.fontSize : d.fontSize, c.d.fontStyle));
    const int px = fm.horizontalAdvance(toQString(text));
    return (units_.toDluX(px * 4) + 3) / 4 + (px > 0 ? 1 : 0);
}

void QtWindow::applyFont(Control& c)
{
    QWidget* w = controlWidget(c.feq);
    if (!w) return;
    if (!c.d.fontName.empty() || c.d.fontSize || c.d.fontStyle) {
        const WindowData& d = window_.data();
        w->setFont(fontFor(c.d.fontName.empty() ? d.fontName : c.d.fontName, c.d.fontSize ? c.d.fontSize : d.fontSize,
                           c.d.fontStyle));
    }
    // A control's colours are those of a usable control: disabled, it is
    // drawn in the style's greyed colours, so that it looks what it is.
    QPalette pal = w->palette();
    const auto usable = [&pal](QPalette::ColorRole role, int color) {
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
            pal.setColor(group, role, colorOf(color));
    };
    if (c.d.fontColor >= 0) {
        usable(QPalette::WindowText, c.d.fontColor);
        usable(QPalette::ButtonText, c.d.fontColor);
        usable(QPalette::Text, c.d.fontColor);
    }
    if (c.d.color >= 0) {
        usable(QPalette::Window, c.d.color);
        usable(QPalette::Base, c.d.color);
        usable(QPalette::Button, c.d.color);
        w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
    if (auto* pb = qobject_cast<QPushButton*>(w)) pb->setFlat(c.d.flat || c.d.transparent);
    if (c.d.transparent) {
        // Whatever lies under the control (a button's picture) shows through.
        w->setAutoFillBackground(false);
        w->setAttribute(Qt::WA_TranslucentBackground);
    }
    if (c.type() == ControlType::Toolbar) paintWallpaper(w, -1, c.d.wallpaper, c.d.centered, c.d.tiled);
}

void QtWindow::applyList(Control& c)
{
    auto it = items_.find(c.feq);
    if (it == items_.end()) return;
    Item& item = it->second;
    if (auto* cb = qobject_cast<QComboBox*>(item.widget.data())) {
        if (item.model) item.model->reload();
        cb->setCurrentIndex(c.selected - 1);
        return;
    }
    auto* v = qobject_cast<QTableView*>(item.widget.data());
    if (!v) return;
    // The marks are read through the program's queue: as the window's thread.
    const AsWindowThread asThread(window_);
    if (item.model) item.model->reload();
    bool headers = c.columns.hasHeaders();
    v->horizontalHeader()->setVisible(headers);
    if (auto* grouped = dynamic_cast<GroupedHeader*>(v->horizontalHeader())) {
        grouped->setFormat(c.columns);
        // Grouped headings take two rows unless every heading is a group's.
        const bool twoRows = grouped->grouped() &&
                             std::any_of(c.columns.columns.begin(), c.columns.columns.end(),
                                         [](const ListColumn& col) { return !col.header.empty(); });
        grouped->setFixedHeight(units_.y(ListRowHeight) * (twoRows ? 2 : 1));
    }
    for (std::size_t k = 0; k < c.columns.columns.size(); ++k) {
        int width = c.columns.columns[k].width;
        v->setColumnHidden(static_cast<int>(k), width == 0);
        if (width > 0) v->setColumnWidth(static_cast<int>(k), units_.x(width));
    }
    // The last column runs to the list's right edge.
    v->horizontalHeader()->setStretchLastSection(true);
    if (c.d.marked) {
        // A marking list shows its marked rows selected.
        v->clearSelection();
        QItemSelection marked;
        for (int r = 1; r <= item.model->rowCount(); ++r)
            if (c.d.marked(r)) marked.select(item.model->index(r - 1, 0), item.model->index(r - 1, item.model->columnCount() - 1));
        v->selectionModel()->select(marked, QItemSelectionModel::Select);
        if (c.selected >= 1) v->selectionModel()->setCurrentIndex(item.model->index(c.selected - 1, 0), QItemSelectionModel::NoUpdate);
    } else if (c.selected >= 1) {
        v->selectRow(c.selected - 1);
    } else {
        v->clearSelection();
    }
    if (auto* sb = qobject_cast<QScrollBar*>(item.extra.data())) {
        QRect r = placeOf(c);
        int sw = sb->sizeHint().width();
        v->setGeometry(r.adjusted(0, 0, -sw, 0));
        sb->setGeometry(r.right() - sw + 1, r.top(), sw, r.height());
        sb->setValue(c.vscrollPos);
        sb->setVisible(c.d.vscroll && window_.visible(c.feq));
    }
}

bool sheetShowsTabs(const Window& w, const Control& sheet)
{
    if (sheet.d.wizard) return false;
    if (sheet.children.size() != 1) return true;
    const Control* tab = w.control(sheet.children.front());
    if (!tab) return true;
    const std::string& text = tab->d.text;
    // A lone tab without a text, or with a designer's "Tab N", names nothing.
    if (text.find_first_not_of(' ') == std::string::npos) return false;
    const bool placeholder = text.size() > 4 && text.compare(0, 4, "Tab ") == 0 &&
                             text.find_first_not_of("0123456789", 4) == std::string::npos;
    return !placeholder;
}

void QtWindow::applySheet(Control& c)
{
    auto it = items_.find(c.feq);
    if (it == items_.end()) return;
    auto* bar = qobject_cast<QTabBar*>(it->second.extra.data());
    QWidget* frame = it->second.widget;
    if (!bar || !frame) return;
    QRect r = placeOf(c);
    const bool tabs = sheetShowsTabs(window_, c);
    int barHeight = tabs ? bar->sizeHint().height() : 0;
    bar->setGeometry(r.left(), r.top(), r.width(), barHeight);
    bar->setVisible(tabs && window_.visible(c.feq));
    frame->setGeometry(r.adjusted(0, barHeight, 0, 0));
    for (std::size_t i = 0; i < c.children.size(); ++i)
        if (const Control* tab = window_.control(c.children[i]))
            bar->setTabVisible(static_cast<int>(i), !tab->d.hide);
    if (c.selected >= 1) bar->setCurrentIndex(c.selected - 1);
}

void QtWindow::apply(Control& c, Prop what)
{
    bool was = updating_;
    updating_ = true;
    QWidget* w = controlWidget(c.feq);
    auto it = items_.find(c.feq);
    switch (what) {
    case Prop::Hide: case Prop::Disable:
        refreshStates();
        if (c.type() == ControlType::Tab) if (Control* s = window_.control(c.parent)) applySheet(*s);
        break;
    case Prop::Selected:
        if (c.type() == ControlType::Sheet) { applySheet(c); refreshStates(); }
        else applyValue(c);
        break;
    case Prop::Xpos: case Prop::Ypos: case Prop::Width: case Prop::Height:
        if (w) w->setGeometry(placeOf(c));
        if (c.type() == ControlType::String) fitString(c);
        if (c.type() == ControlType::Sheet) applySheet(c);
        if (c.type() == ControlType::List) applyList(c);
        break;
    case Prop::Text: case Prop::Icon: case Prop::Default: case Prop::Stretch:
        applyText(c);
        break;
    case Prop::FontName: case Prop::FontSize: case Prop::FontColor: case Prop::FontStyle: case Prop::Color:
    case Prop::Flat: case Prop::Transparent: case Prop::Wallpaper: case Prop::Centered: case Prop::Tiled:
        applyFont(c);
        if (c.type() == ControlType::String) fitString(c);
        break;
    case Prop::Tip:
        if (w) w->setToolTip(toQString(c.d.tip));
        if (it != items_.end() && it->second.action) it->second.action->setToolTip(toQString(c.d.tip));
        break;
    case Prop::Cursor:
        if (w) {
            if (c.d.cursor == Cursor::Cross) w->setCursor(Qt::CrossCursor);
            else if (c.d.cursor == Cursor::Hand || c.d.cursor.find("hand") != std::string::npos) w->setCursor(Qt::PointingHandCursor);
            else w->unsetCursor();
        }
        break;
    case Prop::Wizard:
        applySheet(c);
        break;
    case Prop::Format:
        applyList(c);
        break;
    case Prop::VScroll: case Prop::VScrollPos: case Prop::Items:
    case Prop::StyleFontColor: case Prop::StyleFontStyle: case Prop::ColumnStyle:
        applyList(c);
        break;
    default:
        applyValue(c);
        break;
    }
    updating_ = was;
}

}  // namespace platform::qt
