// A named pipe put where a file belongs, as anyone who can write a shared
// directory could put one, and watched: every time something of this
// process (or any other) has it open for reading, that is noticed, and a
// writer's end is opened and closed at once, so that a reader which would
// block for ever on it sees an empty pipe instead of hanging the test.
// opened() then tells that the code under test opened what it should have
// refused.
#pragma once

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

class WatchedPipe {
public:
    explicit WatchedPipe(std::string path) : path_(std::move(path))
    {
        made_ = ::mkfifo(path_.c_str(), 0600) == 0;
        if (made_) watcher_ = std::thread([this] { watch(); });
    }
    ~WatchedPipe()
    {
        stop_ = true;
        if (watcher_.joinable()) watcher_.join();
        if (made_) ::unlink(path_.c_str());
    }
    WatchedPipe(const WatchedPipe&) = delete;
    WatchedPipe& operator=(const WatchedPipe&) = delete;

    bool made() const { return made_; }
    const std::string& path() const { return path_; }
    // Whether anything had the pipe open for reading since it was made.
    bool opened() const { return opened_; }

private:
    void watch()
    {
        while (!stop_) {
            // Succeeds only while a reader has the pipe open (or waits in
            // its open): that reader is let go by the close.
            const int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                opened_ = true;
                ::close(fd);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> opened_{false}, stop_{false};
    std::thread watcher_;
};

}  // namespace testsupport
