// The progress window of a stepped run.
#include "ui/run_progress.h"

#include "model/asset_master.h"
#include "platform/files/keyed_file.h"
#include "platform/values/picture.h"
#include "platform/windows/window.h"
#include "ui/unsaved_changes.h"


namespace ui {

using namespace platform;

namespace {

// What the window of a run that goes on by itself says once it is given up
// and until it has ended, and once its last part has begun.
constexpr const char* CancellingText = "Cancelling ...";
constexpr const char* PastCancelText = "It can no longer be cancelled.";

}  // namespace

void workSlice(const SteppedRun& run)
{
    TimeSlice slice;
    if (run.slice) run.slice(slice);
    else
        while (!run.ended() && slice.more()) run.step();
}

bool runProgressWindow(const std::string& text, const SteppedRun& run)
{
    bool cancelled = false;
    WindowSpec layout = WINDOW("Progress...").at(0, 0, 160, 64).center().timer(1).controls({
        PROGRESS().at(8, 8, 144, 10).name("?ProgressThermometer"),
        STRING("").at(8, 22, 144, 10).name("?ProgressUserString"),
        STRING("").at(8, 34, 144, 10).name("?ProgressPctText"),
        BUTTON("Cancel").at(58, 46, 44, 14).name("?ProgressCancel"),
    });
    const bool hidden = run.shownAfter.count() > 0;
    if (hidden) layout.hide();
    Window w(layout);
    const auto started = std::chrono::steady_clock::now();
    // A hidden window shows once the run has lasted long enough.
    const auto showWhenLong = [&] {
        if (hidden && w.prop(0, Prop::Hide) == "1" && std::chrono::steady_clock::now() - started >= run.shownAfter)
            w.setProp(0, Prop::Hide, 0);
    };
    const int bar = w.FEQ("?ProgressThermometer");
    const int pctText = w.FEQ("?ProgressPctText");
    const int cancel = w.FEQ("?ProgressCancel");
    w.OPEN();
    w.setProp(0, Prop::Text, run.title);
    w.setProp(bar, Prop::RangeLow, 0);
    w.setProp(bar, Prop::RangeHigh, 100);
    w.setProp(w.FEQ("?ProgressUserString"), Prop::Text, text);
    w.setProp(pctText, Prop::Text, run.percent ? "0% Completed" : "");
    // A run without a measure shows no bar that would stand still.
    if (!run.percent) w.HIDE(bar);
    int shown = 0;
    bool closing = false;   // its end seen, the window closing
    const auto showProgress = [&] {
        if (!run.percent) return;
        const int pct = run.percent();
        if (pct == shown) return;
        shown = pct;
        w.setProp(bar, Prop::Progress, pct);
        w.setProp(pctText, Prop::Text, FORMAT(Decimal(pct), "N3") + "% Completed");
    };
    const auto told = [&] {
        if (run.afterSlice) run.afterSlice();
    };
    const std::string heldAs = !run.heldAs.empty() ? run.heldAs : !text.empty() ? text : run.title;
    const WorkHolder held(w, HeldWork::UnderWay, [&run] { return !run.ended(); }, heldAs);
    KeyedFile& scanned = run.scanned ? *run.scanned : model::AssetMaster();
    scanned.SEND("QUICKSCAN=on");
    const auto giveUp = [&] {
        run.cancel();
        cancelled = true;
    };
    // A run that goes on by itself keeps its window to its end once its
    // last part has begun, or once it was given up: the window says which,
    // and its Cancel is done.
    const bool goesOnByItself = static_cast<bool>(run.pastCancel);
    bool pastCancel = false;   // its last part seen to have begun
    const auto tellWhereItIs = [&] {
        if (!goesOnByItself || run.ended() || pastCancel) return;
        pastCancel = run.pastCancel();
        if (!pastCancel && !cancelled) return;
        const char* said = pastCancel ? PastCancelText : CancellingText;
        if (w.prop(pctText, Prop::Text) == said) return;
        w.setProp(pctText, Prop::Text, said);
        w.DISABLE(cancel);
    };
    while (w.ACCEPT()) {
        const int event = EVENT();
        if (event == Event::OpenWindow) {
            run.start();
            told();
            showProgress();
            tellWhereItIs();
            if (run.ended()) {
                closing = true;
                w.POST(Event::CloseWindow);
            }
        } else if (event == Event::Timer && !closing) {
            // A run that goes on by itself between the events (a pack on
            // a thread of its own) may have ended since the last one.
            if (!run.ended()) {
                workSlice(run);
                told();
                showProgress();
                tellWhereItIs();
                showWhenLong();
            }
            if (run.completed()) w.setProp(pctText, Prop::Text, "Process Completed");
            if (run.ended()) {
                closing = true;
                w.POST(Event::CloseWindow);
            }
        } else if (event == Event::CloseDown && !run.ended()) {
            // The program's end gives up no run: Main names it, and the
            // window stays with its run.
            w.CYCLE();
        } else if (event == Event::CloseWindow && !run.ended()) {
            // Whatever closes the window before its run has ended is its
            // user giving the run up (the other windows' actions name it and
            // close nothing); past its last part's start there is nothing
            // to give up.
            if (goesOnByItself) {
                tellWhereItIs();
                if (!pastCancel) giveUp();
                tellWhereItIs();
                w.CYCLE();
            } else {
                giveUp();
            }
        } else if (event == Event::Accepted && FIELD() == cancel) {
            giveUp();
            if (goesOnByItself && !run.ended()) tellWhereItIs();
            else w.POST(Event::CloseWindow);
        }
    }
    // A run that ended stays as it ended; what it still holds goes.
    run.cancel();
    scanned.SEND("QUICKSCAN=off");
    w.CLOSE();
    return cancelled;
}

}  // namespace ui
