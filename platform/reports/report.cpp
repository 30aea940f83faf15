// REPORT: printing bands into pages (see report.h for the run's states).
//
// A band is first laid out on its own, relative to its top-left corner: every
// item becomes page items with the band-relative top and bottom it covers,
// memo boxes already wrapped and the items below them moved down. Placing the
// band on the page is then only a matter of where its top goes, which is
// what the page-overflow decision needs: the band's real height is known
// before anything is drawn.
#include "platform/reports/report.h"

#include "platform/values/errors.h"
#include "platform/reports/image.h"
#include "platform/reports/page_file.h"
#include "platform/system/paths.h"
#include "platform/reports/report_font_metrics.h"
#include "platform/reports/report_wrap.h"
#include "platform/values/text.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace platform {

// One page item of a laid-out band. A text keeps its font itself, since the
// band may land on a page other than the one current when it was laid out.
struct Report::Placed {
    PageItem item;
    PageFont font;
    PageUnits top = 0, bottom = 0;   // band-relative
};

struct Report::Layout {
    std::vector<Placed> items;
    PageUnits height = 0;
    bool usesPageNumber = false;
};

namespace {

constexpr double Slack = 0.001;   // mm; layouts compare positions given in whole mm

FontStyle styleOf(const ReportFont& f) { return FontStyle{f.points, f.bold, f.italic}; }

PageFont pageFontOf(const ReportFont& f) {
    PageFont p;
    p.family = f.family;
    p.tenthsOfPoint = static_cast<std::uint16_t>(std::clamp(std::lround(f.points * 10), 1L, 65535L));
    p.bold = f.bold;
    p.italic = f.italic;
    p.underline = f.underline;
    return p;
}

TextAlign pageAlign(Align a) {
    switch (a) {
        case Align::Centre: return TextAlign::Centre;
        case Align::Right: return TextAlign::Right;
        default: return TextAlign::Left;
    }
}

enum class Trim { Trailing, BothEnds };

std::string_view trimmed(std::string_view s, Trim trim) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    while (trim == Trim::BothEnds && !s.empty() && s.front() == ' ') s.remove_prefix(1);
    return s;
}

void shiftY(PageItem& item, PageUnits dy) {
    std::visit(
        [dy](auto& it) {
            using T = std::decay_t<decltype(it)>;
            if constexpr (std::is_same_v<T, PageLine>) {
                it.y1 += dy;
                it.y2 += dy;
            } else {
                it.y += dy;
            }
        },
        item);
}

}  // namespace

Report::Report(Orientation o, Paper p) : orientation(o), paper(p) {
    // Centre the layouts' report areas: 210 mm portrait, 292 mm landscape.
    double area = o == Orientation::Landscape ? 292.0 : 210.0;
    double across = o == Orientation::Landscape ? paper.heightMm : paper.widthMm;
    double side = std::max(0.0, (across - area) / 2);
    margins.left = side;
    margins.right = side;
}

Report::~Report() { CLOSE(); }

ReportBand& Report::detail(int number, double heightMm) {
    auto [it, added] = details_.try_emplace(number);
    if (added) it->second.height = heightMm;
    return it->second;
}

PageUnits Report::pageWidth() const {
    return mmToUnits(orientation == Orientation::Landscape ? paper.heightMm : paper.widthMm);
}

PageUnits Report::pageHeight() const {
    return mmToUnits(orientation == Orientation::Landscape ? paper.widthMm : paper.heightMm);
}

PageUnits Report::bodyBottom() const { return pageHeight() - mmToUnits(margins.bottom + footer.height); }

// The run's invariants, checked after every verb in debug builds:
//   1. A page is started only while the report is open, and an open report
//      has a queue for its pages.
//   2. A started page is numbered with the count of pages started so far.
//   3. The next band's top lies on the paper, at or below the top margin.
//   4. Every text on the started page names a font of the page.
void Report::assertState() const {
#ifndef NDEBUG
    assert(!pageStarted_ || open_);
    assert(!open_ || queue_ != nullptr);
    assert(!pageStarted_ || page_.number == pageNumber_);
    assert(!pageStarted_ || (y_ >= mmToUnits(margins.top) && y_ <= pageHeight()));
    for (const PageItem& item : page_.items) {
        if (const auto* t = std::get_if<PageText>(&item)) assert(t->font < page_.fonts.size());
    }
#endif
}

void Report::problem(int code, std::string text) {
    setError(code, text);
    errors_.push_back(std::move(text));
}

bool Report::OPEN(PageQueue& queue) {
    CLOSE();
    clearError();
    errors_.clear();
    std::string error;
    if (!makePageDirectory(directory_, error)) {
        problem(err::FileSystemError, error);
        return false;
    }
    queue_ = &queue;
    open_ = true;
    pageNumber_ = 0;
    pageLost_ = false;
    return true;
}

void Report::CLOSE() {
    if (!open_) return;
    // A page never ended is not part of the report.
    pageStarted_ = false;
    page_ = Page{};
    open_ = false;
    queue_ = nullptr;
    images_.clear();
}

std::shared_ptr<const PixelImage> Report::image(const std::string& file) {
    auto it = images_.find(file);
    if (it != images_.end()) return it->second;
    auto px = std::make_shared<PixelImage>();
    std::string error;
    std::shared_ptr<const PixelImage> result;
    // The name is program text: backslashes, letter case and the code page
    // are resolved as for every file the program names; pictures that ship
    // with the program are found beside it.
    std::filesystem::path path = programResource(file);
    if (path.empty()) path = resolvePath(file);
    if (loadImageFile(path.string(), *px, error)) {
        result = std::move(px);
    } else {
        // Reported once a run; the image then prints as nothing.
        problem(err::FileNotFound, error);
    }
    images_.emplace(file, result);
    return result;
}

void Report::placeItem(const ReportItem& item, Layout& out, double growthAbove) {
    const double left = margins.left;
    auto text = [&](double x, double y, double w, double h, std::string_view cp1252, Align align,
                    const ReportFont& f) {
        if (cp1252.empty()) return;   // nothing to show takes no item
        FontStyle style = styleOf(f);
        double height = h > 0 ? h : lineHeightMm(style);
        double width = w;
        if (width <= 0 && align != Align::Left) width = textWidthMm(cp1252, style);
        PageText t;
        t.x = mmToUnits(left + x);
        t.y = mmToUnits(y);
        t.width = mmToUnits(std::max(0.0, width));
        t.height = mmToUnits(height);
        t.align = pageAlign(align);
        t.colour = f.colour;
        t.text = toUtf8(cp1252);
        Placed p{std::move(t), pageFontOf(f), mmToUnits(y), mmToUnits(y + height)};
        out.items.push_back(std::move(p));
    };
    auto fieldText = [&](double x, double y, double w, double h, const std::string& picture,
                         const ReportValue& value, std::optional<Align> align, const ReportFont& f) {
        std::string shown = formatReportValue(value, picture);
        Align a = align ? *align : (pictureRightAligned(picture) ? Align::Right : Align::Left);
        double width = w;
        if (width <= 0 && a == Align::Right && !picture.empty()) {
            width = pictureWidth(picture) * charWidthMm('0', styleOf(f));
        }
        text(x, y, width, h, trimmed(shown, a != Align::Left ? Trim::BothEnds : Trim::Trailing), a, f);
    };

    std::visit(
        [&](const auto& it) {
            using T = std::decay_t<decltype(it)>;
            const double y = it.y + growthAbove;
            if constexpr (std::is_same_v<T, ReportText>) {
                text(it.x, y, it.width, it.height, trimmed(it.text, Trim::Trailing), it.align, it.font.value_or(font));
            } else if constexpr (std::is_same_v<T, ReportField>) {
                ReportValue v = it.value ? it.value() : ReportValue{};
                fieldText(it.x, y, it.width, it.height, it.picture, v, it.align, it.font.value_or(font));
            } else if constexpr (std::is_same_v<T, ReportPageNumber>) {
                out.usesPageNumber = true;
                fieldText(it.x, y, it.width, it.height, it.picture, ReportValue(static_cast<long long>(pageNumber_)),
                          it.align, it.font.value_or(font));
            } else if constexpr (std::is_same_v<T, ReportLine>) {
                PageLine l;
                l.x1 = mmToUnits(left + it.x);
                l.y1 = mmToUnits(y);
                l.x2 = mmToUnits(left + it.x + it.width);
                l.y2 = mmToUnits(y + it.height);
                l.thickness = mmToUnits(it.thickness);
                l.colour = it.colour;
                PageUnits top = std::min(l.y1, l.y2), bottom = std::max(l.y1, l.y2);
                out.items.push_back(Placed{l, {}, top, bottom});
            } else if constexpr (std::is_same_v<T, ReportBox>) {
                PageBox b;
                b.x = mmToUnits(left + it.x);
                b.y = mmToUnits(y);
                b.width = mmToUnits(it.width);
                b.height = mmToUnits(it.height);
                b.thickness = mmToUnits(it.thickness);
                b.border = it.colour;
                b.filled = it.fill.has_value();
                if (it.fill) b.fill = *it.fill;
                out.items.push_back(Placed{b, {}, b.y, b.y + b.height});
            } else if constexpr (std::is_same_v<T, ReportImage>) {
                auto px = image(it.file);
                if (!px) return;
                PageImage img;
                img.x = mmToUnits(left + it.x);
                img.y = mmToUnits(y);
                img.width = mmToUnits(it.width);
                img.height = mmToUnits(it.height);
                img.pixels = std::move(px);
                out.items.push_back(Placed{img, {}, img.y, img.y + img.height});
            } else if constexpr (std::is_same_v<T, ReportMemo>) {
                // Wrapped by layoutBand, which needs the growth first.
            }
        },
        item);
}

Report::Layout Report::layoutBand(const ReportBand& band) {
    Layout out;
    // Memo boxes first: their text decides how far the items below them move.
    struct Memo {
        const ReportMemo* memo;
        std::vector<std::string> lines;
        double lineHeight;
        double growth;
    };
    std::vector<Memo> memos;
    for (const ReportItem& item : band.items) {
        if (const auto* m = std::get_if<ReportMemo>(&item)) {
            ReportValue v = m->value ? m->value() : ReportValue{};
            std::string text = formatReportValue(v, {});
            FontStyle style = styleOf(m->font.value_or(font));
            Memo memo{m, wrapText(text, m->width, style), lineHeightMm(style), 0};
            double needed = memo.lines.size() * memo.lineHeight;
            memo.growth = m->grows ? std::max(0.0, needed - m->height) : 0.0;
            memos.push_back(std::move(memo));
        }
    }
    auto growthAbove = [&](double y) {
        double g = 0;
        for (const Memo& m : memos) {
            if (m.memo->y + m.memo->height <= y + Slack) g = std::max(g, m.growth);
        }
        return g;
    };
    std::size_t memoIndex = 0;
    for (const ReportItem& item : band.items) {
        if (std::holds_alternative<ReportMemo>(item)) {
            const Memo& m = memos[memoIndex++];
            const ReportFont& f = m.memo->font.value_or(font);
            double y0 = m.memo->y + growthAbove(m.memo->y);
            double limit = m.memo->grows ? 1e300 : m.memo->height + Slack;
            for (std::size_t i = 0; i < m.lines.size(); ++i) {
                if ((i + 1) * m.lineHeight > limit) break;
                ReportText line{m.memo->x, y0 + i * m.lineHeight, m.memo->width, m.lineHeight, m.lines[i],
                                Align::Left, f};
                placeItem(line, out, 0);
            }
        } else {
            double y = std::visit([](const auto& it) { return it.y; }, item);
            placeItem(item, out, growthAbove(y));
        }
    }
    double grown = 0;
    for (const Memo& m : memos) grown = std::max(grown, m.growth);
    out.height = mmToUnits(band.height + grown);
    // A band declared without a height is as high as its contents.
    if (band.height <= 0) {
        for (const Placed& p : out.items) out.height = std::max(out.height, p.bottom);
    }
    return out;
}

void Report::placeItems(const Layout& layout, std::size_t from, std::size_t to, PageUnits dy) {
    for (std::size_t i = from; i < to; ++i) {
        PageItem item = layout.items[i].item;
        shiftY(item, dy);
        if (auto* t = std::get_if<PageText>(&item)) t->font = page_.fontIndex(layout.items[i].font);
        page_.items.push_back(std::move(item));
    }
}

void Report::startPage() {
    page_ = Page{};
    page_.width = pageWidth();
    page_.height = pageHeight();
    page_.number = ++pageNumber_;
    pageStarted_ = true;
    bandsOnPage_ = 0;
    y_ = mmToUnits(margins.top);
    if (header.height > 0 || !header.items.empty()) {
        Layout l = layoutBand(header);
        placeItems(l, 0, l.items.size(), y_);
        // A header taller than the paper leaves no body, not a position off it.
        y_ = std::min(pageHeight(), y_ + std::max(l.height, mmToUnits(header.height)));
    }
}

bool Report::finishPage() {
    if (footer.height > 0 || !footer.items.empty()) {
        Layout l = layoutBand(footer);
        placeItems(l, 0, l.items.size(), pageHeight() - mmToUnits(margins.bottom + footer.height));
    }
    pageStarted_ = false;
    std::string name = pageFileName(directory_, page_.number);
    std::string error;
    bool ok = writePageFile(name, page_, error);
    if (ok) {
        queue_->push_back(name);
    } else {
        pageLost_ = true;
        problem(err::FileSystemError, error);
    }
    page_ = Page{};
    return ok;
}

// A band taller than a whole page body: its items go onto as many pages as
// they need, each page taking the items that end above its footer. An item
// taller than a page on its own goes on a page by itself.
void Report::printSplit(Layout& layout) {
    std::stable_sort(layout.items.begin(), layout.items.end(),
                     [](const Placed& a, const Placed& b) { return a.top < b.top; });
    std::size_t next = 0;
    PageUnits offset = 0;   // band-relative y shown at the current y_
    while (next < layout.items.size()) {
        PageUnits cut = offset + (bodyBottom() - y_);
        std::size_t end = next;
        while (end < layout.items.size() && layout.items[end].bottom <= cut) ++end;
        if (end == next && bandsOnPage_ == 0) ++end;   // always make progress
        Layout part;
        part.items.assign(layout.items.begin() + static_cast<std::ptrdiff_t>(next),
                          layout.items.begin() + static_cast<std::ptrdiff_t>(end));
        placeItems(part, 0, part.items.size(), y_ - offset);
        if (end > next) ++bandsOnPage_;
        next = end;
        if (next < layout.items.size()) {
            finishPage();
            startPage();
            offset = layout.items[next].top;
        }
    }
    y_ = std::min(bodyBottom(), y_ + (layout.height - offset));
}

bool Report::PRINT(int number) {
    clearError();
    auto it = details_.find(number);
    if (!open_ || it == details_.end()) {
        problem(err::EntryNotFound, open_ ? "no detail band " + std::to_string(number) : "report not open");
        return false;
    }
    std::size_t before = errors_.size();
    if (!pageStarted_) startPage();
    Layout l = layoutBand(it->second);
    bool ok = true;
    if (y_ + l.height > bodyBottom() && bandsOnPage_ > 0) {
        ok = finishPage();
        startPage();
        if (l.usesPageNumber) l = layoutBand(it->second);
    }
    if (y_ + l.height > bodyBottom()) {
        printSplit(l);
    } else {
        placeItems(l, 0, l.items.size(), y_);
        y_ += l.height;
        ++bandsOnPage_;
    }
    assertState();
    return ok && errors_.size() == before;
}

bool Report::ENDPAGE() {
    clearError();
    if (!open_ || !pageStarted_) return open_;
    bool ok = finishPage();
    assertState();
    return ok;
}

}  // namespace platform
