// The Qt back end's font dialog: a QFontDialog shown without a nested event
// loop, answering its request when the user confirms or cancels.
#include "platform/qt/qt_display.h"

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_units.h"
#include "platform/qt/qt_window.h"
#include "platform/windows/font_dialog.h"
#include "platform/windows/threads.h"

#include <QFontDialog>

namespace platform::qt {

namespace {

// The runtime's style value of a font: its weight and the effect bits.
int styleOf(const QFont& f)
{
    int style = f.bold() ? 700 : 400;
    if (f.italic()) style |= 0x1000;
    if (f.underline()) style |= 0x2000;
    if (f.strikeOut()) style |= 0x4000;
    return style;
}

}  // namespace

void QtDisplay::showFontDialog(FontRequest& f)
{
    QWidget* parent = ownerOfThread(f.thread);
    QFont initial = fontFor(f.name, f.size, f.style);
    if (f.style & 0x4000) initial.setStrikeOut(true);
    auto* dialog = new QFontDialog(initial, parent);
    dialog->setWindowTitle(toQString(f.title));
    dialog->setWindowModality(Qt::NonModal);   // other threads' windows stay usable
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    FontRequest* request = &f;
    const int thread = f.thread;
    connect(dialog, &QDialog::finished, this, [this, request, dialog, thread](int result) {
        if (!fontDialogs_.count(request)) return;
        fontDialogs_.erase(request);
        if (dialog->isActiveWindow()) giveFocusBack(thread, nullptr);
        if (result != QDialog::Accepted) {
            request->cancel();
            return;
        }
        const QFont chosen = dialog->selectedFont();
        // The dialog has no colour of its own: the colour stays.
        request->choose(fromQString(chosen.family()), chosen.pointSize() > 0 ? chosen.pointSize() : request->size,
                        request->color, styleOf(chosen));
    });
    fontDialogs_[request] = dialog;
    showInFront(dialog, thread);
}

void QtDisplay::hideFontDialog(FontRequest& f) { takeDown(fontDialogs_, f); }

}  // namespace platform::qt
