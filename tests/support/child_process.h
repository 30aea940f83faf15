// A child process for multi-process tests (another station on the same
// files): runs a function after fork() and talks to the parent through one
// pipe each way. The child never returns into the test framework (it ends
// with _exit), and it must open its own files: SQLite connections do not
// cross a fork. A child still running when its Child goes away is killed
// and reaped.
#pragma once

#include <chrono>
#include <csignal>
#include <functional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

class Child {
public:
    explicit Child(const std::function<int(Child&)>& body)
    {
        int down[2], up[2];
        if (::pipe(down) != 0 || ::pipe(up) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(down[1]);
            ::close(up[0]);
            in_ = down[0];
            out_ = up[1];
            ::_exit(body(*this));
        }
        ::close(down[0]);
        ::close(up[1]);
        in_ = up[0];
        out_ = down[1];
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            wait();
        }
        ::close(in_);
        ::close(out_);
    }
    // One byte each way: a step done, or go on.
    void send(char c) { (void)!::write(out_, &c, 1); }
    char receive()
    {
        char c = 0;
        return receive(c) ? c : '\0';
    }
    // True when a byte came (into c); false when the other side is gone.
    bool receive(char& c) { return ::read(in_, &c, 1) == 1; }
    // The same, waiting at most `limit`: false also when nothing came in time.
    bool receive(char& c, std::chrono::milliseconds limit)
    {
        pollfd p{in_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(limit.count())) != 1) return false;
        return receive(c);
    }
    // A line each way (without its newline), for steps that answer with text.
    void sendLine(const std::string& text)
    {
        for (char c : text + "\n") send(c);
    }
    // The next line, or "<no answer>" when none ends within `limit` of the
    // last byte (or the other side is gone).
    std::string receiveLine(std::chrono::milliseconds limit)
    {
        std::string line;
        for (char c = 0; receive(c, limit);) {
            if (c == '\n') return line;
            line += c;
        }
        return "<no answer>";
    }
    void kill() { ::kill(pid_, SIGKILL); }
    int wait()
    {
        int status = 0;
        ::waitpid(pid_, &status, 0);
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    }
    pid_t pid() const { return pid_; }
    // False when the pipes or the fork could not be made.
    bool started() const { return pid_ > 0; }

private:
    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    bool reaped_ = false;
};

}  // namespace testsupport
