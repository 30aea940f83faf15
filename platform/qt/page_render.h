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
#include <QRectF>

class QPainter;

namespace platform {

// The font a page font is drawn with, sized in page units (1/100 mm): the
// caller's painter maps page units to its device.
QFont qtFontFor(const PageFont& font);

// Draws page scaled into target (device coordinates of painter), keeping the
// page's proportions from target's top-left corner at target.width() /
// page width; the page is painted white first. The painter's state is
// restored afterwards.
void renderPage(QPainter& painter, const Page& page, const QRectF& target);

}  // namespace platform
