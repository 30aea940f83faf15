// The small window an upgrade shows while it works: a line of text, a
// progress bar and, for a file's conversion, the file's name. It is
// prepared first and shown only when there is work to show (open), and it
// closes when the object goes. The bar moves only when its shown
// percentage changes, so a long copy does not redraw it for every record.
#pragma once

#include "platform/windows/window.h"

#include <memory>
#include <string>

namespace upgrade {

class WaitWindow {
public:
    explicit WaitWindow(bool showsFileName);
    ~WaitWindow();
    WaitWindow(const WaitWindow&) = delete;
    WaitWindow& operator=(const WaitWindow&) = delete;

    void open(const std::string& text, const std::string& fileName = {});
    void close();
    bool isOpen() const { return window_ && window_->isOpen(); }
    void text(const std::string& text);
    // The bar's upper bound, and the count it shows (0 .. high).
    void range(long high);
    void progress(long done);
    // The shown values, for tests.
    std::string shownText() const { return text_; }
    long shownProgress() const { return done_; }

private:
    bool showsFileName_;
    std::unique_ptr<platform::Window> window_;
    std::string text_;
    long high_ = 100, done_ = 0;
    int percent_ = -1;
};

}  // namespace upgrade
