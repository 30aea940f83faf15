// PDF, PNG and printer output of pages (see page_export.h).
#include "platform/qt/page_export.h"

#include "platform/reports/page_file.h"
#include "platform/qt/page_render.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <cstdio>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

namespace {

// A4 either way round is named A4 (printers pick their paper by name);
// anything else is a custom size.
QPageLayout layoutFor(const Page& page) {
    double w = unitsToMm(page.width), h = unitsToMm(page.height);
    bool landscape = w > h;
    double shortSide = landscape ? h : w, longSide = landscape ? w : h;
    QPageSize size = (std::abs(shortSide - 210) < 0.5 && std::abs(longSide - 297) < 0.5)
                         ? QPageSize(QPageSize::A4)
                         : QPageSize(QSizeF(shortSide, longSide), QPageSize::Millimeter);
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString qs(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

// Qt's PDF engine deflates each finished page through buffers of several
// megabytes made afresh for the page. Under glibc's sliding thresholds each
// page then grows the heap by some 20 MB, trims it back and faults the
// memory in again: more time than drawing the page. Fixing the thresholds
// at the top of glibc's own sliding range (32 MB before a block is mapped,
// twice that before the heap is trimmed) lets one page reuse the last one's
// buffers; what a PDF leaves free is handed back when it is done.
class PageBufferReuse {
public:
    PageBufferReuse() {
#if defined(__GLIBC__)
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
#endif
    }
    ~PageBufferReuse() {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    PageBufferReuse(const PageBufferReuse&) = delete;
    PageBufferReuse& operator=(const PageBufferReuse&) = delete;
};

}  // namespace

bool writePagesPdf(const PageQueue& queue, const std::string& path, const std::string& title,
                   std::string& error) {
    if (queue.empty()) {
        error = "the report has no pages";
        return false;
    }
    Page page;
    if (!readQueuedPage(queue, 1, page, error)) return false;
    bool ok = true;
    PageBufferReuse buffers;
    {
        QPdfWriter writer(qs(path));
        writer.setTitle(qs(title));
        writer.setCreator("TARVEL");
        writer.setResolution(1200);
        writer.setPageLayout(layoutFor(page));
        QPainter painter;
        if (!painter.begin(&writer)) {
            error = "cannot create PDF file " + path;
            return false;
        }
        PageFaces faces;
        for (std::size_t i = 1; i <= queue.size(); ++i) {
            if (i > 1) {
                if (!readQueuedPage(queue, i, page, error)) {
                    ok = false;
                    break;
                }
                writer.setPageLayout(layoutFor(page));
                writer.newPage();
            }
            renderPage(painter, page, QRectF(0, 0, writer.width(), writer.height()), &faces);
        }
        painter.end();
    }
    if (!ok) std::remove(path.c_str());
    return ok;
}

bool savePagePng(const Page& page, const std::string& path, double dpi, std::string& error) {
    if (page.width <= 0 || page.height <= 0 || dpi <= 0 || dpi > 2400) {
        error = "no page to draw at that resolution";
        return false;
    }
    double pxPerUnit = dpi / 2540.0;
    QImage image(static_cast<int>(page.width * pxPerUnit + 0.5), static_cast<int>(page.height * pxPerUnit + 0.5),
                 QImage::Format_RGB32);
    if (image.isNull()) {
        error = "not enough memory for the picture";
        return false;
    }
    image.fill(Qt::white);
    image.setDotsPerMeterX(static_cast<int>(dpi / 0.0254 + 0.5));
    image.setDotsPerMeterY(static_cast<int>(dpi / 0.0254 + 0.5));
    {
        QPainter painter(&image);
        renderPage(painter, page, QRectF(0, 0, image.width(), image.height()));
    }
    if (!image.save(qs(path), "PNG")) {
        error = "cannot write PNG file " + path;
        return false;
    }
    return true;
}

bool printPages(const PageQueue& queue, QPrinter& printer, int copies, std::string& error, std::size_t from,
                std::size_t to) {
    if (to == 0 || to > queue.size()) to = queue.size();
    if (from < 1 || from > to) {
        error = "no pages to print";
        return false;
    }
    Page page;
    if (!readQueuedPage(queue, from, page, error)) return false;
    PageBufferReuse buffers;
    printer.setFullPage(true);
    printer.setCopyCount(std::max(1, copies));
    printer.setPageLayout(layoutFor(page));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "cannot start printing";
        return false;
    }
    PageFaces faces;
    for (std::size_t i = from; i <= to; ++i) {
        if (i > from) {
            if (!readQueuedPage(queue, i, page, error)) {
                printer.abort();
                painter.end();
                return false;
            }
            printer.setPageLayout(layoutFor(page));
            printer.newPage();
        }
        QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        renderPage(painter, page, QRectF(0, 0, paper.width(), paper.height()), &faces);
    }
    if (!painter.end()) {
        error = "printing failed";
        return false;
    }
    return true;
}

}  // namespace platform
