// The headless display back end: keeps what would be on the screen as data,
// for tests and for running without a screen.
//
// It shows nothing and never blocks: message boxes, popup menus and font
// dialogs wait in a list until someone (the test driver in
// headless_driver.h) answers them; waiting threads' notices are listed
// while they are up.
// wake() does nothing; whoever drives the program calls Runtime::pump().
#pragma once

#include "platform/windows/display.h"
#include "platform/windows/font_dialog.h"
#include "platform/windows/message_box.h"
#include "platform/windows/popup.h"
#include "platform/windows/wait_notice.h"

#include <set>
#include <string>
#include <vector>

namespace platform {

class HeadlessDisplay final : public Display {
public:
    void windowOpened(Window&) override {}
    void windowClosed(Window& w) override { blocked_.erase(&w); }
    void windowChanged(Window&, Prop) override {}
    void windowBlocked(Window& w, Blocking state) override;
    void controlCreated(Window&, Control&) override {}
    void controlDestroyed(Window&, Control&) override {}
    void controlChanged(Window&, Control&, Prop) override {}
    void focusChanged(Window&, int) override {}
    void showMessage(MessageRequest& m) override { messages_.push_back(&m); }
    void hideMessage(MessageRequest& m) override;
    void showPopup(PopupRequest& p) override { popups_.push_back(&p); }
    void hidePopup(PopupRequest& p) override;
    void openMenu(Window& w, int menu) override;
    void showFontDialog(FontRequest& f) override { fontDialogs_.push_back(&f); }
    void hideFontDialog(FontRequest& f) override;
    void showNotice(NoticeRequest& n) override
    {
        notices_.push_back(&n);
        ++noticesShown_;
    }
    void hideNotice(NoticeRequest& n) override;
    void cursorChanged(const std::string& cursor) override { cursor_ = cursor; }
    void beep() override { ++beeps_; }
    void wake() override {}
    int screenWidth() const override { return screenWidth_; }
    int screenHeight() const override { return screenHeight_; }
    int colorDepth() const override { return colorDepth_; }
    // The screen the program is told it has (pixels, bits per pixel).
    void setScreen(int width, int height, int colorDepth = 24)
    {
        screenWidth_ = width;
        screenHeight_ = height;
        colorDepth_ = colorDepth;
    }

    // Waiting requests, oldest first.
    const std::vector<MessageRequest*>& messages() const { return messages_; }
    const std::vector<PopupRequest*>& popups() const { return popups_; }
    const std::vector<FontRequest*>& fontDialogs() const { return fontDialogs_; }
    const std::vector<NoticeRequest*>& notices() const { return notices_; }
    // How many notices were put up so far.
    int noticesShown() const { return noticesShown_; }
    bool isBlocked(const Window& w) const { return blocked_.count(&w) != 0; }
    const std::string& cursor() const { return cursor_; }
    int beeps() const { return beeps_; }
    // The menus the keyboard opened, oldest first: the window's title and
    // the menu's text ("TARVEL", "&File").
    struct OpenedMenu { std::string window, menu; };
    const std::vector<OpenedMenu>& menusOpened() const { return menusOpened_; }

private:
    std::vector<MessageRequest*> messages_;
    std::vector<PopupRequest*> popups_;
    std::vector<FontRequest*> fontDialogs_;
    std::vector<NoticeRequest*> notices_;
    int noticesShown_ = 0;
    std::set<const Window*> blocked_;
    std::string cursor_;
    int beeps_ = 0;
    std::vector<OpenedMenu> menusOpened_;
    int screenWidth_ = 1024, screenHeight_ = 768, colorDepth_ = 24;
};

}  // namespace platform
