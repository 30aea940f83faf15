// REPORT: a report structure declared as data, and printing it into pages.
//
// A report is declared once: paper and orientation, margins, a page header
// printed at the top of every page, an optional page footer, and detail bands
// addressed by number (-1, -2, ...). A band holds items placed in
// millimetres: x from the left edge of the report area, y from the top of
// the band. Items are texts, fields (a value source shown through a
// picture, read when the band prints), the page number, lines, boxes,
// images (BMP or JPEG files) and memo boxes that grow to their text.
//
// Printing:
//
//        OPEN(queue)           PRINT(n) / ENDPAGE()            CLOSE()
//   closed ---------> open, no page -------------> open, page started ----> closed
//                        ^                                |
//                        +------- ENDPAGE() --------------+
//
//   * OPEN(queue) starts a run whose finished pages go, as page files, to
//     the queue (the runtime's preview mode).
//   * PRINT(n) lays detail band n below the bands printed before it. The
//     first band of a page starts the page: the page number counts up and
//     the page header prints (its fields read then). A band that does not fit
//     above the footer ends the page and moves to the next; a band is never
//     split, unless it is taller than a whole page (a memo grown that far),
//     which then continues on the following pages so that nothing is lost.
//   * ENDPAGE() ends the page: the footer prints, the page file is written
//     and its name added to the queue. With no page started it does nothing,
//     so a report that ends a page after its last band gets no empty page.
//   * CLOSE() ends the run; a started page that was not ended is dropped
//     (a report ends its last page explicitly before it is previewed). The
//     queue's files stay until the caller frees the queue.
//
// Units: layouts are in millimetres; everything is converted once to page
// units of 1/100 mm (page.h). A4 is the default paper; landscape turns it.
// The default margins centre the layouts' report areas on A4 (portrait
// 210 mm wide, landscape 292 mm) and leave 5 mm at top and bottom.
//
// Failures never stop a run: an image that cannot be read prints as
// nothing, a page file that cannot be written is missing from the queue;
// each sets the error state (ERRORCODE) and is kept in errors(). A run that
// lost a page says so through complete(), so that a caller never previews
// or prints a report with a page silently missing.
#pragma once

#include "platform/reports/page.h"
#include "platform/reports/page_queue.h"
#include "platform/reports/report_value.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

enum class Orientation { Portrait, Landscape };
enum class Align { Left, Centre, Right };

struct Paper {
    double widthMm = 210;    // as held portrait
    double heightMm = 297;
};
inline constexpr Paper PaperA4{210, 297};

struct Margins {
    double left = 0, top = 5, right = 0, bottom = 5;   // mm
};

struct ReportFont {
    std::string family = "Arial";
    double points = 10;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    Rgb colour{};
};

// Band items. Positions and sizes in mm; width 0 means "as wide as the
// text", height 0 "one line of the font". A font left empty is the report's.

// Fixed text. Trailing blanks are not printed.
struct ReportText {
    double x = 0, y = 0, width = 0, height = 0;
    std::string text{};   // Windows-1252
    Align align = Align::Left;
    std::optional<ReportFont> font{};
};

// A value shown through a picture, read each time the band prints. Without
// an alignment, numbers (numeric pictures) are right-aligned in the field
// and everything else left-aligned; a right-aligned field without a width is
// as wide as its picture's characters in digits.
struct ReportField {
    double x = 0, y = 0, width = 0, height = 0;
    std::string picture{};   // "@n-15.2", "@d6", "@s35", ...; empty: plain text
    ValueSource value{};
    std::optional<Align> align{};
    std::optional<ReportFont> font{};
};

// The number of the page being printed, through a picture.
struct ReportPageNumber {
    double x = 0, y = 0, width = 0, height = 0;
    std::string picture = "@n3";
    std::optional<Align> align{};
    std::optional<ReportFont> font{};
};

// A straight line from (x, y) to (x + width, y + height).
struct ReportLine {
    double x = 0, y = 0, width = 0, height = 0;
    double thickness = 0.2;
    Rgb colour{};
};

struct ReportBox {
    double x = 0, y = 0, width = 0, height = 0;
    double thickness = 0.2;   // 0: no border
    Rgb colour{};
    std::optional<Rgb> fill{};
};

// A BMP or JPEG file scaled into the box, named as the program names files
// (paths.h: backslashes, any letter case). Read once per run.
struct ReportImage {
    double x = 0, y = 0, width = 0, height = 0;
    std::string file{};
};

// Text wrapped at word ends into a box width wide. A growing memo makes its
// band taller when the text needs more than height, and moves the items
// below it down by as much; a memo that does not grow shows only the lines
// that fit. Trailing blanks of the text are ignored.
struct ReportMemo {
    double x = 0, y = 0, width = 0, height = 0;
    ValueSource value{};
    bool grows = true;
    std::optional<ReportFont> font{};
};

using ReportItem =
    std::variant<ReportText, ReportField, ReportPageNumber, ReportLine, ReportBox, ReportImage, ReportMemo>;

struct ReportBand {
    double height = 0;   // mm; 0: as high as the items need
    std::vector<ReportItem> items{};

    ReportBand& add(ReportItem item) {
        items.push_back(std::move(item));
        return *this;
    }
};

class Report {
public:
    explicit Report(Orientation orientation = Orientation::Portrait, Paper paper = PaperA4);
    ~Report();
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    // The declaration.
    std::string name;         // the document's name (PDF title, print job)
    Orientation orientation;
    Paper paper;
    Margins margins;          // set by orientation in the constructor
    ReportFont font;          // Arial 10 unless the report says otherwise
    ReportBand header;        // height 0 and no items: no header
    ReportBand footer;
    // Detail band number, created (with height) when new.
    ReportBand& detail(int number, double heightMm = 0);
    bool hasDetail(int number) const { return details_.count(number) != 0; }

    // The printer object: copies to print (the caller's printer honours it),
    // and preview mode, in which pages go to the queue given to OPEN.
    int copies = 1;
    bool preview = true;

    // The run. The queue must outlive the run (until CLOSE).
    bool OPEN(PageQueue& queue);
    // False when the band does not exist or a page could not be written.
    bool PRINT(int band);
    bool ENDPAGE();
    void CLOSE();

    bool isOpen() const { return open_; }
    // The page being printed (0 before the first); the count of pages so far.
    std::uint32_t pageNumber() const { return pageNumber_; }
    // Problems met since OPEN, in order.
    const std::vector<std::string>& errors() const { return errors_; }
    // False when a page of this run could not be written: the queue does
    // not hold the whole report.
    bool complete() const { return !pageLost_; }

    // Page size as printed (orientation applied), in page units.
    PageUnits pageWidth() const;
    PageUnits pageHeight() const;

private:
    struct Placed;
    struct Layout;

    Layout layoutBand(const ReportBand& band);
    void placeItem(const ReportItem& item, Layout& out, double growthAbove);
    void placeItems(const Layout& layout, std::size_t from, std::size_t to, PageUnits dy);
    void startPage();
    bool finishPage();
    void printSplit(Layout& layout);
    std::shared_ptr<const PixelImage> image(const std::string& file);
    void problem(int code, std::string text);
    void assertState() const;
    PageUnits bodyBottom() const;

    std::map<int, ReportBand> details_;
    std::map<std::string, std::shared_ptr<const PixelImage>> images_;

    bool open_ = false;
    bool pageStarted_ = false;
    PageQueue* queue_ = nullptr;
    std::string directory_;
    Page page_;
    std::uint32_t pageNumber_ = 0;
    PageUnits y_ = 0;              // where the next band goes, from the page top
    int bandsOnPage_ = 0;
    bool pageLost_ = false;
    std::vector<std::string> errors_;
};

}  // namespace platform
