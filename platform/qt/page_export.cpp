// PDF, PNG and printer output of pages (see page_export.h).
#include "platform/qt/page_export.h"

#include "platform/reports/page_file.h"
#include "platform/qt/page_render.h"
#include "platform/qt/replacement_device.h"

#include <QImage>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cstdlib>
#include <vector>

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

// The pages at the positions of `order` (a position may come again: a
// copy) as one PDF at path. The PDF goes to a new file that takes the
// path's place only when written whole and synced: a failed write (a full
// disk) or a page that cannot be read leaves what was there before.
bool writePdf(const PageQueue& queue, const std::vector<std::size_t>& order, const std::string& path,
              const std::string& title, std::string& error) {
    if (order.empty()) {
        error = "the report has no pages";
        return false;
    }
    Page page;
    if (!readQueuedPage(queue, order.front(), page, error)) return false;
    qt::ReplacementDevice file(path);
    if (!file.begin()) {
        error = file.problem();
        return false;
    }
    PageBufferReuse buffers;
    {
        QPdfWriter writer(&file);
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
        for (std::size_t k = 0; k < order.size(); ++k) {
            if (k > 0) {
                if (!readQueuedPage(queue, order[k], page, error)) return false;
                writer.setPageLayout(layoutFor(page));
                writer.newPage();
            }
            renderPage(painter, page, QRectF(0, 0, writer.width(), writer.height()), &faces);
        }
        painter.end();
    }
    if (!file.commit()) {
        error = file.problem();
        return false;
    }
    return true;
}

// The queue positions a print sends out, in order: the pages the printer's
// range chooses (all without one), last first when `reversed`, `copies`
// times over, each copy whole after the other when the copies are
// collated, else each page its copies in turn.
std::vector<std::size_t> printOrder(const QPrinter& printer, std::size_t count, int copies, bool reversed) {
    std::vector<std::size_t> chosen;
    if (printer.printRange() == QPrinter::PageRange && !printer.pageRanges().isEmpty()) {
        for (const QPageRanges::Range& r : printer.pageRanges().toRangeList())
            for (int p = std::max(1, r.from); p <= r.to && std::size_t(p) <= count; ++p) chosen.push_back(std::size_t(p));
    } else {
        for (std::size_t p = 1; p <= count; ++p) chosen.push_back(p);
    }
    if (reversed) std::reverse(chosen.begin(), chosen.end());
    std::vector<std::size_t> order;
    if (printer.collateCopies()) {
        for (int c = 0; c < copies; ++c) order.insert(order.end(), chosen.begin(), chosen.end());
    } else {
        for (std::size_t p : chosen) order.insert(order.end(), std::size_t(copies), p);
    }
    return order;
}

}  // namespace

bool writePagesPdf(const PageQueue& queue, const std::string& path, const std::string& title,
                   std::string& error) {
    std::vector<std::size_t> order(queue.size());
    for (std::size_t p = 1; p <= order.size(); ++p) order[p - 1] = p;
    return writePdf(queue, order, path, title, error);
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

bool printPages(const PageQueue& queue, QPrinter& printer, std::string& error) {
    const int copies = std::max(1, printer.copyCount());
    // A file is written here, whole or not at all (writePdf), with every
    // copy in it, in the order asked; a printer makes the copies and keeps
    // the order itself when it can.
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        if (printer.outputFileName().isEmpty()) {
            error = "no file was named to print to";
            return false;
        }
        const std::vector<std::size_t> order =
            printOrder(printer, queue.size(), copies, printer.pageOrder() == QPrinter::LastPageFirst);
        if (order.empty()) {
            error = "no pages to print";
            return false;
        }
        return writePdf(queue, order, printer.outputFileName().toStdString(), printer.docName().toStdString(),
                        error);
    }
    const bool printerCopies = printer.supportsMultipleCopies();
    const std::vector<std::size_t> order = printOrder(printer, queue.size(), printerCopies ? 1 : copies, false);
    if (order.empty()) {
        error = "no pages to print";
        return false;
    }
    if (!printerCopies) printer.setCopyCount(1);
    Page page;
    if (!readQueuedPage(queue, order.front(), page, error)) return false;
    PageBufferReuse buffers;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(page));
    QPainter painter;
    if (!painter.begin(&printer)) {
        error = "cannot start printing";
        return false;
    }
    PageFaces faces;
    for (std::size_t k = 0; k < order.size(); ++k) {
        if (k > 0) {
            if (!readQueuedPage(queue, order[k], page, error)) {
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
