// A thread of the backup's own for the input and output of the backup
// directory (the archive's writes, their writing out, the sync, the read
// back), so that a slow backup directory, or one that stops answering in
// the middle of a write, never holds the program's own thread: its progress
// window goes on answering, and its Cancel returns at once.
//
// The caller hands the thread one job at a time and waits for it a bounded
// time (wait()); the job's result is read once the thread is idle. The
// job touches only what it was given, never a global of the program, so
// the thread can outlive the object that started it:
//
//   idle --hand()--> working --the job returns--> idle
//     |                 |
//     |                 '--abandon()--> on its own: when the job returns,
//     |                                 `last` runs on the thread, which ends
//     '--abandon()--> `last` runs on the thread, joined before abandon()
//                     returns
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace data {

class BackupWorker {
public:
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
    // it; returns at once whether or not the job has returned.
    void abandon(std::function<void()> last);

private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    bool succeeded_ = true;
};

}  // namespace data
