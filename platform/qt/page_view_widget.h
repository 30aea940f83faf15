// The Qt widget of a PageView (platform/page_view.h): paints the view's
// grid of pages or its zoomed page through renderPage, scrolls a zoomed
// page larger than the control, and reports a click on a page to the
// window as MouseDown at the click's place in window dialog units. The
// control's cross-hair cursor shows over the pages, not the gaps.
//
// registerPageView() gives the Qt back end this widget for every CUSTOM
// control whose kind is PageView::Kind.
//
// A page file that cannot be read is painted as a grey cell with the
// reason, never as a crash; pages are read when first shown and kept only
// while shown.
#pragma once

#include "platform/reports/page_view.h"
#include "platform/qt/qt_units.h"
#include "platform/windows/window.h"

#include <QScrollArea>

#include <map>
#include <memory>
#include <string>

namespace platform::qt {

class QtDisplay;

class PageViewWidget final : public QScrollArea {
public:
    PageViewWidget(QWidget* parent, Window& window, int feq, std::shared_ptr<PageView> view);
    ~PageViewWidget() override;

    // The page at queue position, read once while it is shown; nullptr
    // with the reason in error when it cannot be read.
    const Page* page(std::size_t position, std::string& error);
    const PageView& view() const { return *view_; }
    const Units& units() const { return units_; }
    // The widget's origin in window pixels (the control's place).
    QPoint origin() const;
    void clicked(QPoint canvasPixel);
    // True when the control asks for a cross-hair over its pages.
    bool crossOverPages() const;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void viewChanged();
    void sizeCanvas();

    struct Loaded {
        std::unique_ptr<Page> page;
        std::string error;
    };

    Window& window_;
    int feq_;
    std::shared_ptr<PageView> view_;
    Units units_;
    std::map<std::size_t, Loaded> pages_;
};

void registerPageView(QtDisplay& display);

}  // namespace platform::qt
