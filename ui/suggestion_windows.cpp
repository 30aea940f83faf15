// The suggestion box, as declarations of the frames.
#include "ui/suggestion_windows.h"

#include "platform/windows/event.h"
#include "platform/windows/window.h"

#include "data/referential_integrity.h"
#include "ui/secured_windows.h"
#include "model/control.h"
#include "model/record_buffer.h"
#include "model/suggestions.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

namespace ui {

using namespace platform;

namespace {

std::function<void()>& suggestionPrinter()
{
    static std::function<void()> print;
    return print;
}

}  // namespace

void setSuggestionPrinter(std::function<void()> print) { suggestionPrinter() = std::move(print); }

std::string suggestionTelephone(std::string_view code, std::string_view number)
{
    const std::string digits = CLIP(std::string(number));
    if (digits.empty()) return {};
    std::string text = digits;
    if (digits.size() >= 5) text = digits.substr(0, digits.size() - 4) + "-" + digits.substr(digits.size() - 4);
    const std::string dialling = CLIP(std::string(code));
    if (!dialling.empty()) text = "(" + dialling + ") " + text;
    return text.substr(0, 20);
}

const BrowseDeclaration& suggestionBrowse()
{
    static const BrowseDeclaration d = [] {
        BrowseDeclaration b;
        b.procedureName = "CallSuggestions";
        b.title = "TARVEL Suggestions";
        b.mdi = true;
        b.width = 300;
        b.secured = securedAs(b.procedureName);
        b.primary = &model::Suggest;
        b.columns = {{"Company", "SUG:COM_NAME", "@s25", 104},
                     {"Contact Person", "SUG:CONTACT", "@s25", 102},
                     {"Telephone", "SUG:TEL_NUM", "@s20", 80}};
        b.readAlso = {"SUG:TEL_CODE"};
        b.rowTexts = [](std::vector<std::string>& shown) {
            auto sug = model::SUG();
            if (shown.size() >= 3) shown[2] = suggestionTelephone(sug.TEL_CODE().str(), sug.TEL_NUM().str());
        };
        // The file has no key: the suggestions in the order they stand.
        b.orders = {{"Tab 1", "", "", false, false}};
        b.form = &Suggestions;
        b.tips = {{1, "SHEET", "?CurrentTab"}, {2, "LIST", "?Browse:1"}, {3, "BUTTON", "?Close"},
                  {4, "BUTTON", "?Delete"},   {5, "BUTTON", "?Change"},  {6, "BUTTON", "?Insert"},
                  {7, "BUTTON", "?Select"}};
        return b;
    }();
    return d;
}

const FormDeclaration& suggestionForm()
{
    static const FormDeclaration d = [] {
        FormDeclaration f;
        f.procedureName = "Suggestions";
        f.windowTitle = "Suggestions";
        f.insertTitle = "Add Suggestions";
        f.changeTitle = "Change Suggestions";
        f.width = 260;
        f.height = 230;
        f.secured = securedAs(f.procedureName);
        f.primary = &model::Suggest;
        f.otherFiles = {&model::Control};
        f.saveLinks = &data::RISaveLinksSuggest;
        f.update = &data::RIUpdateSuggest;
        f.remove = &data::RIRemoveSuggest;
        const std::string by = "Prepared by", text = "Suggestions for Improvements to TARVEL";
        f.fields = {{"Name :", "SUG:CONTACT", "@s25", false, false, false, by},
                    {"Company :", "SUG:COM_NAME", "@s25", false, false, false, by},
                    {"Address :", "SUG:ADDRESS1", "@s25", false, false, false, by},
                    {"", "SUG:ADDRESS2", "@s25", false, false, false, by},
                    {"", "SUG:ADDRESS3", "@s25", false, false, false, by},
                    {"Code :", "SUG:CODE", "@s4", false, false, false, by},
                    {"Telephone :", "SUG:TEL_CODE", "@s5", false, false, false, by},
                    {"", "SUG:TEL_NUM", "@P###-####P", false, false, false, by},
                    {"email:", "SUG:EMAIL", "@s35", false, false, false, by},
                    {"", "SUG:COMMENTS", "", false, false, false, text, true}};
        f.firstField = 0;
        // A new suggestion starts with the register's company name.
        f.onOpen = [](FormFrame& form) {
            if (form.request() != 1) return;
            model::Control().SET();
            model::Control().NEXT();
            if (ERRORCODE() == 0) model::SUG().COM_NAME() = model::CNT().COY_NAME().str().substr(0, 25);
            clearError();
        };
        // "&Print": the suggestion as it stands on the screen, saved or not;
        // the form stays open.
        f.controls = [] {
            return std::vector<ControlSpec>{BUTTON("&Print").at(8, 206, 50, 14).name("?Button4")};
        };
        f.onEvent = [](FormFrame& form, int event, int field) {
            Window& w = form.window();
            if (event != Event::Accepted || field != w.FEQ("?Button4") || !suggestionPrinter()) return;
            w.UPDATE();
            suggestionPrinter()();
            w.DISPLAY();
        };
        f.tips = {{1, "SHEET", "?CurrentTab"}, {2, "ENTRY", "?SUG:CONTACT"}, {3, "BUTTON", "?OK"},
                  {4, "BUTTON", "?Cancel"}, {5, "BUTTON", "?Button4"}};
        return f;
    }();
    return d;
}

void CallSuggestions() { runBrowse(suggestionBrowse()); }
void Suggestions() { runForm(suggestionForm()); }

}  // namespace ui
