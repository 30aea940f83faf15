// The year-end wizards, the roll-over's progress window and what follows it.
#include "ui/year_end_wizard.h"

#include "data/file_use.h"
#include "data/own_open.h"
#include "engine/batch_recalculation.h"
#include "engine/year_end.h"
#include "model/asset_master.h"
#include "model/control.h"
#include "model/globals.h"
#include "model/movements.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/files/keyed_file.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"
#include "ui/engine_notices.h"
#include "ui/frame_events.h"
#include "ui/recalculation_progress.h"
#include "ui/run_progress.h"
#include "ui/unsaved_changes.h"
#include "ui/wizard_buttons.h"

#include <chrono>
#include <optional>
#include <string>

namespace ui {

using namespace platform;

DayNumber YE_DATE = 0;

namespace {

constexpr const char* Caption = "ADMINISTRATOR";
// The roll-over's own measure: a step handles records until their lengths
// reach this many bytes; a timer event takes as many steps as its slice
// allows.
constexpr long long BytesPerStep = 1000;
// The pack's window shows once the pack has lasted this long; once the
// window has gone, its end is waited for this long at a time.
constexpr std::chrono::milliseconds PackShownAfter{1000};
constexpr std::chrono::milliseconds PackWait{100};

std::string dateText(DayNumber d) { return FORMAT(static_cast<long long>(d), "@D6"); }

std::string trimmed(std::string text)
{
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// What the user is told when a run ends without rolling the year.
std::string failureText(const engine::YearEndFailure& f, bool isShort)
{
    using R = engine::YearEndFailure::Reason;
    const std::string head = isShort ? "The short year end was not run: " : "The year end was not run: ";
    const std::string unchanged = "|Nothing was changed.";
    const std::string asset = trimmed(f.asset);
    switch (f.reason) {
    case R::None: return {};
    case R::FileInUse:
        return head + f.file + " is in use " +
               (f.heldHere ? std::string("in another window of this station") : "by " + data::whoUses(f.file)) +
               "." + unchanged + " Run it again when the file is free.";
    case R::OpenElsewhere:
        return head + "the register is open at another station: " + f.openBy + "." + unchanged +
               " Run it again once the register is closed there.";
    case R::AlreadyRolled:
        return head + "it has already been run; the next year end is now " + dateText(f.yearEnd) + "." + unchanged;
    case R::OutsideYear: {
        return head + "the new year end date must lie in the current financial year, which ends on " +
               dateText(f.yearEnd) + "." + unchanged;
    }
    case R::MovementAfter:
        return head + "the " + std::string(f.file == "Sales" ? "sale" : "transfer") + " of asset " + asset +
               " is posted in period " + std::to_string(f.period) + ", after the new year end date." + unchanged;
    case R::ValueTooLarge:
        return head + "the new " + f.file + " of asset " + asset + " is too large for its field." + unchanged;
    case R::ReadFailed:
    case R::WriteFailed:
        return head + std::string(f.reason == R::ReadFailed ? "reading " : "writing ") + f.file +
               (asset.empty() ? std::string() : " (asset " + asset + ")") + " failed: " + errorText(f.error) +
               " (" + std::to_string(f.error) + ")." + unchanged;
    }
    return {};
}

void tell(const std::string& text) { MESSAGE(text, Caption, Icon::Exclamation, Button::OK); }

// Packs the asset file after a roll-over, exclusively when no window of
// this program uses it. The compaction runs on a logical thread of its own
// (platform FilePack) beside a progress window, shown once it lasts, so
// that the program answers meanwhile; the pack counts itself as a use of
// the file while it runs (data/own_open.h), so that a window opening the
// file meanwhile shares it and keeps it open afterwards. A pack that cannot
// run, fails or is cancelled is told and skipped. Its last part (the packed
// copy written back) cannot be stopped: its window says so while it runs
// and stays to the end; one cancelled in the moment before has packed the
// file, and says so.
void packAssets(const std::string& heldAs)
{
    KeyedFile& assets = model::AssetMaster();
    clearError();
    // An open that nobody counts is left over: the pack opens the file anew.
    if (data::FileOpenCount(assets) == 0 && assets.isOpen()) assets.CLOSE();
    data::OwnOpen use;
    use.open(assets, AccessMode::Exclusive, data::OwnOpen::OpenHere::Share);
    int code = ERRORCODE();
    std::string text = ERROR();
    bool cancelled = false, packedAllTheSame = false;
    if (code == 0) {
        std::optional<FilePack> pack;
        // Each timer event only looks: the compaction goes on by itself
        // between the events.
        const bool givenUp = runProgressWindow("Packing the asset file",
                          {.start = [&] { pack.emplace(assets); },
                           .slice = [](TimeSlice&) {},
                           .cancel = [&] {
                               if (pack) pack->cancel();
                           },
                           .ended = [&] { return pack && pack->ended(); },
                           .completed = [&] { return pack && pack->packed(); },
                           .pastCancel = [&] { return pack && pack->pastCancel(); },
                           .shownAfter = PackShownAfter,
                           .heldAs = heldAs});
        if (pack) {
            // Given up, it ends at its next look.
            while (!pack->wait(PackWait)) {
            }
            cancelled = pack->cancelled();
            packedAllTheSame = givenUp && pack->packed();
            code = pack->error();
            text = pack->errorText();
        }
        pack.reset();
        use.release();
    }
    if (cancelled)
        tell("Packing the asset file was cancelled.|The year end is complete; the asset file was not packed.");
    else if (packedAllTheSame)
        tell("Packing the asset file had come to its end when it was cancelled.|The year end is complete; the asset "
             "file is packed.");
    else if (code != 0)
        tell("Pack(AssetMaster) (" + std::to_string(code) + ") " + text +
             (code == err::FileLocked ? "|AssetMaster is in use by " + data::whoUses("AssetMaster") + "." : "") +
             "|The year end is complete; the asset file was not packed.");
}

// The year end with its progress windows, on the thread Finish started;
// the answer in GLO:Response. The run is one transaction from its checks to
// its commit (engine/year_end.h):
//
//   check: nothing opened for writing yet -------refused--> told: nothing changed
//     | begin: checks again, files held, marks cleared --refused--> told
//     | the closing year recalculated (its notices kept) --cut short--> rolled back, told
//     | the roll-over ------------cancelled, failed, refused--> rolled back, told
//     v committed, the new year marked as due for its recalculation:
//       the kept notices told, the asset file packed, the new year
//       recalculated (its mark removed) --cut short--> told what to run again
//     "Year End Processing Complete !"
//
// Each window is held as work under way while it runs, so nothing but its
// own Cancel gives the year end up. A crash after the commit leaves the
// mark, and the register's next open tells what to run
// (data/new_year_mark.h).
void rollOver(engine::YearEndRun& run, bool isShort)
{
    model::GLO_Request = 0;
    model::GLO_Response = 0;
    const std::string job = "Processing Year End";
    using State = engine::YearEndRun::State;
    const std::string yearEnd = isShort ? "The short year end" : "The year end";
    // Held from its checks to its end, between its windows too (the pack,
    // a refusal being told): nothing closes it, or changes the register
    // under it, meanwhile.
    std::optional<RunHeld> held(std::in_place, job, RunHolds::TheRegister);
    bool cancelled = false;
    // What the recalculation inside the transaction has to tell waits for
    // its end: no box while the run holds every file of the register.
    engine::Notices untold;
    // A refusal comes before any file is opened for writing, which would
    // make, convert or bring up to date the files it opens: it changes
    // nothing.
    if (run.check() == State::Idle) {
        data::FileUse uses[] = {data::FileUse(model::AssetMaster()), data::FileUse(model::Control()),
                                data::FileUse(model::Variation()), data::FileUse(model::TaxVariation()),
                                data::FileUse(model::TaxOverides())};
        // The roll-over folds what the recalculation stored: only a whole
        // one gives the year's amounts, and it is rolled back with the rest.
        if (run.begin() == State::Held) {
            const RecalcEnd recalculated = recalculate(engine::RecalcJob::All, job, &untold);
            cancelled = recalculated == RecalcEnd::Cancelled;
            if (recalculated == RecalcEnd::Cancelled || recalculated == RecalcEnd::Failed) run.cancel();
        }
        if (run.state() == State::Held)
            cancelled = runProgressWindow(job, {.start = [&] { run.start(); },
                                                .step = [&] { run.step(BytesPerStep); },
                                                .cancel = [&] { run.cancel(); },
                                                .ended = [&] { return run.state() != State::Reading; },
                                                .completed = [&] { return run.state() == State::Committed; },
                                                .percent = [&] { return run.percent(); }});
    }
    // Every message waits until the transaction has ended.
    showNotices(untold);
    if (run.state() != State::Committed) {
        held.reset();
        if (run.failure().reason != engine::YearEndFailure::Reason::None)
            tell(failureText(run.failure(), isShort));
        else if (cancelled)
            tell("Year End Processing Cancelled|" + yearEnd + " was not run: the register is as it was.");
        else
            tell(yearEnd + " was not run: the recalculation before it did not complete.|Nothing was changed.");
        model::GLO_Response = 2;
        return;
    }
    if (isShort) YE_DATE = run.newYearEnd();
    packAssets(job);
    const RecalcEnd recalculated = recalculate(engine::RecalcJob::All, job);
    held.reset();
    if (recalculated == RecalcEnd::Cancelled || recalculated == RecalcEnd::Failed) {
        tell(yearEnd + " is complete: the register is in its new year.|" + recalculationCutShortText());
        model::GLO_Response = 2;
        return;
    }
    MESSAGE("Year End Processing Complete !", Caption, Icon::Asterisk, Button::OK);
    model::GLO_Response = 1;
}

// The wizard of either kind.
class Wizard {
public:
    explicit Wizard(bool isShort) : isShort_(isShort), rights_(isShort ? "ShortYearEWizard" : "YearEWizard") {}
    void run();

private:
    enum Page { Welcome = 1, NoAssets, NoBackup, Dates, LastCheck };
    void show(Page page);
    void setButtons(bool previous, bool next, bool finish);
    void rights();
    void next();
    void previous();
    void finish();

    bool isShort_;
    Window* w_ = nullptr;
    Page page_ = Welcome;
    WizardRights rights_;
    DayNumber yearEnd_ = 0;
    data::FileUse control_, assets_;
};

void Wizard::show(Page page)
{
    page_ = page;
    w_->SELECT(w_->FEQ("?Tab" + std::to_string(int(page))));
    // The short year end's date page is where its date is typed: the
    // keyboard goes to the date, not to the button that turned the page.
    if (isShort_ && page == Dates) w_->SELECT(w_->FEQ("?YE_DATE"));
}

void Wizard::setButtons(bool previous, bool next, bool finish)
{
    ui::setWizardButtons(*w_, "?Ok", {previous, next, finish}, rights_.mayFinish());
}

// The buttons as the page offers them when the window opens or comes back.
void Wizard::rights()
{
    rights_.ask();
    switch (page_) {
    case Welcome: setButtons(false, true, false); break;
    case NoAssets:
    case NoBackup: setButtons(false, false, false); break;
    case Dates: setButtons(true, !isShort_ || YE_DATE != 0, false); break;
    case LastCheck: setButtons(true, false, true); break;
    }
}

void Wizard::next()
{
    if (page_ == Welcome) {
        w_->DISABLE(w_->FEQ("?PreviousButton"));
        if (model::AssetMaster().RECORDS() == 0) {
            w_->DISABLE(w_->FEQ("?NextButton"));
            show(NoAssets);
            return;
        }
        if (model::GLO_LastBackupDate != TODAY()) {
            w_->DISABLE(w_->FEQ("?NextButton"));
            show(NoBackup);
            return;
        }
        model::Control().SET();
        model::Control().NEXT();
        yearEnd_ = ERRORCODE() == 0 ? DayNumber(static_cast<long long>(model::CNT().YEAR_END())) : 0;
        w_->setProp(w_->FEQ("?YearEndText"), Prop::Text, dateText(yearEnd_));
        w_->setProp(w_->FEQ("?TodayText"), Prop::Text, dateText(model::Cur_Date));
        if (isShort_ || yearEnd_ > model::Cur_Date) {
            show(Dates);
            w_->ENABLE(w_->FEQ("?PreviousButton"));
            w_->ENABLE(w_->FEQ("?NextButton"));
        } else {
            show(LastCheck);
            setButtons(false, false, true);
        }
    } else if (page_ == Dates) {
        if (isShort_) {
            w_->UPDATE();
            if (YE_DATE == 0) return;
            // The new year end must close the current year without losing
            // or repeating a period (the movements read as they are).
            const engine::YearEndFailure refused = engine::checkShortYearEnd(yearEnd_, YE_DATE);
            if (refused.reason != engine::YearEndFailure::Reason::None) {
                tell(failureText(refused, true));
                return;
            }
        }
        show(LastCheck);
        setButtons(true, false, true);
    }
}

void Wizard::previous()
{
    if (page_ == Dates) {
        show(Welcome);
        setButtons(false, true, false);
    } else if (page_ == LastCheck) {
        show(Dates);
        setButtons(true, true, false);
    }
}

// Finish: the year end runs on a thread of its own, which makes every check
// before it changes anything (the wizard closes).
void Wizard::finish()
{
    assets_.release();
    const DayNumber confirmed = yearEnd_;
    if (isShort_) START([confirmed] { ShortYearEndProcess(confirmed); }, 25000);
    else START([confirmed] { YearEndProcess(confirmed); }, 25000);
}

void Wizard::run()
{
    if (!rights_.admitted()) return;
    control_.count(model::Control());
    assets_.count(model::AssetMaster());

    std::vector<ControlSpec> welcome = {
        IMAGE("WORRIED.WMF").at(8, 8, 40, 40).name("?Image1"),
        STRING("This wizard will guide you through the process of").at(60, 10, 200, 10),
        STRING(isShort_ ? "running a SHORT year end  for the current asset register."
                        : "year end  for the current asset register.")
            .at(60, 20, 200, 10),
        STRING("You can 'Cancel' the process at any time, however").at(60, 40, 200, 10),
        STRING(isShort_ ? "You must run a BACKUP before you can run the" : "You must run a BACKUP before you can run a")
            .at(60, 50, 200, 10),
        STRING("year end, Press the 'Next' button to continue.").at(60, 60, 200, 10),
    };
    std::vector<ControlSpec> dates = {
        STRING(isShort_ ? "The company's next year end date is" : "The company's next year end date is ")
            .at(10, 10, 160, 10),
        STRING("").at(180, 10, 60, 10).name("?YearEndText"),
        STRING("Today's date is ").at(10, 22, 160, 10),
        STRING("").at(180, 22, 60, 10).name("?TodayText"),
    };
    int y = 34;
    if (isShort_) {
        dates.push_back(PROMPT("The company's NEW year end date is").at(10, 36, 160, 10));
        dates.push_back(ENTRY("@D6").at(180, 34, 60, 12).name("?YE_DATE").use(USE(YE_DATE)));
        y = 50;
    }
    dates.push_back(STRING("Are you sure that you want to run the year end procedure now ?").at(10, y + 6, 260, 10));
    dates.push_back(STRING("Press the NEXT button to continue ...").at(10, y + 18, 260, 10));

    Window w(WINDOW(isShort_ ? "Short Year end process ..." : "Year end process ...")
                 .at(0, 0, 280, 130)
                 .mdi()
                 .center()
                 .font("Arial", 8)
                 .controls({
                     SHEET({
                         TAB("1", welcome).name("?Tab1"),
                         TAB("2",
                             {
                                 STRING("Year end will not be run !").at(10, 10, 260, 10),
                                 STRING("You do not have Assets in this Asset Register,").at(10, 30, 260, 10),
                                 STRING("You cannot run a year end if you have no assets.").at(10, 40, 260, 10),
                             })
                             .name("?Tab2"),
                         TAB("3",
                             {
                                 STRING("Your last succesful Backup was on ").at(10, 10, 160, 10),
                                 STRING(dateText(model::GLO_LastBackupDate)).at(180, 10, 60, 10).name("?BackupText"),
                                 STRING("Therefore you must cancel the year end process and run a backup !")
                                     .at(10, 30, 260, 10),
                             })
                             .name("?Tab3"),
                         TAB("4", dates).name("?Tab4"),
                         TAB("5",
                             {
                                 IMAGE("PRTREPRT.BMP").at(8, 8, 40, 40).name("?Image3"),
                                 STRING("Have you printed all the reports you need to be printed ?").at(60, 10, 210, 10),
                                 STRING("Once the year end procedure has run, you cannot go back !").at(60, 22, 210, 10),
                                 STRING("Press the cancel button to Abort the year end process,").at(60, 40, 210, 10),
                                 STRING("or press the Finish button to run the year end.").at(60, 50, 210, 10),
                             })
                             .name("?Tab5"),
                     })
                         .at(0, 0, 280, 106)
                         .name("?CurrentTab")
                         .wizard(),
                     BUTTON("&Previous").at(60, 112, 50, 14).name("?PreviousButton").usesValues(),
                     BUTTON("&Next").at(112, 112, 50, 14).name("?NextButton").isDefault(),
                     BUTTON("&Finish").at(170, 112, 50, 14).name("?Ok").usesValues(),
                     BUTTON("Cancel").at(224, 112, 50, 14).name("?Cancel").isCancel(),
                 }));
    w_ = &w;
    w.OPEN();
    w.ALERT(Key::CtrlF8);
    show(Welcome);
    rights();
    // The short year end's new date, typed, is held until Finish runs it.
    TypedValues typed(w);
    while (w.ACCEPT()) {
        if (accessEvent(w, rights_.secured())) continue;
        const int event = EVENT();
        if (event == Event::GainFocus) {
            rights();
        } else if (event == Event::Accepted) {
            const int field = FIELD();
            if (isShort_ && field == w.FEQ("?YE_DATE")) {
                // Next follows whether a new year end is entered.
                if (YE_DATE != 0) w.ENABLE(w.FEQ("?NextButton"));
                else w.DISABLE(w.FEQ("?NextButton"));
            } else if (field == w.FEQ("?NextButton")) next();
            else if (field == w.FEQ("?PreviousButton")) previous();
            else if (field == w.FEQ("?Ok") && page_ == LastCheck && rights_.mayFinish()) {
                finish();
                typed.taken();
                w.POST(Event::CloseWindow);
            } else if (field == w.FEQ("?Cancel")) {
                w.POST(Event::CloseWindow);
            }
        }
    }
    w.CLOSE();
    w_ = nullptr;
    // Each use is released once, whichever way the window closed.
    assets_.release();
    control_.release();
}

}  // namespace

void YearEWizard() { Wizard(false).run(); }
void ShortYearEWizard() { Wizard(true).run(); }

void YearEndProcess(DayNumber confirmedYearEnd)
{
    engine::YearEndRun run(confirmedYearEnd);
    rollOver(run, false);
}

void ShortYearEndProcess(DayNumber confirmedYearEnd)
{
    engine::YearEndRun run(confirmedYearEnd, YE_DATE);
    rollOver(run, true);
}

}  // namespace ui
