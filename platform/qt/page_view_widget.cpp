// Drawing a page view with Qt (see page_view_widget.h).
#include "platform/qt/page_view_widget.h"

#include "platform/windows/message_box.h"
#include "platform/windows/window_input.h"
#include "platform/reports/page_file.h"
#include "platform/qt/page_render.h"
#include "platform/qt/qt_display.h"
#include "platform/qt/qt_text.h"

#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>

#include <algorithm>
#include <set>

namespace platform::qt {

namespace {

// The pages' own surface inside the scroll area.
class Canvas final : public QWidget {
public:
    explicit Canvas(PageViewWidget& owner) : QWidget(nullptr), owner_(owner) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const PageView& view = owner_.view();
        if (view.zoomed()) {
            drawPage(p, view.zoomPage(), pixels(view.zoomRect()), Fit::Width);
            return;
        }
        for (const PageView::Cell& cell : view.cells())
            if (cell.page != 0) drawPage(p, cell.page, pixels(cell.at), Fit::Framed);
    }

    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton) owner_.clicked(e->position().toPoint());
    }

    // The control's cursor (a cross-hair, say) shows over the pages only.
    void mouseMoveEvent(QMouseEvent* e) override
    {
        bool onPage = false;
        QPoint at = e->position().toPoint();
        const PageView& view = owner_.view();
        if (view.zoomed()) onPage = pixels(view.zoomRect()).contains(at);
        for (const PageView::Cell& cell : view.cells()) onPage = onPage || (cell.page != 0 && pixels(cell.at).contains(at));
        if (onPage && owner_.crossOverPages()) setCursor(Qt::CrossCursor);
        else unsetCursor();
    }

private:
    // A rectangle in window dialog units on this canvas, in pixels.
    QRect pixels(const Rect& r) const { return owner_.units().rect(r).translated(-owner_.origin()); }

    // A zoomed page fills the width of its area; a page of the grid sits
    // framed in its cell.
    enum class Fit { Width, Framed };
    void drawPage(QPainter& p, std::size_t position, const QRect& area, Fit fit)
    {
        std::string error;
        const Page* page = owner_.page(position, error);
        if (!page || page->width <= 0 || page->height <= 0) {
            p.fillRect(area, QColor(224, 224, 224));
            p.setPen(Qt::black);
            p.drawRect(area.adjusted(0, 0, -1, -1));
            p.drawText(area.adjusted(4, 4, -4, -4), Qt::AlignCenter | Qt::TextWordWrap,
                       QStringLiteral("Page %1 cannot be shown: %2").arg(position).arg(toQString(error)));
            return;
        }
        // The page keeps its own proportions inside the area, centred.
        double scale = std::min(area.width() / static_cast<double>(page->width),
                                area.height() / static_cast<double>(page->height));
        if (fit == Fit::Width) scale = area.width() / static_cast<double>(page->width);
        QRectF target(0, 0, page->width * scale, page->height * scale);
        target.moveCenter(QRectF(area).center());
        if (fit == Fit::Width) target.moveTopLeft(area.topLeft());
        renderPage(p, *page, target);
        p.setPen(QPen(Qt::darkGray, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(target.adjusted(-1, -1, 0, 0));
    }

    PageViewWidget& owner_;
};

}  // namespace

PageViewWidget::PageViewWidget(QWidget* parent, Window& window, int feq, std::shared_ptr<PageView> view)
    : QScrollArea(parent), window_(window), feq_(feq), view_(std::move(view)),
      units_(fontFor(window.data().fontName, window.data().fontSize, window.data().fontStyle))
{
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setWidget(new Canvas(*this));
    view_->setListener([this] { viewChanged(); });
    sizeCanvas();
}

PageViewWidget::~PageViewWidget() { view_->setListener({}); }

QPoint PageViewWidget::origin() const
{
    const Control* c = window_.control(feq_);
    return c ? units_.rect(c->d.at).topLeft() : QPoint();
}

const Page* PageViewWidget::page(std::size_t position, std::string& error)
{
    auto it = pages_.find(position);
    if (it == pages_.end()) {
        Loaded loaded;
        auto page = std::make_unique<Page>();
        if (readQueuedPage(view_->pages(), position, *page, loaded.error)) loaded.page = std::move(page);
        it = pages_.emplace(position, std::move(loaded)).first;
    }
    error = it->second.error;
    return it->second.page.get();
}

bool PageViewWidget::crossOverPages() const
{
    const Control* c = window_.control(feq_);
    return c && c->d.cursor == Cursor::Cross;
}

void PageViewWidget::clicked(QPoint canvasPixel)
{
    // Back to window dialog units, where the view's cells are placed.
    QPoint at = canvasPixel + origin();
    WindowInput(window_).mouse(Event::MouseDown, feq_, units_.toDluX(at.x()), units_.toDluY(at.y()), Key::MouseLeft);
}

void PageViewWidget::resizeEvent(QResizeEvent* e)
{
    QScrollArea::resizeEvent(e);
    sizeCanvas();
}

void PageViewWidget::viewChanged()
{
    // Only the pages shown now stay read.
    auto shown = view_->shownPages();
    std::set<std::size_t> keep(shown.begin(), shown.end());
    for (auto it = pages_.begin(); it != pages_.end();)
        it = keep.count(it->first) ? std::next(it) : pages_.erase(it);
    sizeCanvas();
    if (widget()) widget()->update();
}

void PageViewWidget::sizeCanvas()
{
    QWidget* canvas = widget();
    if (!canvas) return;
    QSize size = viewport()->size();
    if (view_->zoomed()) {
        // A zoomed page as large as it is drawn: the scroll bars reach all of it.
        QRect r = units_.rect(view_->zoomRect()).translated(-origin());
        std::string error;
        if (const Page* p = page(view_->zoomPage(), error); p && p->width > 0)
            r.setHeight(static_cast<int>(r.width() * static_cast<double>(p->height) / p->width));
        size = size.expandedTo(QSize(r.right() + 1, r.bottom() + 1));
        // A page as wide as the window scrolls only down: the vertical bar
        // may cover its right margin.
        setHorizontalScrollBarPolicy(r.right() < width() ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
        size.setWidth(std::min(size.width(), r.right() < width() ? viewport()->width() : size.width()));
    } else {
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    canvas->resize(size);
}

void registerPageView(QtDisplay& display)
{
    display.registerCustom(PageView::Kind, [](QWidget* parent, Window& w, Control& c) -> QWidget* {
        auto view = std::dynamic_pointer_cast<PageView>(c.d.custom);
        if (!view) return new QWidget(parent);
        return new PageViewWidget(parent, w, c.feq, std::move(view));
    });
}

}  // namespace platform::qt
