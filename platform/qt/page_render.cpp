// Drawing a page with a QPainter (see page_render.h).
#include "platform/qt/page_render.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QString>
#include <QTextLayout>

#include <array>
#include <iterator>
#include <tuple>
#include <vector>

namespace platform {

namespace {

QString familyFor(const std::string& family) {
    QString f = QString::fromUtf8(family.data(), static_cast<qsizetype>(family.size()));
    QString key = f.toLower();
    if (key == "arial" || key == "ms sans serif" || key == "helvetica" || key.isEmpty()) return "Liberation Sans";
    if (key == "times new roman") return "Liberation Serif";
    if (key == "courier new") return "Liberation Mono";
    return f;
}

QColor colourOf(Rgb c) { return QColor(c.r, c.g, c.b); }

using Face = PageFaces::Face;

// current is the face the painter holds: setting a font makes the painter
// resolve it for its device afresh, which costs more than drawing a short
// text, so a run of texts in one face sets it once.
void drawText(QPainter& p, const PageText& t, const std::vector<const Face*>& faces, const Face*& current) {
    if (t.text.empty()) return;
    const Face& face = *(t.font < faces.size() ? faces[t.font] : faces.front());
    if (current != &face) {
        p.setFont(face.font);
        current = &face;
    }
    p.setPen(colourOf(t.colour));
    QString s = QString::fromUtf8(t.text.data(), static_cast<qsizetype>(t.text.size()));
    const QFontMetricsF& fm = face.metrics;
    if (t.width <= 0) {
        face.draw(p, QPointF(t.x, t.y + fm.ascent()), s);
        return;
    }
    double width = face.widthOf(s);
    double x = t.x;
    if (t.align == TextAlign::Right) x = t.x + t.width - width;
    if (t.align == TextAlign::Centre) x = t.x + (t.width - width) / 2;
    // Text wider than its box is cut at the box; a hair of slack keeps
    // rounding from shaving the last letter of text that just fits.
    constexpr double Slack = 30;   // 0.3 mm
    bool clip = width > t.width + Slack;
    if (clip) {
        p.save();
        p.setClipRect(QRectF(t.x, t.y, t.width, std::max<PageUnits>(t.height, 1)), Qt::IntersectClip);
    }
    face.draw(p, QPointF(x, t.y + fm.ascent()), s);
    if (clip) p.restore();
}

void drawImage(QPainter& p, const PageImage& img) {
    const PixelImage* px = img.pixels.get();
    if (!px || px->width == 0 || px->height == 0 ||
        px->rgb.size() != static_cast<std::size_t>(px->width) * px->height * 3) {
        return;
    }
    QImage q(px->rgb.data(), static_cast<int>(px->width), static_cast<int>(px->height),
             static_cast<qsizetype>(px->width) * 3, QImage::Format_RGB888);
    p.drawImage(QRectF(img.x, img.y, img.width, img.height), q);
}

}  // namespace

QFont qtFontFor(const PageFont& font) {
    QFont f(familyFor(font.family));
    f.setStyleHint(QFont::SansSerif);
    // Page units are 1/100 mm; a point is 25.4 / 72 mm.
    f.setPixelSize(std::max(1, static_cast<int>(font.tenthsOfPoint / 10.0 * 2540.0 / 72.0 + 0.5)));
    f.setBold(font.bold);
    f.setItalic(font.italic);
    f.setUnderline(font.underline);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

namespace {

// The characters of amounts, dates and page numbers: most boxed text on a
// report page, and all of the right-aligned text whose width places it.
constexpr char16_t figureChars[] = u"0123456789,.-+/:() ";
constexpr std::size_t figureCount = std::size(figureChars) - 1;
// The other characters of plain text: asset numbers, descriptions, methods.
constexpr char16_t letterChars[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz&'#*%";
constexpr std::size_t letterCount = std::size(letterChars) - 1;

// Where each character below 128 stands in figureChars and letterChars.
struct CharPlaces {
    std::array<signed char, 128> figure{}, letter{};
};
constexpr CharPlaces charPlaces() {
    CharPlaces p;
    p.figure.fill(-1);
    p.letter.fill(-1);
    for (std::size_t i = 0; i < figureCount; ++i) p.figure[figureChars[i]] = static_cast<signed char>(i);
    for (std::size_t i = 0; i < letterCount; ++i) p.letter[letterChars[i]] = static_cast<signed char>(i);
    return p;
}
constexpr CharPlaces places = charPlaces();

// Calls visit(advance, glyph) for each character of s, the glyph looked up
// in the tables given (none: 0); false as soon as a character has no advance.
template <class Visit>
bool forEachPlaced(const QString& s, const std::vector<double>& figureAdvances, const std::vector<quint32>& figureGlyphs,
                   const std::vector<double>& letterAdvances, const std::vector<quint32>& letterGlyphs, Visit visit) {
    for (QChar c : s) {
        const char16_t u = c.unicode();
        if (u >= 128) return false;
        if (const int i = places.figure[u]; i >= 0) {
            visit(figureAdvances[std::size_t(i)], figureGlyphs.empty() ? 0 : figureGlyphs[std::size_t(i)]);
        } else if (const int l = places.letter[u]; l >= 0 && !letterAdvances.empty()) {
            visit(letterAdvances[std::size_t(l)], letterGlyphs.empty() ? 0 : letterGlyphs[std::size_t(l)]);
        } else {
            return false;
        }
    }
    return true;
}

std::vector<double> advancesOf(const QFontMetricsF& metrics, const QString& chars) {
    std::vector<double> advances;
    for (QChar c : chars) advances.push_back(metrics.horizontalAdvance(c));
    return advances;
}

// Every pair of chars side by side, the first character of the pair in the
// outer order.
QString pairsOf(const QString& chars) {
    QString pairs;
    pairs.reserve(chars.size() * chars.size() * 2);
    for (QChar a : chars) {
        for (QChar b : chars) {
            pairs += a;
            pairs += b;
        }
    }
    return pairs;
}

// Whether metrics measures every pair of chars at the sum of the two
// characters' advances.
bool measuresPairsAsSums(const QFontMetricsF& metrics, const QString& chars, const std::vector<double>& advances) {
    double sum = 0;
    for (std::size_t i = 0; i < advances.size(); ++i) {
        for (std::size_t j = 0; j < advances.size(); ++j) sum += advances[i] + advances[j];
    }
    return metrics.horizontalAdvance(pairsOf(chars)) == sum;
}

// Whether shaping every pair of chars in font on device gives each
// character's own glyph (glyphs) at the advances given, in the font engine
// of drawn.
bool shapesPairsAsPlaced(const QFont& font, QPaintDevice* device, const QRawFont& drawn, const QString& chars,
                         const std::vector<double>& advances, const QList<quint32>& glyphs) {
    const QString pairs = pairsOf(chars);
    QTextLayout layout(pairs, font, device);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    if (runs.size() != 1 || !(runs[0].rawFont() == drawn)) return false;
    const QList<quint32> shaped = runs[0].glyphIndexes();
    const QList<QPointF> placed = runs[0].positions();
    if (shaped.size() != pairs.size() || placed.size() != pairs.size()) return false;
    const std::size_t n = advances.size();
    double x = placed[0].x();
    for (qsizetype k = 0; k < pairs.size(); ++k) {
        const std::size_t pair = std::size_t(k) / 2;
        const std::size_t i = k % 2 == 0 ? pair / n : pair % n;
        if (shaped[k] != glyphs[qsizetype(i)] || placed[k].x() != x || placed[k].y() != placed[0].y()) return false;
        x += advances[i];
    }
    return true;
}

}  // namespace

PageFaces::Face::Face(const QFont& f, QPaintDevice* device) : font(f), metrics(f, device) {
    // Measuring a text shapes it, as long as drawing it again. A figure in a
    // face that sets figures side by side at their own advances is measured
    // by adding these up instead, to the same width: every pair is tried
    // once here, and any pair the face kerns or joins keeps it shaping.
    const QString figures = QString::fromUtf16(figureChars, figureCount);
    std::vector<double> advances = advancesOf(metrics, figures);
    if (!measuresPairsAsSums(metrics, figures, advances)) return;
    figureAdvances = std::move(advances);

    // Drawing a text shapes it again. On a PDF (a saved report, a print
    // job), where shaping the pairs gives each figure's own glyph at the
    // advances above in the font the painter draws with, a figure's glyphs
    // are placed directly instead: the PDF holds the same glyphs at the same
    // places. Screens keep drawing shaped text.
    if (!device || f.underline() || f.strikeOut() || f.overline()) return;
    const QPaintEngine* engine = device->paintEngine();
    if (!engine || engine->type() != QPaintEngine::Pdf) return;
    const QFont deviceFont(f, device);
    const QRawFont drawn = QRawFont::fromFont(deviceFont);
    if (!drawn.isValid()) return;
    const QList<quint32> glyphs = drawn.glyphIndexesForString(figures);
    if (glyphs.size() != figures.size() || !shapesPairsAsPlaced(deviceFont, device, drawn, figures, figureAdvances, glyphs))
        return;
    raw = drawn;
    figureGlyphs.assign(glyphs.begin(), glyphs.end());

    // Letters too, where every pair of figures and letters is measured and
    // shaped as placed.
    const QString all = figures + QString::fromUtf16(letterChars, letterCount);
    std::vector<double> allAdvances = advancesOf(metrics, all);
    const QList<quint32> allGlyphs = drawn.glyphIndexesForString(all);
    if (allGlyphs.size() != all.size() || !measuresPairsAsSums(metrics, all, allAdvances) ||
        !shapesPairsAsPlaced(deviceFont, device, drawn, all, allAdvances, allGlyphs))
        return;
    letterAdvances.assign(allAdvances.begin() + qsizetype(figureCount), allAdvances.end());
    letterGlyphs.assign(allGlyphs.begin() + qsizetype(figureCount), allGlyphs.end());
}

void PageFaces::Face::draw(QPainter& p, const QPointF& origin, const QString& s) const {
    if (!figureGlyphs.empty()) {
        QList<quint32> glyphs;
        QList<QPointF> positions;
        glyphs.reserve(s.size());
        positions.reserve(s.size());
        double x = 0;
        if (forEachPlaced(s, figureAdvances, figureGlyphs, letterAdvances, letterGlyphs,
                          [&](double advance, quint32 glyph) {
                              glyphs.push_back(glyph);
                              positions.push_back(QPointF(x, 0));
                              x += advance;
                          })) {
            QGlyphRun run;
            run.setRawFont(raw);
            run.setGlyphIndexes(glyphs);
            run.setPositions(positions);
            p.drawGlyphRun(origin, run);
            return;
        }
    }
    p.drawText(origin, s);
}

double PageFaces::Face::widthOf(const QString& s) const {
    double width = 0;
    if (!figureAdvances.empty() && forEachPlaced(s, figureAdvances, {}, letterAdvances, {},
                                                 [&](double advance, quint32) { width += advance; }))
        return width;
    return metrics.horizontalAdvance(s);
}

const PageFaces::Face& PageFaces::faceFor(const PageFont& font, QPaintDevice* device) {
    if (device != device_) {
        faces_.clear();
        device_ = device;
    }
    for (const auto& [key, face] : faces_) {
        if (key == font) return face;
    }
    faces_.emplace_back(std::piecewise_construct, std::forward_as_tuple(font),
                        std::forward_as_tuple(qtFontFor(font), device));
    return faces_.back().second;
}

void renderPage(QPainter& p, const Page& page, const QRectF& target, PageFaces* shared) {
    if (page.width <= 0 || page.height <= 0) return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    double scale = target.width() / page.width;
    p.translate(target.topLeft());
    p.scale(scale, scale);
    p.fillRect(QRectF(0, 0, page.width, page.height), Qt::white);
    p.setClipRect(QRectF(0, 0, page.width, page.height));

    PageFaces own;
    PageFaces& cache = shared ? *shared : own;
    std::vector<const Face*> faces;
    faces.reserve(page.fonts.size() + 1);
    for (const PageFont& f : page.fonts) faces.push_back(&cache.faceFor(f, p.device()));
    if (faces.empty()) faces.push_back(&cache.faceFor(PageFont{}, p.device()));

    const Face* current = nullptr;
    for (const PageItem& item : page.items) {
        if (const auto* t = std::get_if<PageText>(&item)) {
            drawText(p, *t, faces, current);
        } else if (const auto* l = std::get_if<PageLine>(&item)) {
            QPen pen(colourOf(l->colour));
            pen.setWidthF(std::max<PageUnits>(l->thickness, 1));
            pen.setCapStyle(Qt::FlatCap);
            p.setPen(pen);
            p.drawLine(QPointF(l->x1, l->y1), QPointF(l->x2, l->y2));
        } else if (const auto* b = std::get_if<PageBox>(&item)) {
            if (b->thickness > 0) {
                QPen pen(colourOf(b->border));
                pen.setWidthF(b->thickness);
                pen.setJoinStyle(Qt::MiterJoin);
                p.setPen(pen);
            } else {
                p.setPen(Qt::NoPen);
            }
            p.setBrush(b->filled ? QBrush(colourOf(b->fill)) : QBrush(Qt::NoBrush));
            p.drawRect(QRectF(b->x, b->y, b->width, b->height));
            p.setBrush(Qt::NoBrush);
        } else if (const auto* img = std::get_if<PageImage>(&item)) {
            drawImage(p, *img);
        }
    }
    p.restore();
}

}  // namespace platform
