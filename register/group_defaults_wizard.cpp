// The group-defaults wizard, the group picker and the reset's progress window.
#include "register/group_defaults_wizard.h"
#include "register/code_list.h"

#include "data/file_use.h"
#include "data/warnings.h"
#include "model/code_tables.h"
#include "model/globals.h"
#include "model/methods.h"
#include "model/record_buffer.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/windows/control_list.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/secured_windows.h"
#include "ui/browse_frame.h"
#include "ui/frame_events.h"
#include "ui/recalculation_progress.h"
#include "ui/run_progress.h"
#include "ui/unsaved_changes.h"
#include "ui/wizard_buttons.h"

#include <optional>
#include <string>

namespace reg {

using namespace platform;

namespace {

// Caption of the messages the reset shows when it ends without committing.
constexpr const char* RunCaption = "ResetGroupDefaults Procedure";
// Records a step of the reset; a timer event takes as many steps as its
// slice allows.
constexpr int RecordsPerStep = 25;

using MethodList = CodeList;

// Drives the wizard window: w_ is valid only while run() is inside its event loop. current_ holds
// the chosen group's stored values, and new_ holds the copy the entry fields edit. chosen_ gates
// Next on the Choose page and Finish.
class Wizard {
public:
    void run();

private:
    // The values 1 to 9 match the tab names "?Tab1" to "?Tab9". next() and previous() step by
    // page_ ± 1 from Book to Indices, so this order must stay consecutive.
    enum Page { Intro = 1, NoGroups, NoBackup, Choose, Book, TaxPage, Allowances, Indices, Accounts };
    // Selects the tab named after the page number, e.g. Choose (4) selects "?Tab4".
    void show(Page page);
    void setButtons(bool previous, bool next, bool finish);
    void buttons();
    void next();
    void previous();
    void chooseGroup();
    void bookLayout();
    void taxLayout();
    bool checkValues();
    // Resolves a control name through the open window, so it may only be called while w_ is set.
    int feq(const char* name) const { return w_->FEQ(name); }

    // Points at the Window that lives on run()'s stack; it is reset to null once that window
    // closes.
    Window* w_ = nullptr;
    Page page_ = Intro;
    ui::WizardRights rights_{"GroupDefaultsWizard"};
    bool chosen_ = false;
    int groupCode_ = 0;
    std::string groupDesc_, bookName_, taxName_;
    // new_ starts as a copy of current_, so fields the user leaves alone keep the group's stored
    // values.
    engine::GroupDefaults current_, new_;
    // Depreciation-type and tax-type lists (type code, description), filled from the Depreciation
    // and Tax files when run() starts.
    MethodList book_, tax_;
};

void Wizard::show(Page page)
{
    page_ = page;
    w_->SELECT(feq(("?Tab" + std::to_string(int(page))).c_str()));
}

void Wizard::setButtons(bool previous, bool next, bool finish)
{
    // The Finish control is "?Ok". The helper also receives whether the current rights allow
    // finishing, so Finish can stay off even when the page allows it.
    ui::setWizardButtons(*w_, "?Ok", {previous, next, finish}, rights_.mayFinish());
}

void Wizard::buttons()
{
    // Rights are asked again before the buttons are set, so a change made in the access editor
    // takes effect on the next call.
    rights_.ask();
    // Intro offers only Next. The two dead-end pages offer nothing but Cancel. Choose offers Next
    // only once a group is picked. Accounts, the last page, has no Next. The middle pages offer
    // all three.
    switch (page_) {
    case Intro: setButtons(false, true, false); break;
    case NoGroups:
    case NoBackup: setButtons(false, false, false); break;
    case Choose: setButtons(true, chosen_, false); break;
    case Accounts: setButtons(true, false, true); break;
    default: setButtons(true, true, true); break;
    }
}

// Type 3 hides the rate prompt and both rate fields and shows the years row instead. Types 4, 6
// and 7 keep the rate visible but disabled. Example: type 6 gives a greyed rate and hidden years.
void Wizard::bookLayout()
{
    const int type = new_.bookType;
    const int rate[] = {feq("?RatePrompt"), feq("?GRP:D_RATE"), feq("?NEW:D_Rate")};
    const int years[] = {feq("?YearsPrompt"), feq("?GRP:NO_YEARS"), feq("?NEW:No_Years")};
    for (int c : rate) {
        if (type == 3) w_->HIDE(c);
        else w_->UNHIDE(c);
        if (type == 4 || type == 6 || type == 7) w_->DISABLE(c);
        else w_->ENABLE(c);
    }
    for (int c : years) {
        if (type == 3) w_->UNHIDE(c);
        else w_->HIDE(c);
    }
}

void Wizard::taxLayout()
{
    for (int c : {feq("?TaxRatePrompt"), feq("?GRP:T_RATE"), feq("?NEW:T_Rate")}) {
        // Tax types 3 to 5 disable the tax rate prompt and both its fields; every other type
        // enables them.
        if (new_.taxType >= 3 && new_.taxType <= 5) w_->DISABLE(c);
        else w_->ENABLE(c);
    }
}

void Wizard::chooseGroup()
{
    // The picker is called with request 4. A response of 1 means a group was selected. The
    // response is then set to 2 whatever the outcome.
    model::GLO_Request = 4;
    SelectGroup();
    const bool picked = model::GLO_Response == 1;
    model::GLO_Response = 2;
    // With nothing picked, the group buffer and all shown values are cleared and Next is disabled,
    // so no earlier group can be carried forward.
    if (!picked) {
        chosen_ = false;
        model::Group().CLEAR();
        groupCode_ = 0;
        groupDesc_.clear();
        bookName_.clear();
        taxName_.clear();
        w_->DISPLAY();
        w_->DISABLE(feq("?NextButton"));
        return;
    }
    auto grp = model::GRP();
    // Record fields convert to int through long long; the same pattern repeats for each numeric
    // field below.
    groupCode_ = static_cast<int>(static_cast<long long>(grp.GRP_CODE()));
    groupDesc_ = grp.GRP_DESC().str();
    current_.bookType = static_cast<int>(static_cast<long long>(grp.D_TYPE()));
    current_.bookRate = grp.D_RATE();
    current_.taxType = static_cast<int>(static_cast<long long>(grp.T_TYPE()));
    current_.taxRate = grp.T_RATE();
    current_.years = static_cast<int>(static_cast<long long>(grp.NO_YEARS()));
    current_.initialRate = grp.INIT_RATE();
    current_.investmentRate = grp.INVST_RATE();
    current_.insuranceIndex = grp.INS_INDEX();
    current_.replacementIndex = grp.REP_INDEX();
    current_.depreciationAccount = grp.DEPR_AC().str();
    current_.accumulatedAccount = grp.ACC_DEP_AC().str();
    new_ = current_;
    bookName_ = book_.nameOf(current_.bookType);
    taxName_ = tax_.nameOf(current_.taxType);
    // Each drop list opens on the row of the group's stored type.
    w_->setProp(feq("?DPR:DEPR_DESC"), Prop::Selected, book_.rowOf(new_.bookType));
    w_->setProp(feq("?TAX:TAX_DESC"), Prop::Selected, tax_.rowOf(new_.taxType));
    bookLayout();
    taxLayout();
    w_->DISPLAY();
    w_->ENABLE(feq("?NextButton"));
    chosen_ = true;
}

bool Wizard::checkValues()
{
    // UPDATE copies the typed entries into new_ before the rates are checked.
    w_->UPDATE();
    // An empty answer means every rate is accepted; otherwise the answer is the text shown to the
    // user.
    const std::string refused = engine::checkRates(new_);
    if (refused.empty()) return true;
    MESSAGE(refused, "Administrator", Icon::Exclamation, Button::OK);
    // Goes to the first refused rate in the order book, tax, initial allowance. When none of those
    // is above 100, it falls back to the investment allowance entry.
    if (new_.bookRate > 100) show(Book), w_->SELECT(feq("?NEW:D_Rate"));
    else if (new_.taxRate > 100) show(TaxPage), w_->SELECT(feq("?NEW:T_Rate"));
    else if (new_.initialRate > 100) show(Allowances), w_->SELECT(feq("?NEW:Init_Rate"));
    else show(Allowances), w_->SELECT(feq("?NEW:Invst_Rate"));
    // The buttons are set again for whichever page the check moved to.
    buttons();
    return false;
}

void Wizard::next()
{
    switch (page_) {
    case Intro:
        // Next from Intro leads to NoGroups when the Group file is empty, or to NoBackup when the
        // last backup is not today. Both pages turn all buttons off, leaving only Cancel.
        if (model::Group().RECORDS() == 0) {
            show(NoGroups);
            setButtons(false, false, false);
        } else if (model::GLO_LastBackupDate != TODAY()) {
            show(NoBackup);
            setButtons(false, false, false);
        } else {
            show(Choose);
            setButtons(true, chosen_, false);
        }
        break;
    case Choose:
        show(Book);
        setButtons(true, true, true);
        break;
    case Book:
    case TaxPage:
    case Allowances:
        // Relies on consecutive page values: Book → TaxPage → Allowances → Indices.
        show(Page(page_ + 1));
        setButtons(true, true, true);
        break;
    case Indices:
        show(Accounts);
        setButtons(true, false, true);
        break;
    default: break;
    }
}

void Wizard::previous()
{
    switch (page_) {
    case Choose:
        // Going back to Intro drops the choice, so Next on Choose stays disabled until a group is
        // picked again.
        chosen_ = false;
        show(Intro);
        setButtons(false, true, false);
        break;
    case Book:
        show(Choose);
        // Back from Book keeps the choice, so Next is enabled on Choose.
        setButtons(true, true, false);
        break;
    case TaxPage:
    case Allowances:
    case Indices:
        show(Page(page_ - 1));
        setButtons(true, true, true);
        break;
    case Accounts:
        show(Indices);
        setButtons(true, true, true);
        break;
    default: break;
    }
}

// One row of a values page: prompt, current value, new value entry.
void addRow(std::vector<ControlSpec>& page, int y, const char* prompt, const char* promptName, const char* current,
            const char* entry, const char* picture, Use currentUse, Use newUse, int width = 40)
{
    // Prompt at x 10, current value at x 100, and the entry at x 180 sitting 2 units higher. The
    // prompt gets a name only when one is given, so bookLayout and taxLayout can hide or disable
    // it.
    auto p = PROMPT(prompt).at(10, y, 80, 10);
    if (promptName) p.name(promptName);
    page.push_back(p);
    page.push_back(STRING(picture).at(100, y, width, 10).name(current).use(std::move(currentUse)));
    page.push_back(ENTRY(picture).at(180, y - 2, width, 12).name(entry).use(std::move(newUse)));
}

// The header shared by every values page. Only the last page (Accounts) leaves out the line about
// pressing Next.
std::vector<ControlSpec> valuesPage(const char* what, bool last)
{
    std::vector<ControlSpec> page = {
        STRING("ONLY").at(10, 6, 30, 10),
        STRING(std::string("type in the ") + what + " fields that you want to change.").at(40, 6, 240, 10),
        STRING("Current Value:").at(100, 20, 70, 10),
        STRING("New Value:").at(180, 20, 70, 10),
    };
    if (!last) page.push_back(STRING("Press the Next button to change more default values, or").at(10, 92, 270, 10));
    page.push_back(
        STRING("Press the Finish button to start resetting group defaults with new values.").at(10, 102, 270, 10));
    return page;
}

void Wizard::run()
{
    // The request flag is cleared first. Without admission the wizard opens no files and no
    // window.
    model::GLO_Request = 0;
    if (!rights_.admitted()) return;
    // These file uses are held for the whole wizard, covering the type lists and the group picker.
    data::FileUse depreciation(model::Depreciation()), groups(model::Group()), taxes(model::Tax());
    book_.fill(
        model::Depreciation(), [] { return int(static_cast<long long>(model::DPR().DEPR_TYPE())); },
        [] { return model::DPR().DEPR_DESC().str(); });
    tax_.fill(
        model::Tax(), [] { return int(static_cast<long long>(model::TAX().TAX_TYPE())); },
        [] { return model::TAX().TAX_DESC().str(); });

    // The last backup date, formatted for the NoBackup page.
    std::string backup = FORMAT(static_cast<long long>(model::GLO_LastBackupDate), "@d6");
    std::vector<ControlSpec> bookPage = valuesPage("BOOK VALUE", false);
    bookPage.push_back(PROMPT("Depreciation type:").at(10, 34, 80, 10));
    bookPage.push_back(STRING("@s21").at(100, 34, 80, 10).name("?BookName").use(USE(bookName_)));
    bookPage.push_back(LIST().at(180, 32, 90, 12).name("?DPR:DEPR_DESC").drop().format("84L(2)@s21@").from(book_.rows));
    addRow(bookPage, 50, "Rate:", "?RatePrompt", "?GRP:D_RATE", "?NEW:D_Rate", "@n-7.2", USE(current_.bookRate),
           USE(new_.bookRate));
    addRow(bookPage, 64, "No of Years:", "?YearsPrompt", "?GRP:NO_YEARS", "?NEW:No_Years", "@n3", USE(current_.years),
           USE(new_.years), 20);
    std::vector<ControlSpec> taxPage = valuesPage("TAX VALUE", false);
    taxPage.push_back(PROMPT("Depreciation type:").at(10, 34, 80, 10));
    taxPage.push_back(STRING("@s21").at(100, 34, 80, 10).name("?TaxName").use(USE(taxName_)));
    taxPage.push_back(LIST().at(180, 32, 90, 12).name("?TAX:TAX_DESC").drop().format("84L(2)@s21@").from(tax_.rows));
    addRow(taxPage, 50, "Rate:", "?TaxRatePrompt", "?GRP:T_RATE", "?NEW:T_Rate", "@n-7.2", USE(current_.taxRate),
           USE(new_.taxRate));
    std::vector<ControlSpec> allowances = valuesPage("TAX VALUE ALLOWANCE", false);
    addRow(allowances, 36, "Initial Allowance:", nullptr, "?GRP:INIT_RATE", "?NEW:Init_Rate", "@n-7.2",
           USE(current_.initialRate), USE(new_.initialRate));
    addRow(allowances, 50, "Investment Allowance:", nullptr, "?GRP:INVST_RATE", "?NEW:Invst_Rate", "@n-7.2",
           USE(current_.investmentRate), USE(new_.investmentRate));
    std::vector<ControlSpec> indices = valuesPage("INDEX", false);
    addRow(indices, 36, "Insurance:", nullptr, "?GRP:INS_INDEX", "?NEW:Ins_Index", "@n-7.2",
           USE(current_.insuranceIndex), USE(new_.insuranceIndex));
    addRow(indices, 50, "Replacement:", nullptr, "?GRP:REP_INDEX", "?NEW:Rep_Index", "@n-7.2",
           USE(current_.replacementIndex), USE(new_.replacementIndex));
    std::vector<ControlSpec> accounts = valuesPage("EXPORT ACCOUNTS", true);
    addRow(accounts, 36, "Depreciation:", nullptr, "?GRP:DEPR_AC", "?NEW:Depr_Ac", "@s16",
           USE(current_.depreciationAccount), USE(new_.depreciationAccount), 70);
    addRow(accounts, 50, "Accumulated Depreciation:", nullptr, "?GRP:ACC_DEP_AC", "?NEW:Acc_Dep_Ac", "@s16",
           USE(current_.accumulatedAccount), USE(new_.accumulatedAccount), 70);

    Window w(WINDOW("Reset Group defaults process ...")
                 .at(0, 0, 290, 150)
                 .mdi()
                 .center()
                 .font("Arial", 8)
                 .controls({
                     SHEET({
                         TAB("1",
                             {
                                 IMAGE("WORRIED.WMF").at(8, 8, 40, 40).name("?Image1"),
                                 STRING("This wizard will guide you through the process of").at(60, 10, 220, 10),
                                 STRING("changing a Groups' default settings and updating").at(60, 20, 220, 10),
                                 STRING("the depreciation for the Assets within that group.").at(60, 30, 220, 10),
                                 STRING("You must run a BACKUP before you can run  this").at(60, 44, 220, 10),
                                 STRING("process, Press the 'Next' button to continue.").at(60, 54, 220, 10),
                                 STRING("You can 'Cancel' the process at any time, however").at(60, 68, 220, 10),
                                 STRING("Group defaults will not be reset !").at(60, 78, 220, 10),
                             })
                             .name("?Tab1"),
                         TAB("2",
                             {
                                 STRING("You do not have Groups in this Asset Register,").at(10, 10, 260, 10),
                                 STRING("You cannot reset defaults if you have no groups.").at(10, 20, 260, 10),
                             })
                             .name("?Tab2"),
                         TAB("3",
                             {
                                 STRING("Your last succesful Backup was on ").at(10, 10, 160, 10),
                                 STRING("@s10").at(180, 10, 60, 10).name("?BackupText").use(USE(backup)),
                                 STRING("Therefore you must cancel this process and run a backup !").at(10, 30, 260, 10),
                             })
                             .name("?Tab3"),
                         TAB("4",
                             {
                                 STRING("SELECT").at(10, 6, 30, 10),
                                 STRING("the group for which you want to change the defaults ?").at(40, 6, 240, 10),
                                 BUTTON("Select &Group").at(10, 22, 60, 14).name("?GroupSelect"),
                                 PROMPT("Selected Group:").at(10, 44, 70, 10),
                                 STRING("@n-6").at(80, 44, 30, 10).name("?GRP:GRP_CODE").use(USE(groupCode_)),
                                 STRING("@s25").at(114, 44, 120, 10).name("?GRP:GRP_DESC").use(USE(groupDesc_)),
                                 STRING("Press the Next button to change default values ...").at(10, 100, 260, 10),
                             })
                             .name("?Tab4"),
                         TAB("5", bookPage).name("?Tab5"),
                         TAB("6", taxPage).name("?Tab6"),
                         TAB("7", allowances).name("?Tab7"),
                         TAB("8", indices).name("?Tab8"),
                         TAB("9", accounts).name("?Tab9"),
                     })
                         .at(0, 0, 290, 126)
                         .name("?CurrentTab")
                         .wizard(),
                     BUTTON("&Previous").at(66, 132, 50, 14).name("?PreviousButton").usesValues(),
                     BUTTON("&Next").at(118, 132, 50, 14).name("?NextButton").isDefault(),
                     BUTTON("&Finish").at(174, 132, 50, 14).name("?Ok").usesValues(),
                     BUTTON("Cancel").at(228, 132, 50, 14).name("?Cancel").isCancel(),
                 }));
    w_ = &w;
    w.OPEN();
    w.ALERT(Key::CtrlF8);
    // Until a group is chosen, new_ holds zero values and the layouts follow type 0.
    new_ = {};
    bookLayout();
    taxLayout();
    show(Intro);
    buttons();
    // New values typed are held until Finish starts the reset.
    ui::TypedValues typed(w);
    while (w.ACCEPT()) {
        // Access events, such as the alerted Ctrl+F8, are handled here and skip the rest of the
        // loop.
        if (ui::accessEvent(w, rights_.secured())) continue;
        const int event = EVENT();
        const int field = FIELD();
        // Gaining the focus re-asks the rights through buttons().
        if (event == Event::GainFocus) {
            buttons();
        } else if ((event == Event::Accepted || event == Event::NewSelection) && field == feq("?DPR:DEPR_DESC")) {
            const int row = w.CHOICE(field);
            // CHOICE is 1-based; row 0 means no selection and leaves the type unchanged.
            if (row >= 1) new_.bookType = book_.entries[std::size_t(row - 1)].first;
            bookLayout();
        } else if ((event == Event::Accepted || event == Event::NewSelection) && field == feq("?TAX:TAX_DESC")) {
            const int row = w.CHOICE(field);
            if (row >= 1) new_.taxType = tax_.entries[std::size_t(row - 1)].first;
            taxLayout();
        } else if (event == Event::Accepted) {
            if (field == feq("?NextButton")) next();
            else if (field == feq("?PreviousButton")) previous();
            else if (field == feq("?GroupSelect")) {
                chooseGroup();
                typed.settle();   // the group's stored values, none typed yet
            } else if (field == feq("?NEW:D_Rate") || field == feq("?NEW:T_Rate") || field == feq("?NEW:Init_Rate") ||
                     field == feq("?NEW:Invst_Rate"))
                checkValues();
            else if (field == feq("?Ok") && page_ >= Book && chosen_ && rights_.mayFinish()) {
                // Finish checks the rates again; a refusal keeps the wizard open on the offending
                // page.
                if (!checkValues()) continue;
                // The group code is also stored narrowed to 16 bits.
                model::GLO_GrpCode = static_cast<std::int16_t>(groupCode_);
                // Group and values are copied out because the thread runs after this window and
                // the Wizard's members are gone.
                const int group = groupCode_;
                const engine::GroupDefaults values = new_;
                typed.taken();
                // The reset runs on a thread of its own; the wizard then closes at once.
                START([group, values] { ResetGroupDefaults(group, values); }, 25000);
                // Posting CloseWindow ends the ACCEPT loop.
                w.POST(Event::CloseWindow);
            } else if (field == feq("?Cancel")) {
                w.POST(Event::CloseWindow);
            }
        }
    }
    w.CLOSE();
    w_ = nullptr;
    // Set to 2 whenever the wizard closes. A started reset sets its own response later from its
    // thread.
    model::GLO_Response = 2;
}

// Built once, on first use, as a function-local static. The browse lists groups by description,
// with no insert, change or delete buttons.
const ui::BrowseDeclaration& groupPicker()
{
    static const ui::BrowseDeclaration d = [] {
        ui::BrowseDeclaration b;
        b.procedureName = "SelectGroup";
        b.title = "Select a Group";
        b.mdi = true;
        b.width = 160;
        b.secured = ui::securedAs(b.procedureName);
        b.primary = &model::Group;
        b.columns = {{"Description", "GRP:GRP_DESC", "@s25", 120}};
        b.orders = {{"Order by Group", "GRP:GRP_NAME", "GRP:GRP_DESC", true, true, ui::StepFlags::Letters}};
        b.insertButton = b.changeButton = b.deleteButton = false;
        b.tips = {{1, "LIST", "?Browse:1"}, {2, "SHEET", "?CurrentTab"}, {3, "BUTTON", "?Select"},
                  {4, "BUTTON", "?Close"}};
        return b;
    }();
    return d;
}

}  // namespace

void GroupDefaultsWizard() { Wizard().run(); }

void SelectGroup() { runBrowse(groupPicker()); }

void ResetGroupDefaults(int groupCode, engine::GroupDefaults values)
{
    // Both flags are cleared at the start. The function ends by setting the response to 1 when the
    // run committed, or to 2 otherwise.
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    engine::GroupResetRun run(groupCode, std::move(values));
    // Held from the reset to the end of the register's recalculation, the
    // moment between their windows included.
    const std::string job = "Resetting Group values for Assets";
    // Kept in an optional so the failure path can release the hold before any message. On success
    // it is held through RecalcAllDep and released when the function returns.
    std::optional<ui::RunHeld> held(std::in_place, job, ui::RunHolds::TheRegister);
    bool cancelled = false;
    {
        // The files are held only while the progress window runs and are released before any
        // message or recalculation.
        data::FileUse assets(model::AssetMaster()), groups(model::Group());
        using State = engine::GroupResetRun::State;
        // The window calls start once, then steps of RecordsPerStep records, until the state
        // leaves Writing. It reports completion only for Committed, and returns whether the user
        // cancelled.
        cancelled = ui::runProgressWindow(job,
                                          {.start = [&] { run.start(); },
                                           .step = [&] { run.step(RecordsPerStep); },
                                           .cancel = [&] { run.cancel(); },
                                           .ended = [&] { return run.state() != State::Writing; },
                                           .completed = [&] { return run.state() == State::Committed; },
                                           .percent = [&] { return run.percent(); }});
    }
    // Every message waits until the transaction has ended.
    if (run.state() != engine::GroupResetRun::State::Committed) {
        held.reset();
        const auto& f = run.failure();
        // The message is chosen in order: cancel (by the user or by the run's state), then a file
        // in use, then a failure on the Group file. Any other failure is shown as a warning on
        // AssetMaster followed by a general message.
        if (cancelled || run.state() == engine::GroupResetRun::State::Cancelled) {
            MESSAGE("Resetting the group defaults was cancelled.|Nothing was changed.", RunCaption, Icon::Exclamation,
                    Button::OK);
        } else if (f.fileInUse) {
            MESSAGE(f.file + " is in use by " + data::whoUses(f.file) + ".|Nothing was changed.", RunCaption,
                    Icon::Exclamation, Button::OK);
        } else if (f.file == "Group") {
            MESSAGE("Group not Retrieved (" + std::to_string(f.error) + ") " + errorText(f.error) +
                        "|Nothing was changed.",
                    RunCaption, Icon::Hand, Button::OK);
        } else {
            // The error code is set first so the warning that follows can report it.
            setError(f.error);
            data::ShowWarning(31, "Process:View", "AssetMaster");
            MESSAGE("The group defaults were not reset.|Nothing was changed.", RunCaption, Icon::Exclamation,
                    Button::OK);
        }
        model::GLO_Response = 2;
        return;
    }
    // The register is recalculated only when the run counted at least one record.
    if (run.total() > 0) ui::RecalcAllDep();
    model::GLO_Response = 1;
}

}  // namespace reg
