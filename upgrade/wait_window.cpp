// The upgrade's wait window (see wait_window.h).
#include "upgrade/wait_window.h"

#include "platform/windows/control.h"

namespace upgrade {

using namespace platform;

WaitWindow::WaitWindow(bool showsFileName) : showsFileName_(showsFileName) {}

WaitWindow::~WaitWindow() { close(); }

void WaitWindow::open(const std::string& text, const std::string& fileName)
{
    if (isOpen()) {
        this->text(text);
        return;
    }
    std::vector<ControlSpec> controls{
        STRING("").at(8, 8, 224, 10).name("?WAITMESS"),
        PROGRESS().at(8, 22, 224, 10).range(0, 100).name("?PROGRESS"),
    };
    if (showsFileName_) controls.push_back(STRING("").at(8, 36, 224, 10).name("?NAMEOUTFILE"));
    window_ = std::make_unique<Window>(
        WINDOW("").at(0, 0, 240, showsFileName_ ? 52 : 40).center().controls(std::move(controls)));
    window_->OPEN();
    if (showsFileName_) window_->setProp(window_->FEQ("?NAMEOUTFILE"), Prop::Text, fileName.substr(0, 55));
    // Resetting the remembered percentage makes the progress call below push the bar to the new
    // window even when the percentage has not changed.
    percent_ = -1;
    this->text(text);
    progress(done_);
}

void WaitWindow::close()
{
    if (window_ && window_->isOpen()) window_->CLOSE();
    window_.reset();
}

void WaitWindow::text(const std::string& text)
{
    // The text is cut to 40 characters and kept while closed, so shownText still reports it.
    text_ = text.substr(0, 40);
    if (isOpen()) window_->setProp(window_->FEQ("?WAITMESS"), Prop::Text, text_);
}

void WaitWindow::range(long high)
{
    // A negative bound counts as 0, and with 0 the bar stays at 0%.
    high_ = high > 0 ? high : 0;
    percent_ = -1;
    progress(done_);
}

void WaitWindow::progress(long done)
{
    done_ = done;
    // Multiplying in long long avoids overflow; for example, done 50 of high 200 gives 25, and a
    // count past high stays at 100.
    const int percent = high_ > 0 ? int(std::min<long long>(100, (long long)done * 100 / high_)) : 0;
    // The count is kept even when closed or unchanged, so a later open shows it.
    if (percent == percent_ || !isOpen()) return;
    percent_ = percent;
    window_->setProp(window_->FEQ("?PROGRESS"), Prop::Progress, percent);
}

}  // namespace upgrade
