// A named pipe put where a file belongs, as anyone who can write a shared
// directory could put one, and watched: every time something of this
// process (or any other) has it open for reading, that is noticed, and a
// writer's end is opened and closed at once, so that a reader which would
// block for ever on it sees an empty pipe instead of hanging the test.
// opened() then tells that the code under test opened what it should have
// refused: it waits for a look of the watcher's that began after the call,
// so an open the code under test made before it is never missed, however
// late the machine lets the watcher run.
//
// HeldPipe is the same for a writer: a named pipe this process holds open
// for reading and writing, with room for a megabyte, so a writer that
// opens it neither waits for a reader nor fills it; written() then tells
// that something was written to what should have been refused.
#pragma once

#include "tests/support/hang_limit.h"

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
    // Whether anything had the pipe open for reading since it was made
    // (until the call).
    bool opened() const
    {
        // The look under way may have let a reader go and not yet noted
        // it: the one after it began after the call.
        if (!made_) return false;
        const unsigned from = looks_;
        waitUntil([&] { return looks_ >= from + 2; }, std::chrono::milliseconds(1));
        return opened_;
    }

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
            ++looks_;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::string path_;
    bool made_ = false;
    std::atomic<bool> opened_{false}, stop_{false};
    std::atomic<unsigned> looks_{0};
    std::thread watcher_;
};

class HeldPipe {
public:
    explicit HeldPipe(std::string path) : path_(std::move(path))
    {
        if (::mkfifo(path_.c_str(), 0600) != 0) return;
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) ::fcntl(fd_, F_SETPIPE_SZ, 1 << 20);
    }
    ~HeldPipe()
    {
        if (fd_ >= 0) ::close(fd_);
        ::unlink(path_.c_str());
    }
    HeldPipe(const HeldPipe&) = delete;
    HeldPipe& operator=(const HeldPipe&) = delete;

    bool made() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    // Whether anything was written to the pipe (and not yet read).
    bool written() const
    {
        char byte;
        return ::read(fd_, &byte, 1) == 1;
    }

private:
    std::string path_;
    int fd_ = -1;
};

}  // namespace testsupport
