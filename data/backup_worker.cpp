// The backup's own thread (see backup_worker.h).
#include "data/backup_worker.h"

#include <condition_variable>
#include <mutex>

namespace data {

namespace {

// The threads of every worker that have not ended. Never destroyed: a
// thread left to end alone may still count itself out while the program
// ends.
struct Running {
    std::mutex mutex;
    std::condition_variable changed;
    int threads = 0;
};

Running& running()
{
    static Running* r = new Running;
    return *r;
}

}  // namespace

struct BackupWorker::Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::function<bool()> job;     // handed, not yet taken
    bool working = false;          // a job handed and not yet returned
    bool result = true;
    bool ending = false;
    bool ended = false;            // `last` has returned: the thread only returns now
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
        lock.lock();
        ended = true;
        changed.notify_all();
    }
};

BackupWorker::BackupWorker() : shared_(std::make_shared<Shared>())
{
    {
        std::lock_guard lock(running().mutex);
        ++running().threads;
    }
    // The thread keeps what it shares alive after this object has gone.
    thread_ = std::thread([shared = shared_] {
        shared->run();
        Running& r = running();
        std::lock_guard lock(r.mutex);
        --r.threads;
        r.changed.notify_all();
    });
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
    std::unique_lock lock(shared_->mutex);
    shared_->ending = true;
    shared_->last = std::move(last);
    shared_->changed.notify_all();
    // Joined only once it has nothing left that could block.
    const bool ended = shared_->changed.wait_for(lock, EndWait, [&] { return shared_->ended; });
    lock.unlock();
    if (ended) thread_.join();
    else thread_.detach();
}

bool BackupWorker::allEnded(std::chrono::milliseconds limit)
{
    Running& r = running();
    std::unique_lock lock(r.mutex);
    return r.changed.wait_for(lock, limit, [&] { return r.threads == 0; });
}

}  // namespace data
