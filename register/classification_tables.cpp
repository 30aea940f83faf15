// The cost-centre, department and group browses and forms on the frames.
#include "register/classification_tables.h"

#include "data/referential_integrity.h"
#include "data/warnings.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/methods.h"
#include "model/record_buffer.h"
#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/control_list.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "register/method_checks.h"
#include "ui/secured_windows.h"

#include <cstdint>
#include <memory>

namespace reg {

using namespace platform;

namespace {

// The description as the form opened with it, per logical thread (a form
// runs on its browse's thread; two forms on two threads keep their own).
PerThread<std::string> openingDescription;

// OK's steps shared by the three forms: a blank description is refused;
// a changed one sets the table's re-sort flag, before the save.
// The form's refusals: said, and the keyboard put on the field that lacks
// the value (its page brought to the front).
bool refusedEmpty(ui::FormFrame& form, const std::string& value, const char* message, int field)
{
    if (!CLIP(value).empty()) return false;
    MESSAGE(message, "Administrator", Icon::Exclamation, Button::OK);
    form.window().SELECT(form.control(field));
    return true;
}

bool blankRefused(ui::FormFrame& form, const std::string& description)
{
    return refusedEmpty(form, description, DescriptionNeeded, 0);
}

void markResort(const std::string& description, std::uint8_t& flag, const char* iniKey)
{
    if (CLIP(description) == openingDescription.get()) return;
    flag = 1;
    PUTINI("tarvel", iniKey, "1", "Tarvel.ini");
}

// The cost-centre and department windows differ only in names.
struct SimpleTable {
    const char* procedure;       // "CostCentres"
    const char* browseTitle;
    const char* heading, *tab;
    const char* label;           // the file label
    const char* windowTitle, *insertTitle, *changeTitle;
    const char* prompt, *codePrompt;
    const char* descField, *codeField, *codeKey, *nameKey;
    KeyedFile& (*file)();
    void (*saveLinks)();
    int (*update)(std::uint8_t);
    int (*remove)();
    void (*form)();
    std::uint8_t* flag;
    const char* iniKey;
    std::vector<ui::TipEntry> formTips;
    std::string (*description)();
};

std::string descriptionOf(const SimpleTable& t) { return t.description(); }

// A declared field; the rest of its settings are the defaults.
ui::FormField field(const char* prompt, const char* name, const char* picture, bool hidden = false)
{
    ui::FormField f;
    f.prompt = prompt;
    f.field = name;
    f.picture = picture;
    f.hidden = hidden;
    return f;
}

ui::BrowseDeclaration simpleBrowse(const SimpleTable& t)
{
    ui::BrowseDeclaration b;
    b.procedureName = std::string("Browse") + t.procedure;
    b.title = t.browseTitle;
    b.mdi = true;
    b.width = 180;
    b.secured = ui::securedAs(b.procedureName);
    b.primary = t.file;
    b.columns = {{t.heading, t.descField, "@s25", 120}};
    b.orders = {{t.tab, t.nameKey, t.descField, true, true, ui::StepFlags::Letters}};
    b.form = t.form;
    b.tips = {{1, "LIST", "?Browse:1"},    {2, "BUTTON", "?Select:2"}, {3, "BUTTON", "?Insert:3"},
              {4, "BUTTON", "?Change:3"},  {5, "BUTTON", "?Delete:3"}, {6, "SHEET", "?CurrentTab"},
              {7, "BUTTON", "?Close"}};
    return b;
}

ui::FormDeclaration simpleForm(const SimpleTable& t)
{
    ui::FormDeclaration f;
    f.procedureName = std::string("Update") + t.procedure;
    f.windowTitle = t.windowTitle;
    f.insertTitle = t.insertTitle;
    f.changeTitle = t.changeTitle;
    f.secured = ui::securedAs(f.procedureName);
    f.primary = t.file;
    f.saveLinks = t.saveLinks;
    f.update = t.update;
    f.remove = t.remove;
    f.codeKey = t.codeKey;
    f.codeField = t.codeField;
    f.fields = {field(t.prompt, t.descField, "@s25"), field(t.codePrompt, t.codeField, "@n5", true)};
    f.firstField = 0;
    f.uniqueKeys = {{t.codeKey, t.codeKey}, {t.nameKey, t.nameKey}};
    f.tips = t.formTips;
    f.onOpen = [&t](ui::FormFrame&) { openingDescription.get() = CLIP(descriptionOf(t)); };
    f.beforeOk = [&t](ui::FormFrame& form) {
        if (blankRefused(form, descriptionOf(t))) return false;
        markResort(descriptionOf(t), *t.flag, t.iniKey);
        return true;
    };
    return f;
}

const SimpleTable& costCentres()
{
    static const SimpleTable t{"CostCentres", "Browse Cost Centres", "Cost Centre", "", "CostCentre",
                               "Update the CostCentre File",
                               "Adding a Cost Centre", "Changing a Cost Centre", "Cost Centre:", "",
                               "COS:CC_DESC", "COS:CC_CODE", "COS:CC_NO", "COS:CC_NAME", &model::CostCentre,
                               &data::RISaveLinksCostCentre, &data::RIUpdateCostCentre, &data::RIRemoveCostCentre,
                               &UpdateCostCentre, &model::GLO_SortCc, "SortCc",
                               {{1, "SHEET", "?CurrentTab"}, {2, "ENTRY", "?COS:CC_DESC"},
                                {3, "ENTRY", "?COS:CC_CODE"}, {5, "BUTTON", "?OK"}, {6, "BUTTON", "?Cancel"}},
                               [] { return std::string(model::COS().CC_DESC()); }};
    return t;
}

const SimpleTable& departments()
{
    static const SimpleTable t{"Departments", "Browse Departments", "Department",
                               "Order by Department", "Department", "Update the Department File",
                               "Adding a Department", "Changing a Department", "Department :", "Number :",
                               "DEP:DP_DESC", "DEP:DP_CODE", "DEP:DEP_NO", "DEP:DEP_NAME", &model::Department,
                               &data::RISaveLinksDepartment, &data::RIUpdateDepartment, &data::RIRemoveDepartment,
                               &UpdateDepartment, &model::GLO_SortDep, "SortDep",
                               {{1, "SHEET", "?CurrentTab"}, {2, "ENTRY", "?DEP:DP_DESC"},
                                {4, "ENTRY", "?DEP:DP_CODE"}, {6, "BUTTON", "?OK"}, {7, "BUTTON", "?Cancel"}},
                               [] { return std::string(model::DEP().DP_DESC()); }};
    return t;
}

// ---- Groups ---------------------------------------------------------------

// The group form's method lists: their queues and the texts shown, those
// of the form open on the running thread (two group forms on two threads
// keep their own).
struct MethodLists {
    std::shared_ptr<VectorListSource> book = std::make_shared<VectorListSource>();
    std::shared_ptr<VectorListSource> tax = std::make_shared<VectorListSource>();
    std::string depr, taxText;   // Loc:Depr, Loc:Tax
};
PerThreadCurrent<MethodLists> currentLists;
MethodLists& lists() { return *currentLists.get(); }

enum GroupField { Desc, Code, Depr, DRate, Years, Tax, TRate, InitRate, InvstRate, InsIndex, RepIndex, DeprAc, AccDepAc };

// Shows, hides, enables and disables the method-dependent fields.
void applyMethodRules(ui::FormFrame& form)
{
    Window& w = form.window();
    const auto all = [&](int field, const std::string& name, auto&& action) {
        for (const char* suffix : {":Prompt", "", ":Unit"})
            if (int feq = w.FEQ("?" + name + suffix)) action(feq);
        (void)field;
    };
    const int book = model::GRP().D_TYPE();
    const bool years = book == 3, rateDisabled = book == 4 || book == 6 || book == 7;
    all(DRate, "GRP:D_RATE", [&](int feq) { years ? w.HIDE(feq) : w.UNHIDE(feq); });
    all(Years, "GRP:NO_YEARS", [&](int feq) { years ? w.UNHIDE(feq) : w.HIDE(feq); });
    if (rateDisabled) w.DISABLE(form.control(DRate));
    else w.ENABLE(form.control(DRate));
    const int tax = model::GRP().T_TYPE();
    if (tax >= 3 && tax <= 5) w.DISABLE(form.control(TRate));
    else w.ENABLE(form.control(TRate));
    w.DISPLAY();
}

// Fills one method list from its file in name order; false after a read error.
bool fillMethods(KeyedFile& file, const char* nameKey, const char* label, VectorListSource& queue,
                 std::string& text, int groupCode, bool book)
{
    queue.rows.clear();
    file.SET(file.KEY(nameKey));
    if (ERRORCODE()) {
        data::ShowWarningWithText(36, label);
        return false;
    }
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
        const int code = book ? int(model::DPR().DEPR_TYPE()) : int(model::TAX().TAX_TYPE());
        const std::string name = CLIP(book ? std::string(model::DPR().DEPR_DESC()) : std::string(model::TAX().TAX_DESC()));
        if (CLIP(text).empty() && code == groupCode) text = name;
        queue.rows.push_back({name, std::to_string(code)});
    }
    if (ERRORCODE() != err::RecordNotAvailable) {
        data::ShowWarningWithText(35, label);
        return false;
    }
    if (queue.rows.empty()) text.clear();
    return true;
}

int rowOf(const VectorListSource& queue, const std::string& text)
{
    for (std::size_t i = 0; i < queue.rows.size(); ++i)
        if (queue.rows[i][0] == CLIP(text)) return int(i) + 1;
    return 0;
}

// Bound to the lists of the form declaring it, never looked up per call.
ControlSpec methodList(bool book)
{
    MethodLists& mine = lists();
    return LIST().drop().format("84L(2)@s21@").from(book ? mine.book : mine.tax).use(USE(book ? mine.depr : mine.taxText));
}

// A rate above 100 or below 0 refused with its message ("Depreciation Rates"
// names it); the entry keeps the value and is focused again.
bool rateRefused(ui::FormFrame& form, int field, const Decimal& value, const std::string& what)
{
    const bool over = Decimal(100) < value, under = value < Decimal(0);
    if (!over && !under) return false;
    MESSAGE(what + (over ? " may not exceed 100 %" : " may not be less than 0 %"), "Administrator", Icon::Exclamation,
            Button::OK);
    form.window().SELECT(form.control(field));
    return true;
}

bool turnsThePage(int field);

void groupFieldAccepted(ui::FormFrame& form, int field)
{
    Window& w = form.window();
    switch (field) {
    case Depr:
    case Tax: {
        const auto& queue = field == Depr ? *lists().book : *lists().tax;
        const int row = w.CHOICE(form.control(field));
        if (row < 1 || row > int(queue.rows.size())) break;
        const int code = std::stoi(queue.rows[std::size_t(row - 1)][1]);
        if (field == Depr) model::GRP().D_TYPE() = code;
        else model::GRP().T_TYPE() = code;
        applyMethodRules(form);
        break;
    }
    case DRate:
        if (rateRefused(form, field, model::GRP().D_RATE(), "Depreciation Rates")) return;
        break;
    case TRate: rateRefused(form, field, model::GRP().T_RATE(), "Depreciation Rates"); break;
    case InitRate: rateRefused(form, field, model::GRP().INIT_RATE(), "Initial Allowance"); break;
    case InvstRate:
        if (rateRefused(form, field, model::GRP().INVST_RATE(), "Investment Allowance")) return;
        break;
    case Years:
        // Sum of digits divides by the life: a group of that method needs one.
        if (model::GRP().D_TYPE() == 3 && lifeRefused(w, form.control(field), model::GRP().NO_YEARS())) return;
        break;
    default: break;
    }
    if (!turnsThePage(field)) return;
    ui::tabToNextPage(form, field);
    // Still holding the keyboard (a method picked from its list), it is
    // touched again, so that a Tab out of it later turns the page too.
    if (w.FOCUS() == form.control(field)) w.setProp(form.control(field), Prop::Touched, 1);
}

// The fields that can close a page: Tab out of them shows the next page
// when nothing after them on it can take the keyboard (the book method
// when its rate is disabled, the rate, or the years shown in its place).
bool turnsThePage(int field)
{
    return field == Depr || field == DRate || field == Years || field == InvstRate || field == RepIndex;
}

// They are marked touched as they gain the keyboard, and again when the
// window gains the focus (its redisplay clears the mark), so that Tab out
// of one left as it was is accepted and turns the page.
void groupFormEvent(ui::FormFrame& form, int event, int feq)
{
    Window& w = form.window();
    if (event == Event::GainFocus) feq = w.FOCUS();
    else if (event != Event::Selected) return;
    for (int f = Desc; f <= AccDepAc; ++f)
        if (feq && form.control(f) == feq && turnsThePage(f)) w.setProp(feq, Prop::Touched, 1);
}

}  // namespace

const ui::BrowseDeclaration& costCentreBrowse()
{
    static const ui::BrowseDeclaration d = simpleBrowse(costCentres());
    return d;
}
const ui::FormDeclaration& costCentreForm()
{
    static const ui::FormDeclaration d = simpleForm(costCentres());
    return d;
}
const ui::BrowseDeclaration& departmentBrowse()
{
    static const ui::BrowseDeclaration d = simpleBrowse(departments());
    return d;
}
const ui::FormDeclaration& departmentForm()
{
    static const ui::FormDeclaration d = simpleForm(departments());
    return d;
}

const ui::BrowseDeclaration& groupBrowse()
{
    static const ui::BrowseDeclaration d = [] {
        ui::BrowseDeclaration b;
        b.procedureName = "BrowseGroups";
        b.title = "Browse Groups";
        b.width = 180;
        b.secured = ui::securedAs(b.procedureName);
        b.primary = &model::Group;
        b.columns = {{"Description", "GRP:GRP_DESC", "@s25", 120}};
        b.orders = {{"Order by Group", "GRP:GRP_NAME", "GRP:GRP_DESC", true, true, ui::StepFlags::Letters}};
        b.form = &UpdateGroup;
        b.tips = {{1, "LIST", "?Browse:1"}, {2, "BUTTON", "?Insert:2"}, {3, "BUTTON", "?Change:2"},
                  {4, "BUTTON", "?Delete:2"}, {5, "SHEET", "?CurrentTab"}, {6, "TAB", "?Tab2"},
                  {7, "BUTTON", "?Close"}, {8, "BUTTON", "?Select"}};
        return b;
    }();
    return d;
}

const ui::FormDeclaration& groupForm()
{
    static const ui::FormDeclaration d = [] {
        ui::FormDeclaration f;
        f.procedureName = "UpdateGroup";
        f.windowTitle = "Update the Group File";
        f.insertTitle = "Adding a Group";
        f.changeTitle = "Changing a Group";
        f.width = 310;   // wide enough for the four tabs side by side
        f.height = 150;
        f.promptWidth = 110;
        f.secured = ui::securedAs(f.procedureName);
        f.primary = &model::Group;
        f.otherFiles = {&model::Depreciation, &model::Tax};
        f.saveLinks = &data::RISaveLinksGroup;
        f.update = &data::RIUpdateGroup;
        f.remove = &data::RIRemoveGroup;
        f.codeKey = "GRP:GRP_NO";
        f.codeField = "GRP:GRP_CODE";
        ui::FormField book = field("Depreciation Type :", "Loc:Depr", "");
        book.control = [] { return methodList(true); };
        ui::FormField tax = field("Depreciation Type :", "Loc:Tax", "");
        tax.control = [] { return methodList(false); };
        tax.tab = "Tax Value Defaults";
        const auto percent = [](const char* prompt, const char* name, const char* tab = "") {
            ui::FormField p = field(prompt, name, "@n-7.2");
            p.unit = "%";
            p.tab = tab;
            return p;
        };
        ui::FormField desc = field("Group :", "GRP:GRP_DESC", "@s25");
        desc.tab = "Book Value Defaults";
        f.fields = {desc,
                    field("", "GRP:GRP_CODE", "@n5", true),
                    book,
                    percent("Rate :", "GRP:D_RATE"),
                    field("No. of Years:", "GRP:NO_YEARS", "@n3"),
                    tax,
                    percent("Rate :", "GRP:T_RATE"),
                    percent("Initial Allowance :", "GRP:INIT_RATE"),
                    percent("Investment Allowance :", "GRP:INVST_RATE"),
                    percent("Insurance Index :", "GRP:INS_INDEX", "Indices"),
                    percent("Replacement Index :", "GRP:REP_INDEX"),
                    field("Depreciation A/c :", "GRP:DEPR_AC", "@s16"),
                    field("Accumulated Depreciation A/c :", "GRP:ACC_DEP_AC", "@s16")};
        f.fields[DeprAc].tab = "For Export Purposes";
        f.firstField = 0;
        f.uniqueKeys = {{"GRP:GRP_NO", "GRP:GRP_NO"}, {"GRP:GRP_NAME", "GRP:GRP_NAME"}};
        f.tips = {{1, "ENTRY", "?GRP:GRP_DESC"},   {3, "ENTRY", "?GRP:GRP_CODE"},   {4, "SHEET", "?CurrentTab"},
                  {5, "LIST", "?Loc:Depr"},        {8, "ENTRY", "?GRP:D_RATE"},     {11, "ENTRY", "?GRP:NO_YEARS"},
                  {12, "LIST", "?Loc:Tax"},        {15, "ENTRY", "?GRP:T_RATE"},    {18, "ENTRY", "?GRP:INIT_RATE"},
                  {21, "ENTRY", "?GRP:INVST_RATE"}, {23, "TAB", "?Tab3"},           {25, "ENTRY", "?GRP:INS_INDEX"},
                  {28, "ENTRY", "?GRP:REP_INDEX"}, {30, "TAB", "?Tab4"},            {31, "ENTRY", "?GRP:DEPR_AC"},
                  {33, "ENTRY", "?GRP:ACC_DEP_AC"}, {35, "BUTTON", "?OK"},          {36, "BUTTON", "?Cancel"}};
        f.onOpen = [](ui::FormFrame&) { openingDescription.get() = CLIP(std::string(model::GRP().GRP_DESC())); };
        // The method lists show the group's methods and the fields follow
        // them, at opening and after a re-read of the group.
        f.recordState = [](ui::FormFrame& form, bool) {
            applyMethodRules(form);
            const int group = model::GRP().D_TYPE(), groupTax = model::GRP().T_TYPE();
            MethodLists& mine = lists();
            mine.depr.clear();
            mine.taxText.clear();
            bool read = fillMethods(model::Depreciation(), "DPR:DEPR_NAME", "Depreciation", *mine.book, mine.depr,
                                    group, true) &&
                        fillMethods(model::Tax(), "TAX:TAX_NAME", "Tax", *mine.tax, mine.taxText, groupTax, false);
            if (!read) {
                form.window().POST(Event::CloseWindow);
                return true;
            }
            if (int row = rowOf(*mine.book, mine.depr)) form.window().SELECT(form.control(Depr), row);
            if (int row = rowOf(*mine.tax, mine.taxText)) form.window().SELECT(form.control(Tax), row);
            form.window().DISPLAY();
            return true;
        };
        f.onFieldAccepted = groupFieldAccepted;
        f.onEvent = groupFormEvent;
        f.beforeOk = [](ui::FormFrame& form) {
            const std::string description = model::GRP().GRP_DESC();
            if (blankRefused(form, description) || refusedEmpty(form, lists().depr, BookMethodNeeded, Depr) ||
                refusedEmpty(form, lists().taxText, TaxMethodNeeded, Tax))
                return false;
            markResort(description, model::GLO_SortGrp, "SortGrp");
            return true;
        };
        return f;
    }();
    return d;
}

void BrowseCostCentres() { ui::runBrowse(costCentreBrowse()); }
void UpdateCostCentre() { ui::runForm(costCentreForm()); }
void BrowseDepartments() { ui::runBrowse(departmentBrowse()); }
void UpdateDepartment() { ui::runForm(departmentForm()); }
void BrowseGroups() { ui::runBrowse(groupBrowse()); }

void UpdateGroup()
{
    MethodLists mine;
    const PerThreadCurrent<MethodLists>::Scope current(currentLists, mine);
    ui::runForm(groupForm());
}

}  // namespace reg
