// Drawing a page (page.h) with a QPainter: the one place that turns page
// items into pixels, shared by the preview, the PDF writer, PNG pictures
// and the printer.
//
// Fonts: Arial is drawn with Liberation Sans, whose widths are Arial's, so
// text lands where the report measured it; "MS Sans Serif" is drawn as that
// same sans-serif at the same size; Times New Roman and Courier New map to
// their Liberation twins. Other families are asked for by name, with a
// sans-serif fallback. Kerning is off, as the report's measurement has none.
#pragma once

#include "platform/reports/page.h"

#include <QFont>
#include <QFontMetricsF>
#include <QRawFont>
#include <QRectF>

#include <deque>
#include <vector>
#include <utility>

class QPainter;
class QPaintDevice;
class QPointF;

namespace platform {

// The font a page font is drawn with, sized in page units (1/100 mm): the
// caller's painter maps page units to its device.
QFont qtFontFor(const PageFont& font);

// The fonts of a run of pages drawn on one device (a PDF, a print job),
// made once for the run: its pages share a few fonts, and making a font with
// its metrics afresh for every page costs a good part of drawing one. Faces
// are made for the device they are first asked for on; asking on another
// device starts over.
class PageFaces {
public:
    struct Face {
        Face(const QFont& font, QPaintDevice* device);

        // The width of s as drawn in this face.
        double widthOf(const QString& s) const;
        // Draws s with its baseline's start at origin, as QPainter::drawText
        // does; the painter holds this face's font.
        void draw(QPainter& painter, const QPointF& origin, const QString& s) const;

        QFont font;
        QFontMetricsF metrics;
        // The advance of each figure character (figureChars in the source),
        // when the face sets any two of them side by side at the sum of
        // their advances (no pairs kerned or joined); empty when it does not.
        std::vector<double> figureAdvances;
        // On a PDF device, the glyph of each figure character in the font
        // the painter draws with, when shaping any two of them side by side
        // gives these glyphs at these advances and the face draws no lines
        // of its own (underline, strike-out): a figure is then drawn from its
        // glyphs without shaping. Empty otherwise.
        QRawFont raw;
        std::vector<quint32> figureGlyphs;
        // On a PDF device whose face places figures so, the advance and
        // glyph of each letter character (letterChars in the source), when
        // every pair of figures and letters side by side is measured at the
        // sum of the advances and shaped into these glyphs: plain text is
        // then measured and drawn without shaping too. Empty otherwise.
        std::vector<double> letterAdvances;
        std::vector<quint32> letterGlyphs;
    };

    const Face& faceFor(const PageFont& font, QPaintDevice* device);

private:
    QPaintDevice* device_ = nullptr;
    std::deque<std::pair<PageFont, Face>> faces_;   // a face stays put while others are added
};

// Draws page scaled into target (device coordinates of painter), keeping the
// page's proportions from target's top-left corner at target.width() /
// page width; the page is painted white first. The painter's state is
// restored afterwards. faces, when given, keeps the fonts for the next page
// drawn on the same device.
void renderPage(QPainter& painter, const Page& page, const QRectF& target, PageFaces* faces = nullptr);

}  // namespace platform
