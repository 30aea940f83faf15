// PDF, PNG and printer output of pages (see page_export.h).
#include "platform/qt/page_export.h"

#include "platform/reports/page_file.h"
#include "platform/qt/page_render.h"
#include "platform/qt/replacement_device.h"
#include "platform/reports/page_print_request.h"

#include <QImage>
#include <QPageLayout>
#include <QPageRanges>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>
#include <cstdlib>
#include <memory>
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
// copy), drawn a page per step onto what a painter paints: the part every
// print shares, with the job's state (PrintJob). What the pages go to says
// how a page begins, how big it is, how the print is made whole and how a
// print that stops early is given up.
class PageSteps : public PrintJob {
public:
    PageSteps(PageQueue queue, std::vector<std::size_t> order, std::string file = {})
        : queue_(std::move(queue)), order_(std::move(order)), file_(std::move(file)) {}

    bool step() override {
        if (state_ != State::Going) return false;
        if (!painter_ || done_ >= order_.size()) return fail(error_.empty() ? "no more pages" : error_);
        if (done_ > 0) {
            if (!readQueuedPage(queue_, order_[done_], page_, error_)) return fail(error_);
            nextPage(layoutFor(page_));
        }
        renderPage(*painter_, page_, pageArea(), &faces_);
        ++done_;
        return true;
    }

    // Finished only once the device has made the print whole.
    bool finish() final {
        if (state_ != State::Going) return false;
        if (!whole() || !complete()) return false;
        state_ = State::Finished;
        return true;
    }

    void giveUp() final {
        if (state_ != State::Going) return;
        state_ = State::GivenUp;
        stop();
    }

    State state() const override { return state_; }
    std::size_t done() const override { return done_; }
    std::size_t total() const override { return order_.size(); }
    const std::string& error() const override { return error_; }
    const std::string& file() const override { return file_; }

protected:
    // The first page, read: its layout starts the device.
    bool readFirst(const char* none) {
        if (order_.empty()) return fail(none);
        return readQueuedPage(queue_, order_.front(), page_, error_) || fail(error_);
    }
    // True when every page went out and nothing failed.
    bool whole() {
        if (painter_ && done_ == order_.size()) return true;
        return fail(error_.empty() ? "the print was not whole" : error_);
    }
    // The print ends as failed, with why; false.
    bool fail(std::string why) {
        error_ = std::move(why);
        if (state_ == State::Going) state_ = State::Failed;
        stop();
        return false;
    }
    // After the last page: the device makes the print whole (a file takes
    // its name); false through fail() when it cannot.
    virtual bool complete() = 0;
    // Nothing more goes out: given up as the device gives up.
    virtual void stop() = 0;
    virtual void nextPage(const QPageLayout& layout) = 0;
    virtual QRectF pageArea() const = 0;

    const Page& firstPage() const { return page_; }
    std::string error_;
    std::unique_ptr<QPainter> painter_;

private:
    PageQueue queue_;
    std::vector<std::size_t> order_;
    std::string file_;
    State state_ = State::Going;
    std::size_t done_ = 0;
    Page page_;
    PageBufferReuse buffers_;
    PageFaces faces_;
};

// The pages as one PDF at path. The PDF goes to a new file that takes the
// path's place only when written whole and synced: a failed write (a full
// disk), a page that cannot be read or a job given up leaves what was
// there before.
class PdfPages final : public PageSteps {
public:
    PdfPages(PageQueue queue, std::vector<std::size_t> order, std::string path, std::string title)
        : PageSteps(std::move(queue), std::move(order), path), path_(std::move(path)), title_(std::move(title)) {}
    ~PdfPages() override { stop(); }

    bool start() {
        if (!readFirst("the report has no pages")) return false;
        file_ = std::make_unique<qt::ReplacementDevice>(path_, ReplacementFile::Kind::UserFile);
        if (!file_->begin()) return fail(file_->problem());
        writer_ = std::make_unique<QPdfWriter>(file_.get());
        writer_->setTitle(qs(title_));
        writer_->setCreator("TARVEL");
        writer_->setResolution(1200);
        writer_->setPageLayout(layoutFor(firstPage()));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(writer_.get())) return fail("cannot create PDF file " + path_);
        return true;
    }

private:
    bool complete() override {
        painter_->end();
        painter_.reset();
        writer_.reset();
        return file_->commit() || fail(file_->problem());
    }
    // The painter ends into a file that never takes the name.
    void stop() override {
        painter_.reset();
        writer_.reset();
        file_.reset();
    }
    void nextPage(const QPageLayout& layout) override {
        writer_->setPageLayout(layout);
        writer_->newPage();
    }
    QRectF pageArea() const override { return QRectF(0, 0, writer_->width(), writer_->height()); }

    std::string path_, title_;
    std::unique_ptr<qt::ReplacementDevice> file_;
    std::unique_ptr<QPdfWriter> writer_;
};

// A PDF of the pages at the positions of `order`, whole, in one go.
bool writePdf(const PageQueue& queue, const std::vector<std::size_t>& order, const std::string& path,
              const std::string& title, std::string& error) {
    PdfPages pdf(queue, order, path, title);
    if (!pdf.start()) {
        error = pdf.error();
        return false;
    }
    return runPrintJob(pdf, error);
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

namespace {

// The pages to the printer. A job given up or failed is aborted: the
// printer prints none of it.
class PrinterPages final : public PageSteps {
public:
    PrinterPages(PageQueue queue, std::vector<std::size_t> order, std::shared_ptr<QPrinter> printer)
        : PageSteps(std::move(queue), std::move(order)), printer_(std::move(printer)) {}
    ~PrinterPages() override { stop(); }

    bool start() {
        if (!readFirst("no pages to print")) return false;
        printer_->setFullPage(true);
        printer_->setPageLayout(layoutFor(firstPage()));
        painter_ = std::make_unique<QPainter>();
        if (!painter_->begin(printer_.get())) {
            painter_.reset();
            return fail("cannot start printing");
        }
        return true;
    }

private:
    bool complete() override {
        const bool ended = painter_->end();
        painter_.reset();
        return ended || fail("printing failed");
    }
    void stop() override {
        if (painter_) {
            printer_->abort();
            painter_->end();
            painter_.reset();
        }
    }
    void nextPage(const QPageLayout& layout) override {
        printer_->setPageLayout(layout);
        printer_->newPage();
    }
    QRectF pageArea() const override {
        const QRectF paper = printer_->paperRect(QPrinter::DevicePixel);
        return QRectF(0, 0, paper.width(), paper.height());
    }

    std::shared_ptr<QPrinter> printer_;
};

}  // namespace

std::unique_ptr<PrintJob> startPrint(const PageQueue& queue, std::shared_ptr<QPrinter> printer, std::string& error) {
    const int copies = std::max(1, printer->copyCount());
    // A file is written here, whole or not at all (PdfPages), with every
    // copy in it, in the order asked; a printer makes the copies and keeps
    // the order itself when it can.
    if (printer->outputFormat() == QPrinter::PdfFormat) {
        if (printer->outputFileName().isEmpty()) {
            error = "no file was named to print to";
            return nullptr;
        }
        std::vector<std::size_t> order =
            printOrder(*printer, queue.size(), copies, printer->pageOrder() == QPrinter::LastPageFirst);
        if (order.empty()) {
            error = "no pages to print";
            return nullptr;
        }
        auto pdf = std::make_unique<PdfPages>(queue, std::move(order), printer->outputFileName().toStdString(),
                                              printer->docName().toStdString());
        if (!pdf->start()) {
            error = pdf->error();
            return nullptr;
        }
        return pdf;
    }
    const bool printerCopies = printer->supportsMultipleCopies();
    std::vector<std::size_t> order = printOrder(*printer, queue.size(), printerCopies ? 1 : copies, false);
    if (!printerCopies) printer->setCopyCount(1);
    auto pages = std::make_unique<PrinterPages>(queue, std::move(order), std::move(printer));
    if (!pages->start()) {
        error = pages->error();
        return nullptr;
    }
    return pages;
}

bool printPages(const PageQueue& queue, QPrinter& printer, std::string& error) {
    // The caller keeps the printer: the job only borrows it.
    std::unique_ptr<PrintJob> job = startPrint(queue, std::shared_ptr<QPrinter>(std::shared_ptr<void>(), &printer), error);
    return job && runPrintJob(*job, error);
}

}  // namespace platform
