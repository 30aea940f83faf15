// The font dialog request and the wait for its answer.
#include "platform/windows/font_dialog.h"

#include "platform/windows/display.h"
#include "platform/windows/modal_request.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <stdexcept>

namespace platform {

// Fills and answers a FontRequest, and runs FONTDIALOG, which copies the caller's font into a
// request, waits through waitForAnswer with the display's show and hide calls, and copies the
// answer back only when it was chosen. choose() and cancel() set answered after the other fields
// and then wake the current runtime's display.
void FontRequest::choose(std::string fontName, int fontSize, int fontColor, int fontStyle)
{
    name = std::move(fontName);
    size = fontSize;
    color = fontColor;
    style = fontStyle;
    chosen = true;
    answered = true;
    if (Runtime* rt = Runtime::current()) rt->display().wake();
}

void FontRequest::cancel()
{
    chosen = false;
    answered = true;
    if (Runtime* rt = Runtime::current()) rt->display().wake();
}

// A back end without a font dialog answers as a cancelled one.
void Display::showFontDialog(FontRequest& f) { f.cancel(); }

bool FONTDIALOG(const std::string& title, std::string& name, int& size, int& color, int& style)
{
    Runtime* rt = Runtime::current();
    if (!rt) throw std::logic_error("FONTDIALOG without a Runtime");
    FontRequest f;
    f.title = title;
    f.name = name;
    f.size = size;
    f.color = color;
    f.style = style;
    waitForAnswer(*rt, f, &Display::showFontDialog, &Display::hideFontDialog);
    // On a cancel the caller's four values stay as they were, since they are copied back only
    // after a confirmed answer.
    if (!f.chosen) return false;
    name = f.name;
    size = f.size;
    color = f.color;
    style = f.style;
    return true;
}

}  // namespace platform
