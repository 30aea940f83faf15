// The "Progress..." window of a run that works a step per timer event
// inside one transaction (the year end, the group-defaults reset): a bar,
// the run's text, the percentage and Cancel. The window shows no message:
// the caller tells the user once the run's transaction has ended.
#pragma once

#include <functional>
#include <string>

namespace platform {
class KeyedFile;
}

namespace ui {

struct SteppedRun {
    std::function<void()> start;       // when the window has opened
    std::function<void()> step;        // on each timer event
    std::function<void()> cancel;      // Cancel, or the window closed another way
    std::function<bool()> ended;       // nothing more to do
    std::function<bool()> completed;   // ended with everything done
    std::function<int()> percent;
    std::string title = "Processing Records";   // the window's title
    platform::KeyedFile* scanned = nullptr;     // quick-scanned meanwhile; none: AssetMaster
};

// Runs the window until the run ends or is cancelled; true when the user
// pressed Cancel. Quick scanning of the run's file is on meanwhile.
bool runProgressWindow(const std::string& text, const SteppedRun& run);

}  // namespace ui
