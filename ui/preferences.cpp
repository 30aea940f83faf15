// The preferences window (see preferences.h).
#include "ui/preferences.h"

#include "data/file_transaction.h"
#include "data/file_use.h"
#include "model/bind_fields.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/frame_events.h"
#include "ui/unsaved_changes.h"

namespace ui {

using namespace platform;

namespace {

constexpr const char* StyleFile = "STYLESET.INI";

// Positions Control at its start with SET and takes the first record NEXT returns. True only when
// NEXT left ERRORCODE at 0, so an empty file reads as not found.
bool readControl()
{
    model::Control().SET();
    model::Control().NEXT();
    return ERRORCODE() == 0;
}

// Re-reads the Control record and writes only the two fields, in one
// transaction; the error code.
int writeTwoFields(const std::string& editCcDep)
{
    KeyedFile& file = model::Control();
    // The lambda re-reads Control inside the transaction. It changes EDIT_CCDEP and WIDE_PRN on
    // that fresh copy, so every other field keeps what is stored at commit time rather than what
    // the window loaded. A read error other than RecordNotAvailable makes the lambda return
    // without writing anything.
    return data::InFileTransaction(file, [&] {
        const bool found = readControl();
        if (!found && ERRORCODE() != err::RecordNotAvailable) return;
        // With no Control record yet, the buffer is cleared and the record is added, instead of
        // put back over a record that was never read.
        if (!found) file.CLEAR();
        model::CNT().EDIT_CCDEP() = editCcDep;
        model::CNT().WIDE_PRN() = "Y";
        if (found) file.PUT();
        else file.ADD();
    });
}

}  // namespace

void Preferences()
{
    KeyedFile& file = model::Control();
    data::FileUse use(file);
    model::bindFileFields(file);
    // A failed first read is reported with its error text. The buffer is then cleared, so the
    // window starts from blank Control fields.
    if (!readControl()) {
        STOP("Error opening file: " + ERROR());
        file.CLEAR();
    }
    auto cnt = model::CNT();
    if (CLIP(std::string(cnt.WIDE_PRN())).empty()) cnt.WIDE_PRN() = "N";
    std::string edit = cnt.EDIT_CCDEP();
    // The window edits a copy of EDIT_CCDEP, not the buffer. Any value other than Y or N is shown
    // as N, so one of the two radios is chosen.
    if (edit != "Y" && edit != "N") edit = "N";
    cnt.WIDE_PRN() = "Y";
    // An absent Style entry reads as the empty default. Whatever number is read is narrowed to 8
    // bits, and a value outside 1 to 3 is only corrected when the option is accepted.
    std::uint8_t style = static_cast<std::uint8_t>(textToNumber(GETINI("PREFERENCES", "Style", "", StyleFile)).toInteger());

    Window w(WINDOW("Setup Preferences...").at(0, 0, 230, 120).center().controls({
        OPTION("Set Program Style:", {RADIO("Style 1").at(12, 18, 50, 10).value("1").name("?Style1"),
                                      RADIO("Style 2").at(12, 30, 50, 10).value("2").name("?Style2"),
                                      RADIO("Default").at(12, 42, 50, 10).value("3").name("?Style3")})
            .at(6, 6, 90, 52).name("?Style").use(USE(style)),
        STRING("(Note: If you change the").at(104, 10, 120, 10),
        STRING("program style here, changes").at(104, 20, 120, 10),
        STRING("will only take effect the next").at(104, 30, 120, 10),
        STRING("time you start Tarvel.)").at(104, 40, 120, 10),
        PROMPT("Allow edit of cost centres").at(8, 64, 100, 10),
        PROMPT("and departments :").at(8, 74, 100, 10),
        OPTION("", {RADIO("Yes").at(112, 66, 30, 10).value("Y").name("?EditYes"), RADIO("No").at(146, 66, 30, 10).value("N").name("?EditNo")})
            .at(108, 62, 80, 20).name("?EditCcDep").use(USE(edit)),
        BUTTON("&Ok").at(120, 100, 44, 14).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(170, 100, 44, 14).name("?CancelButton").isCancel(),
    }));
    const Dressing dressing{"Preferences", WindowType::Other, {}};
    w.OPEN();
    dressWindow(w, dressing);
    const int styleOption = w.FEQ("?Style"), editOption = w.FEQ("?EditCcDep");
    const int ok = w.FEQ("?OkButton"), cancel = w.FEQ("?CancelButton");
    const ShownFields shown(w);
    bool saved = false;
    // The change test reports unsaved work only while OK has not saved and the shown fields differ
    // from their values when the window opened.
    const UnsavedChange unsaved(w, [&] { return !saved && shown.changed(); });

    while (w.ACCEPT()) {
        if (frameEvent(w, dressing) || redisplayRejected(w)) continue;
        const int field = w.FIELD();
        if (w.EVENT() != Event::Accepted) continue;
        // A style outside 1 to 3 becomes 3 (Default). It is redisplayed and keeps the focus.
        if (field == styleOption && (style < 1 || style > 3)) {
            style = 3;
            w.DISPLAY(styleOption);
            w.SELECT(styleOption);
        } else if (field == editOption && edit != "Y" && edit != "N") {
            BEEP();
            w.SELECT(editOption);
        } else if (field == ok) {
            // The style is written to STYLESET.INI before the Control transaction, so it stays
            // written even when the Control write fails. A nonzero write result is reported with
            // its error text.
            PUTINI("PREFERENCES", "Style", std::to_string(style), StyleFile);
            if (writeTwoFields(edit) != 0) STOP("Error writing to Control file: " + ERROR());
            // Setting saved turns the unsaved-change test off before the posted close arrives.
            saved = true;
            w.POST(Event::CloseWindow);
        } else if (field == cancel) {
            w.POST(Event::CloseWindow);
        }
    }
    undressWindow(w, dressing);
    w.CLOSE();
}

}  // namespace ui
