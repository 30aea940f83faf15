// The settings editor "Update Control Settings" of the tip window (see
// tip_window.h): the rows of the selected control's kind, one below the
// other, and for a tip link the list of every tip to link to.
#include "data/warnings.h"
#include "model/globals.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/rejected.h"
#include "platform/windows/event.h"
#include "platform/windows/font_dialog.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "ui/tip_window.h"
#include "ui/unsaved_changes.h"

#include <cstdlib>
#include <memory>

namespace ui {

using namespace platform;

namespace {

// Field numbers of the fixed controls. The rows for the control's kind are numbered from 201 up,
// two per row, so they never meet these.
constexpr int LinkPrompt = 1, LinkList = 2, LinkProcedure = 3, LinkProcedurePrompt = 4, OkButton = 5,
              CancelButton = 6, FirstRow = 201;
const char* const CallTypes[] = {"EXE-Call an Executable", "MSG-Post a Message", "HLP-Call a Help Topic"};

// Each field is bound to an entry by USE. UPDATE on Ok writes the screen into them, and only then
// are they stored.
struct Values {
    std::string tooltip, font, callType, command, message, thread, helpFile, helpTopic, targetControl,
        targetProcedure;
};

// Splits at the first comma only: "a,b,c" gives "a" and "b,c"; with no comma it gives the whole
// text and "".
std::pair<std::string, std::string> splitAtComma(const std::string& s)
{
    const std::size_t comma = s.find(',');
    if (comma == std::string::npos) return {s, ""};
    return {s.substr(0, comma), s.substr(comma + 1)};
}

// The font value "name,size,colour,style" through the font dialog; kept
// as it was when the dialog is cancelled.
void chooseFont(std::string& font)
{
    // The first three commas split the parts, and the fourth part keeps any further commas.
    // Non-numbers read as 0, so the default ",,," gives a blank name and three zeros.
    std::string parts[4];
    std::size_t part = 0;
    for (const char c : font) {
        if (c == ',' && part < 3) ++part;
        else parts[part] += c;
    }
    auto number = [](const std::string& s) { return static_cast<int>(std::strtol(s.c_str(), nullptr, 10)); };
    std::string name = CLIP(parts[0]);
    int size = number(parts[1]), color = number(parts[2]), style = number(parts[3]);
    if (!FONTDIALOG("Select the Font for this String", name, size, color, style)) return;
    font = CLIP(name) + "," + std::to_string(size) + "," + std::to_string(color) + "," + std::to_string(style);
}

}  // namespace

void UpdateControlSettings(const TipControl& control, TipSettings& settings, KeyedFile& file)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    SETKEYCODE(0);
    const std::string type = UPPER(control.type);
    Values v;
    const std::string tooltip = tipSetting(settings, control.name, "TOOLTIP");
    // A blank tooltip shows "Click here...", which Ok then stores.
    v.tooltip = CLIP(tooltip).empty() ? "Click here..." : tooltip;
    if (type == "BUTTON") {
        const std::string call = tipSetting(settings, control.name, "CALL");
        // The first three characters pick the kind: "MSGABC,7" gives message "ABC" and thread "7",
        // each cut to 10. Any other kind is treated as EXE, with the text after those three
        // characters as the command.
        const std::string kind = UPPER(call.substr(0, 3)), rest = call.size() > 3 ? call.substr(3) : "";
        v.callType = kind == "MSG" ? CallTypes[1] : kind == "HLP" ? CallTypes[2] : CallTypes[0];
        if (kind == "MSG") {
            auto [m, t] = splitAtComma(rest);
            v.message = m.substr(0, 10);
            v.thread = t.substr(0, 10);
        } else if (kind == "HLP") {
            std::tie(v.helpFile, v.helpTopic) = splitAtComma(rest);
        } else {
            v.command = rest;
        }
    } else if (type == "STRING") {
        const std::string font = tipSetting(settings, control.name, "FONT");
        v.font = CLIP(font).empty() ? ",,," : font;
    } else if (type == "LNK") {
        v.targetProcedure = tipSetting(settings, control.name, "LINKTIPPROC");
        v.targetControl = tipSetting(settings, control.name, "LINKTIPCTL");
    }

    // The rows of this kind, each a prompt at x 5 and an entry at x 115.
    std::vector<ControlSpec> rows;
    int y = 2, feq = FirstRow;
    // Each row takes two field numbers, prompt then entry, and moves down 14.
    auto row = [&](const std::string& prompt, std::string& value, const std::string& picture = "@s80") {
        rows.push_back(PROMPT(prompt).at(5, y, 105, 10).number(feq++));
        rows.push_back(ENTRY(picture).at(115, y, 100, 10).use(USE(value)).number(feq++));
        y += 14;
    };
    const bool link = type == "LNK";
    if (type == "BUTTON" || type == "HTTP" || link) row("&Tooltip:", v.tooltip);
    int option = 0, commandEntry = 0, firstMessage = 0, firstHelp = 0, fontEntry = 0, fontButton = 0;
    if (type == "BUTTON") {
        // The option and its three radios take four numbers, option to option+3, which the event
        // loop tests.
        option = feq;
        rows.push_back(OPTION("Call Type", {RADIO(CallTypes[0]).at(10, y + 10, 95, 10).number(feq + 1),
                                            RADIO(CallTypes[1]).at(10, y + 20, 95, 10).number(feq + 2),
                                            RADIO(CallTypes[2]).at(10, y + 30, 95, 10).number(feq + 3)})
                           .at(5, y, 100, 45).use(USE(v.callType)).number(feq));
        feq += 4;
        commandEntry = feq;
        rows.push_back(ENTRY("@s30").at(115, y + 10, 100, 10).use(USE(v.command)).number(feq++));
        y += 50;
        firstMessage = feq;
        row("&Message:", v.message);
        row("&Thread:", v.thread);
        firstHelp = feq;
        row("Help &File:", v.helpFile);
        row("Help &Topic:", v.helpTopic);
        // Message and help rows share their place with each other.
        for (ControlSpec& r : rows)
            if (r.d.number >= firstHelp) r.d.at.y -= 28;
        // The help rows, moved up 28 (two rows of 14), sit on the message rows, so the window ends
        // 28 higher. For a button: tooltip at 2, option at 16, message rows at 66 and 80, help
        // rows moved from 94 and 108 to 66 and 80; y is 94 and height 119.
        y -= 28;
    } else if (type == "STRING") {
        // The row's entry is its second number, after the prompt. The '...' button is then placed
        // beside that row, at y-14.
        fontEntry = feq + 1;
        row("&Font:", v.font, "@s60");
        fontButton = feq;
        rows.push_back(BUTTON("...").at(226, y - 14, 10, 10).number(feq++).name("?FontButton"));
    }
    int height = y + 25;
    std::vector<TipKeys> targets;
    if (link) {
        // The tips to link to, by control name.
        targets = allTips(file);
        // Any other error shows a warning and leaves the settings as they were, before the window
        // opens.
        if (ERRORCODE() != 0 && ERRORCODE() != 33) {
            data::ShowWarningWithText(35, "LinkTip");
            return;
        }
        // The link prompt, list and procedure entry sit below the rows, so the window grows by 30.
        height += 30;
    }
    auto source = std::make_shared<VectorListSource>();
    for (const TipKeys& k : targets) source->rows.push_back({k.control, k.procedure, k.type});
    std::vector<ControlSpec> c{
        PROMPT("Link to Tip:").at(5, y + 2, 60, 10).number(LinkPrompt),
        LIST().at(70, y + 2, 150, 10).drop().from(source).format("200L(2)~Control Name~@s50@200L(2)~Procedure Name~@s50@80L(2)~Control Type~@s20@")
            .number(LinkList).name("?LinkList"),
        ENTRY("@s50").at(70, y + 16, 150, 10).use(USE(v.targetProcedure)).number(LinkProcedure).name("?LinkProcedure"),
        PROMPT("Procedure Name:").at(5, y + 16, 60, 10).number(LinkProcedurePrompt),
        BUTTON("&Ok").at(126, height - 20, 44, 14).isDefault().number(OkButton).name("?Ok"),
        BUTTON("&Cancel").at(176, height - 20, 44, 14).number(CancelButton).name("?Cancel").isCancel(),
    };
    // The first four controls are the link ones; they are hidden for every kind but LNK.
    if (!link)
        for (int i = 0; i < 4; ++i) c[static_cast<std::size_t>(i)].hide();
    for (ControlSpec& r : rows) c.push_back(std::move(r));
    Window w(WINDOW("Update Control Settings").at(0, 0, 240, height).center().controls(std::move(c)));
    w.OPEN();
    // Shows only the fields of the chosen call type: the command entry for EXE, the four message
    // controls for MSG, the four help controls for HLP. Does nothing for kinds without the option.
    auto showCallFields = [&] {
        if (!option) return;
        const std::string kind = v.callType.substr(0, 3);
        if (kind == "EXE") w.UNHIDE(commandEntry); else w.HIDE(commandEntry);
        if (kind == "MSG") w.UNHIDE(firstMessage, firstMessage + 3); else w.HIDE(firstMessage, firstMessage + 3);
        if (kind == "HLP") w.UNHIDE(firstHelp, firstHelp + 3); else w.HIDE(firstHelp, firstHelp + 3);
    };
    showCallFields();
    // Selects the list row whose control name equals the stored target, ignoring case and trailing
    // blanks. List rows count from 1.
    if (link)
        for (std::size_t i = 0; i < targets.size(); ++i)
            if (UPPER(CLIP(targets[i].control)) == UPPER(CLIP(v.targetControl)) && !CLIP(v.targetControl).empty()) {
                w.SELECT(LinkList, static_cast<int>(i) + 1);
                break;
            }
    // Focus goes to the first row's entry (its prompt is 201), or to Ok when the kind has no rows.
    w.SELECT(feq > FirstRow ? FirstRow + 1 : OkButton);
    bool store = false;
    const ShownFields shown(w);
    // Counts as an unsaved change only while Ok has not been pressed and shown.changed() is true.
    const UnsavedChange unsaved(w, [&] { return !store && shown.changed(); });
    while (w.ACCEPT()) {
        const int event = w.EVENT(), field = w.FIELD();
        if (event == Event::Rejected) {
            tellRejected(w);
        } else if (field == LinkList && (event == Event::NewSelection || event == Event::Accepted)) {
            // CHOICE counts from 1. Any value outside the targets leaves the link unchanged.
            const int chosen = w.CHOICE(LinkList);
            if (chosen >= 1 && chosen <= static_cast<int>(targets.size())) {
                v.targetControl = targets[static_cast<std::size_t>(chosen - 1)].control;
                v.targetProcedure = targets[static_cast<std::size_t>(chosen - 1)].procedure;
                w.DISPLAY(LinkProcedure);
            }
        } else if (event == Event::Accepted && fontButton && field == fontButton) {
            chooseFont(v.font);
            w.DISPLAY(fontEntry);
        } else if (event == Event::Accepted && option && field >= option && field <= option + 3) {
            showCallFields();
        } else if (event == Event::Accepted && field == OkButton) {
            // UPDATE copies every entry into its USE value before they are stored.
            w.UPDATE();
            store = true;
            w.POST(Event::CloseWindow);
        } else if (event == Event::Accepted && field == CancelButton) {
            w.POST(Event::CloseWindow);
        }
    }
    w.CLOSE();
    // Cancel or closing the window leaves the settings untouched.
    if (!store) return;
    const std::string text = control.text.substr(0, 80);
    auto put = [&](const char* prop, const std::string& value) { putTipSetting(settings, control.name, prop, value, text); };
    if (type == "BUTTON") {
        put("TOOLTIP", v.tooltip);
        const std::string kind = v.callType.substr(0, 3);
        // Rebuilt as kind plus payload, in the same shape it was read in: message "ABC" and thread
        // "7" give "MSGABC,7".
        put("CALL", kind + (kind == "MSG"   ? CLIP(v.message) + "," + CLIP(v.thread)
                            : kind == "HLP" ? CLIP(v.helpFile) + "," + CLIP(v.helpTopic)
                                            : CLIP(v.command)));
    } else if (type == "STRING") {
        put("FONT", v.font);
    } else if (type == "HTTP") {
        put("TOOLTIP", v.tooltip);
    } else if (link) {
        put("TOOLTIP", v.tooltip);
        put("LINKTIPPROC", CLIP(v.targetProcedure));
        put("LINKTIPCTL", CLIP(v.targetControl));
    }
}

}  // namespace ui
