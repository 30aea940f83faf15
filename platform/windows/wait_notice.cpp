// Notices of waiting threads, shown through the runtime's display (see
// wait_notice.h).
#include "platform/windows/wait_notice.h"

#include "platform/system/backup_wait.h"
#include "platform/windows/display.h"
#include "platform/windows/message_box.h"
#include "platform/windows/threads.h"
#include "platform/windows/window.h"

#include <memory>

namespace platform {

std::string NoticeRequest::lines() const { return barsAsLines(text); }

void NoticeRequest::cancel()
{
    cancelled = true;
    if (Runtime* rt = Runtime::current()) rt->display().wake();
}

namespace {

// One notice on the screen, for as long as the object lives.
class ShownNotice final : public WaitNotice {
public:
    ShownNotice(Runtime& rt, const std::string& title, const std::string& text) : rt_(rt)
    {
        request_.title = title;
        request_.text = text;
        request_.thread = rt.running();
        top_ = rt.topWindow(request_.thread);
        if (top_) top_->holdInput(true);
        rt.display().showNotice(request_);
    }
    ~ShownNotice() override
    {
        if (Runtime::current() != &rt_) return;   // gone with its runtime
        rt_.display().hideNotice(request_);
        // The wait kept its thread from opening or closing windows.
        if (top_ && rt_.topWindow(request_.thread) == top_)
            top_->holdInput(false);
    }
    ShownNotice(const ShownNotice&) = delete;
    ShownNotice& operator=(const ShownNotice&) = delete;

    void change(const std::string& text) override
    {
        if (text == request_.text || Runtime::current() != &rt_) return;
        request_.text = text;
        rt_.display().noticeChanged(request_);
    }
    bool cancelled() const override { return request_.cancelled; }

private:
    Runtime& rt_;
    NoticeRequest request_;
    Window* top_ = nullptr;
};

std::unique_ptr<WaitNotice> showWaitNotice(const std::string& title, const std::string& text)
{
    Runtime* rt = Runtime::current();
    if (!rt || rt->running() == 0) return nullptr;
    return std::make_unique<ShownNotice>(*rt, title, text);
}

}  // namespace

void installWaitNotices() { setWaitNoticeHook(showWaitNotice); }
void removeWaitNotices() { setWaitNoticeHook(nullptr); }

}  // namespace platform
