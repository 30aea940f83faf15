// Drawing pages with QPainter: fonts as the report measured them, text
// aligned in its box, lines, boxes and images where the page puts them, at
// any scale.
#include "platform/qt/page_render.h"

#include "platform/reports/report_font_metrics.h"
#include "tests/support/qt_gui_application.h"

#include <QBuffer>
#include <QByteArray>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

using namespace platform;

namespace {

// The page drawn at 10 pixels a millimetre (a page unit is 0.1 pixel).
QImage draw(const Page& page) {
    QImage image(page.width / 10, page.height / 10, QImage::Format_RGB32);
    image.fill(Qt::red);   // the page must paint over all of it
    QPainter p(&image);
    renderPage(p, page, QRectF(0, 0, image.width(), image.height()));
    return image;
}

// Columns [first, last] holding ink (grey < 160) in rows y0..y1; -1 if none.
std::pair<int, int> inkColumns(const QImage& img, int y0, int y1) {
    int first = -1, last = -1;
    for (int x = 0; x < img.width(); ++x) {
        for (int y = y0; y < y1; ++y) {
            if (qGray(img.pixel(x, y)) < 160) {
                if (first < 0) first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

template <class T>
void put(Page& page, T item) {
    page.items.emplace_back(std::in_place_type<T>, std::move(item));
}

Page blankPage() {
    Page p;
    p.width = 10000;   // 100 x 60 mm
    p.height = 6000;
    p.fonts.push_back(PageFont{});
    return p;
}

}  // namespace

TEST(PageRender, ArialAndMsSansSerifAreDrawnWithLiberationSansAtTheirSize) {
    testsupport::guiApplication();
    for (const char* family : {"Arial", "MS Sans Serif", "arial"}) {
        PageFont f;
        f.family = family;
        f.tenthsOfPoint = 100;
        QFont q = qtFontFor(f);
        EXPECT_EQ(QFontInfo(q).family(), "Liberation Sans") << family;
        EXPECT_EQ(q.pixelSize(), 353) << family;   // 10 pt = 3.53 mm = 353 page units
        // Qt's width of a text is the width the report measured.
        QFontMetricsF m(q);
        EXPECT_NEAR(m.horizontalAdvance("Book Value Report 1,234.50") / 100.0,
                    textWidthMm("Book Value Report 1,234.50", FontStyle{}), 0.05)
            << family;
    }
}

TEST(PageRender, TextSitsInItsBoxByAlignment) {
    testsupport::guiApplication();
    struct Case {
        TextAlign align;
        double inkLeftMm, inkRightMm;   // expected edges (approximate)
    };
    const double w = textWidthMm("88888", FontStyle{});
    const Case cases[] = {
        {TextAlign::Left, 10, 10 + w},
        {TextAlign::Centre, 50 - w / 2, 50 + w / 2},
        {TextAlign::Right, 90 - w, 90},
    };
    for (const Case& c : cases) {
        Page p = blankPage();
        put(p, PageText{1000, 1000, 8000, 500, c.align, 0, {}, "88888"});
        QImage img = draw(p);
        auto [first, last] = inkColumns(img, 100, 150);
        ASSERT_GE(first, 0);
        EXPECT_NEAR(first / 10.0, c.inkLeftMm, 0.8) << static_cast<int>(c.align);
        EXPECT_NEAR(last / 10.0, c.inkRightMm, 0.8) << static_cast<int>(c.align);
    }
}

TEST(PageRender, TextWiderThanItsBoxIsCutAtTheBox) {
    testsupport::guiApplication();
    Page p = blankPage();
    put(p, PageText{1000, 1000, 1000, 500, TextAlign::Left, 0, {}, "WWWWWWWWWWWWWWWW"});
    auto [first, last] = inkColumns(draw(p), 100, 150);
    EXPECT_NEAR(first / 10.0, 10, 0.5);
    EXPECT_LE(last, 200);
}

TEST(PageRender, LinesBoxesAndImagesLandWhereThePagePutsThem) {
    testsupport::guiApplication();
    Page p = blankPage();
    put(p, PageBox{1000, 2000, 2000, 1000, 0, {}, true, {0, 0, 255}});
    put(p, PageLine{500, 5000, 9500, 5000, 50, {}});
    auto px = std::make_shared<PixelImage>();
    px->width = 2;
    px->height = 1;
    px->rgb = {255, 0, 0, 0, 255, 0};
    put(p, PageImage{5000, 1000, 4000, 2000, px});
    QImage img = draw(p);
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::white));        // the page is white
    EXPECT_EQ(img.pixelColor(200, 250), QColor(0, 0, 255));     // inside the box
    EXPECT_EQ(img.pixelColor(200, 350), QColor(Qt::white));     // below it
    EXPECT_LT(qGray(img.pixel(500, 500)), 60);                  // on the line
    EXPECT_EQ(qGray(img.pixel(500, 510)), 255);                 // off it
    EXPECT_GT(img.pixelColor(600, 200).red(), 240);             // left half of the image
    EXPECT_GT(img.pixelColor(800, 200).green(), 240);           // right half
}

TEST(PageRender, AnyZoomDrawsTheSamePageScaled) {
    testsupport::guiApplication();
    Page p = blankPage();
    put(p, PageLine{0, 3000, 10000, 3000, 100, {}});
    for (double zoom : {0.5, 1.0, 3.0}) {
        QImage img(static_cast<int>(100 * 3.78 * zoom), static_cast<int>(60 * 3.78 * zoom), QImage::Format_RGB32);
        QPainter painter(&img);
        renderPage(painter, p, QRectF(0, 0, img.width(), img.height()));
        painter.end();
        EXPECT_LT(qGray(img.pixel(img.width() / 2, img.height() / 2)), 100) << zoom;
        EXPECT_EQ(qGray(img.pixel(img.width() / 2, img.height() / 4)), 255) << zoom;
    }
}

// Pages with font tables of their own, drawn one after another with shared
// faces, come out as each drawn alone: a font index means the page's own
// table, not the one of the page before.
TEST(PageRender, FacesSharedAcrossPagesFollowEachPagesFontTable) {
    testsupport::guiApplication();
    PageFont small, bold, serif;
    bold.tenthsOfPoint = 160;
    bold.bold = true;
    serif.family = "Times New Roman";
    serif.tenthsOfPoint = 120;
    std::vector<Page> pages;
    for (const std::vector<PageFont>& table : {std::vector<PageFont>{small, bold},
                                               std::vector<PageFont>{bold, serif, small},
                                               std::vector<PageFont>{serif, small, bold}}) {
        Page p = blankPage();
        p.fonts = table;
        for (std::uint16_t f = 0; f < table.size(); ++f) {
            put(p, PageText{1000, static_cast<PageUnits>(1000 + 1500 * f), 8000, 800, TextAlign::Right, f, {},
                            "Book Value 1,234.50"});
        }
        pages.push_back(p);
    }
    PageFaces faces;
    for (const Page& p : pages) {
        QImage shared(p.width / 10, p.height / 10, QImage::Format_RGB32);
        QPainter painter(&shared);
        renderPage(painter, p, QRectF(0, 0, shared.width(), shared.height()), &faces);
        painter.end();
        EXPECT_EQ(shared, draw(p));
    }
}

// A face measures figures by adding up their advances; the width must be the
// one shaping the whole text gives, or right-aligned amounts would move.
TEST(PageRender, FiguresAreMeasuredAsShapingMeasuresThem) {
    testsupport::guiApplication();
    QImage device(10, 10, QImage::Format_RGB32);
    for (const char* family : {"Arial", "Times New Roman", "Courier New"}) {
        PageFont font;
        font.family = family;
        font.tenthsOfPoint = 70;
        PageFaces::Face face(qtFontFor(font), &device);
        EXPECT_FALSE(face.figureAdvances.empty()) << family;   // the quick way is taken
        for (const char* text : {"1,234,567.89", "-0.05", "(12.00)", "30/06/2026 10:15", "1 000", "Page : 12",
                                 "A10023", ""}) {
            QString s = QString::fromUtf8(text);
            EXPECT_EQ(face.widthOf(s), face.metrics.horizontalAdvance(s)) << family << " " << text;
        }
    }
}

namespace {

// The drawing in a PDF of one page of texts: its page content, inflated.
// draw(painter, device, origin, text) draws one text with the painter's font
// set; every text is drawn in each of the fonts in turn.
QByteArray pdfContent(const std::vector<PageFont>& fonts, const std::vector<std::string>& texts,
                      const std::function<void(QPainter&, const PageFaces::Face&, QPointF, const QString&)>& draw) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&out);
        writer.setResolution(1200);
        QPainter painter(&writer);
        PageFaces faces;
        double y = 500;
        for (const PageFont& f : fonts) {
            const PageFaces::Face& face = faces.faceFor(f, &writer);
            painter.setFont(face.font);
            for (const std::string& t : texts) {
                draw(painter, face, QPointF(300 + 7.3 * y / 100, y), QString::fromUtf8(t.c_str()));
                y += 180;
            }
        }
    }
    // The page's content is the stream that shows text (Tj); Qt deflates it.
    const QByteArray pdf = out.data();
    for (qsizetype at = pdf.indexOf("stream\n"); at >= 0; at = pdf.indexOf("stream\n", at + 1)) {
        const qsizetype start = at + 7, end = pdf.indexOf("endstream", start);
        if (end < 0) break;
        QByteArray packed = pdf.mid(start, end - start);
        packed.prepend(QByteArray("\x00\x10\x00\x00", 4));   // a size hint for qUncompress
        const QByteArray content = qUncompress(packed);
        if (content.contains(" Tj")) return content;
    }
    return {};
}

}  // namespace

// Figures and plain text drawn from their glyphs without shaping must write
// the very same PDF page as shaped text: the same glyphs at the same places
// in the same font. A face that draws lines of its own (underline) keeps
// shaping, and so does text with other characters.
TEST(PageRender, FiguresGoIntoAPdfAsShapedTextDoes) {
    testsupport::guiApplication();
    std::vector<PageFont> fonts(5);
    fonts[1].bold = true;
    fonts[1].tenthsOfPoint = 100;
    fonts[2].family = "Times New Roman";
    fonts[2].tenthsOfPoint = 90;
    fonts[3].family = "Courier New";
    fonts[3].tenthsOfPoint = 70;
    fonts[4].underline = true;
    const std::vector<std::string> texts{"1,234,567.89", "-0.05", "(12.00)", "30/06/2026 10:15", "1 000", "7",
                                         "Page : 12", "A10023", "   ", "+/-:()", "SL 20%", "VAR 7YR",
                                         "Office furniture, desk and chairs 12", "Fork-lift & Co's #3*",
                                         "ffi fl fi Th AV To Wa", "Caf\xC3\xA9 \xE2\x82\xAC 12"};
    QBuffer probe;
    probe.open(QIODevice::WriteOnly);
    QPdfWriter device(&probe);
    PageFaces faces;
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        const bool lines = fonts[i].underline;
        const PageFaces::Face& face = faces.faceFor(fonts[i], &device);
        EXPECT_EQ(face.figureGlyphs.empty(), lines) << fonts[i].family;
        EXPECT_EQ(face.letterGlyphs.empty(), lines) << fonts[i].family;
        // Measured as shaping measures them, letters included.
        for (const std::string& t : texts) {
            const QString s = QString::fromUtf8(t.c_str());
            EXPECT_EQ(face.widthOf(s), face.metrics.horizontalAdvance(s)) << fonts[i].family << " " << t;
        }
    }

    const QByteArray placed = pdfContent(fonts, texts, [](QPainter& p, const PageFaces::Face& face, QPointF at,
                                                          const QString& s) { face.draw(p, at, s); });
    const QByteArray shaped = pdfContent(fonts, texts, [](QPainter& p, const PageFaces::Face&, QPointF at,
                                                          const QString& s) { p.drawText(at, s); });
    ASSERT_FALSE(shaped.isEmpty());
    EXPECT_EQ(placed.size(), shaped.size());
    EXPECT_TRUE(placed == shaped);
}
