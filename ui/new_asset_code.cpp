// The new asset code prompt (see new_asset_code.h).
#include "ui/new_asset_code.h"

#include "data/file_use.h"
#include "model/asset_master.h"
#include "model/bind_fields.h"
#include "model/globals.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/window_dressing.h"

namespace ui {

using namespace platform;

namespace {

// True when a record with this code and indicator exists; the buffer is
// left exactly as it was.
bool codeHeld(KeyedFile& file, const std::string& code, const char* indicator)
{
    // The whole buffer and the error state are saved first because the lookup overwrites both;
    // restoring them keeps the caller's asset record in place whether or not the code is found.
    const FileBuffer kept = file.buffer();
    const ErrorState error = currentErrorState();
    auto ass = model::ASS();
    ass.ASSET_NUM() = code;
    ass.INDICATOR() = indicator;
    // The key fields hold the code and the indicator when the keyed GET runs.
    file.GET(file.KEY("ASS:ASS_NO"));
    // Any error code, not only not-found, counts as the code being free.
    const bool found = ERRORCODE() == 0;
    file.buffer() = kept;
    currentErrorState() = error;
    return found;
}

// Pads or cuts s to exactly n characters with spaces, so the two parts join at fixed columns: "AB"
// and "1" give "AB      1    ".
std::string padded(std::string s, std::size_t n)
{
    s.resize(n, ' ');
    return s;
}

}  // namespace

void NewAssCode()
{
    KeyedFile& file = model::AssetMaster();
    data::FileUse use(file);
    model::bindFileFields(file);

    // The entries are sized to their @s8 and @s5 pictures, so both fields show and compare at full
    // width.
    model::New_AssNo.resize(8, ' ');
    model::New_Ass_Sub.resize(5, ' ');
    Window w(WINDOW("New Asset Code Reqiured").at(0, 0, 180, 70).center().controls({
        SHEET({TAB("Tab 1", {
                   PROMPT("New Asset Code :").at(10, 24, 60, 10),
                   ENTRY("@s8").at(72, 23, 44, 12).name("?New_AssNo").use(USE(model::New_AssNo)),
                   ENTRY("@s5").at(120, 23, 30, 12).name("?New_Ass_Sub").use(USE(model::New_Ass_Sub)),
               }).name("?Tab1")})
            .at(4, 4, 172, 42).name("?Sheet1"),
        BUTTON("&Ok").at(84, 50, 44, 14).name("?OkButton").isDefault(),
        BUTTON("&Cancel").at(132, 50, 44, 14).name("?CancelButton").isCancel(),
    }));
    const Dressing dressing{"NewAssCode", WindowType::Other, {}};
    w.OPEN();
    dressWindow(w, dressing);
    const int number = w.FEQ("?New_AssNo"), ok = w.FEQ("?OkButton"), cancel = w.FEQ("?CancelButton");
    // SavedAssetCode is taken from the buffer only at the first OK, so later OKs after a refused
    // code do not overwrite it.
    bool firstOk = true;
    // The code is typed at once: the keyboard starts in its entry, not on
    // the strip of the sheet around it.
    w.SELECT(number);

    while (w.ACCEPT()) {
        // Events handled by the dressing go no further.
        if (dressEvent(w, dressing)) continue;
        if (w.EVENT() != Event::Accepted) continue;
        if (w.FIELD() == ok) {
            if (firstOk) {
                model::SavedAssetCode = std::string(model::ASS().ASSET_NUM());
                firstOk = false;
            }
            // The key value is the 8-character number followed by the 5-character sub-code, 13
            // characters in all.
            const std::string code = padded(model::New_AssNo, 8) + padded(model::New_Ass_Sub, 5);
            // A code that is all blanks is refused, and focus returns to the number entry.
            if (CLIP(code).empty()) {
                MESSAGE("Enter the new asset code.", "Administrator", Icon::Exclamation, Button::OK);
                w.SELECT(number);
                continue;
            }
            // Two lookups, one with a blank indicator and one with "T"; a code held under any
            // other indicator is allowed.
            if (codeHeld(file, code, " ") || codeHeld(file, code, "T")) {
                MESSAGE("This Asset code is already in use ", "Administrator", Icon::Exclamation, Button::OK);
                w.SELECT(number);
                continue;
            }
            // The flag is set only after both checks pass; the posted close event ends the ACCEPT
            // loop.
            model::NewAssetCodeFlag = 1;
            w.POST(Event::CloseWindow);
        } else if (w.FIELD() == cancel) {
            // Cancel clears the flag and leaves New_AssNo and New_Ass_Sub as they were typed.
            model::GLO_Response = 2;
            model::NewAssetCodeFlag = 0;
            w.POST(Event::CloseWindow);
        }
    }
    // Undressing comes before CLOSE, the reverse of dressWindow after OPEN.
    undressWindow(w, dressing);
    w.CLOSE();
}

}  // namespace ui
