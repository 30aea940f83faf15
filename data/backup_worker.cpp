// The backup's own thread (see backup_worker.h).
#include "data/backup_worker.h"

#include <condition_variable>
#include <mutex>

namespace data {

struct BackupWorker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<bool()> job;     // handed, not yet taken
    bool working = false;          // a job handed and not yet returned
    bool result = true;
    bool ending = false;
    std::function<void()> last;

    void run()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            changed.wait(lock, [&] { return job || ending; });
            // A job handed but not yet begun is dropped with the rest.
            if (ending) break;
            std::function<bool()> now = std::move(job);
            job = nullptr;
            lock.unlock();
            const bool ok = now();
            lock.lock();
            result = ok;
            working = false;
            changed.notify_all();
        }
        std::function<void()> atEnd = std::move(last);
        lock.unlock();
        if (atEnd) atEnd();
    }
};

BackupWorker::BackupWorker() : shared_(std::make_shared<Shared>())
{
    // The thread keeps what it shares alive after this object has gone.
    thread_ = std::thread([shared = shared_] { shared->run(); });
}

BackupWorker::~BackupWorker() { abandon(nullptr); }

void BackupWorker::hand(std::function<bool()> job)
{
    std::lock_guard lock(shared_->mutex);
    shared_->job = std::move(job);
    shared_->working = true;
    shared_->changed.notify_all();
}

bool BackupWorker::wait(std::chrono::milliseconds limit)
{
    std::unique_lock lock(shared_->mutex);
    if (!shared_->changed.wait_for(lock, limit, [&] { return !shared_->working; })) return false;
    succeeded_ = shared_->result;
    return true;
}

void BackupWorker::abandon(std::function<void()> last)
{
    if (!thread_.joinable()) return;
    bool working = false;
    {
        std::lock_guard lock(shared_->mutex);
        shared_->ending = true;
        shared_->last = std::move(last);
        working = shared_->working;
        shared_->changed.notify_all();
    }
    if (working) thread_.detach();
    else thread_.join();
}

}  // namespace data
