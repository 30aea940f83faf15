// A thread of the backup's own for the input and output of the backup
// directory (the archive's creation, its writes, their writing out, the
// sync, the read back, its name and the directory's sync), so that a slow
// backup directory, or one that stops answering in the middle of a call,
// never holds the program's own thread: its progress window goes on
// answering, and its Cancel returns at once.
//
// The caller hands the thread one job at a time and waits for it a bounded
// time (wait()); the job's result is read once the thread is idle. The
// job touches only what it was given, never a global of the program, so
// the thread can outlive the object that started it:
//
//   idle --hand()--> working --the job returns--> idle
//     |                 |
//     '--abandon()------'--> ending: `last` runs on the thread once the job
//                            under way (if any) returns; then the thread ends
//
// abandon() waits for that end at most EndWait. A thread that has ended by
// then is joined (all it has left is to return); one still in its job or in
// `last` (both may wait on the backup directory) goes on alone, with what
// it shares, and ends when they return.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace data {

class BackupWorker {
public:
    // The longest abandon() waits for the thread to end.
    static constexpr std::chrono::milliseconds EndWait{20};

    BackupWorker();
    // As abandon() with nothing to run last.
    ~BackupWorker();
    BackupWorker(const BackupWorker&) = delete;
    BackupWorker& operator=(const BackupWorker&) = delete;

    // Starts `job` on the thread; the worker must be idle.
    void hand(std::function<bool()> job);
    // Waits up to `limit` for the job to return; true when the worker is
    // idle (then succeeded() is the job's result).
    bool wait(std::chrono::milliseconds limit);
    bool succeeded() const { return succeeded_; }
    // Ends the thread after the job under way, if any, with `last` run on
    // it; returns within EndWait whether or not they have returned.
    void abandon(std::function<void()> last);

    // For tests: waits up to `limit` for the threads of every worker,
    // abandoned ones included, to end; true when none runs.
    static bool allEnded(std::chrono::milliseconds limit);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool succeeded_ = true;
};

}  // namespace data
