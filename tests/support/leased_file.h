// A regular file whose opening would wait, as reading /proc/kmsg does, but
// never for long and never unnoticed: another process (a child) holds a
// write lease on it, as a file server's client does, so any open of it
// waits for the lease to go. The holder lets it go at the first such open
// and tells, so code that should never have opened the file is caught
// (opened()) and never left waiting; stat and the like do not break it.
// Taking the lease needs the file's owner (or root), which the test is.
#pragma once

#include "tests/support/child_process.h"
#include "tests/support/hang_limit.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace testsupport {

class LeasedFile {
public:
    explicit LeasedFile(std::string path) : path_(std::move(path))
    {
        std::ofstream(path_) << "what only its reader would know\n";
        holder_ = std::make_unique<Child>([this](Child& parent) {
            static volatile sig_atomic_t broken = 0;
            ::signal(SIGIO, [](int) { broken = 1; });
            const int fd = ::open(path_.c_str(), O_RDWR);
            if (fd < 0 || ::fcntl(fd, F_SETLEASE, F_WRLCK) != 0) return 1;
            parent.send('L');
            while (!broken) ::usleep(1000);
            parent.send('B');   // told before the opener goes on
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            parent.receive();   // held open until the test ends
            return 0;
        });
        char step = 0;
        leased_ = holder_->receive(step, testsupport::hangLimit()) && step == 'L';
    }
    LeasedFile(const LeasedFile&) = delete;
    LeasedFile& operator=(const LeasedFile&) = delete;
    ~LeasedFile()
    {
        holder_.reset();
        ::unlink(path_.c_str());
    }

    // The lease is held (false: leases are not to be had here).
    bool leased() const { return leased_; }
    const std::string& path() const { return path_; }
    // Whether anything opened the file since it was leased (the holder's
    // word, waited for a moment so an open under way is seen).
    bool opened()
    {
        char c = 0;
        if (!broken_ && holder_->receive(c, std::chrono::milliseconds(100))) broken_ = c == 'B';
        return broken_;
    }

private:
    std::string path_;
    std::unique_ptr<Child> holder_;
    bool leased_ = false, broken_ = false;
};

}  // namespace testsupport
