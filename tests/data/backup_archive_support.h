// Helpers for the backup archive's tests: the directories of a backup, a
// whole backup in small steps, an archive as GNU tar lists it (name ->
// size) and as it extracts it.
#pragma once

#include "data/backup_archive.h"
#include "data/backup_worker.h"
#include "platform/values/logical_thread.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace testsupport {

// A data directory holding an empty register directory REG1, and a backup
// directory beside it, in a scratch directory of their own.
struct BackupDirectories {
    explicit BackupDirectories(std::string_view prefix = "tarvel-backup")
        : dir(prefix), data(dir.file("data")), target(dir.file("backups"))
    {
        std::filesystem::create_directories(data + "/REG1");
        std::filesystem::create_directories(target);
    }
    // The archive as GNU tar extracts it, into a new directory `name` of
    // the scratch directory; empty when tar fails.
    std::string extracted(const std::string& archive, const std::string& name = "back") const
    {
        const std::string into = dir.file(name);
        std::filesystem::create_directories(into);
        return std::system(("tar -C '" + into + "' -xf '" + archive + "'").c_str()) == 0 ? into : std::string();
    }
    ScratchDir dir;
    const std::string data, target;
};

// The archive's write hook (BackupArchive::setArchiveWriteHook) for the
// backups started in a scope.
struct WriteHook {
    explicit WriteHook(std::function<void(std::size_t)> hook) { data::BackupArchive::setArchiveWriteHook(std::move(hook)); }
    ~WriteHook() { data::BackupArchive::setArchiveWriteHook(nullptr); }
    WriteHook(const WriteHook&) = delete;
    WriteHook& operator=(const WriteHook&) = delete;
};

// A call of the backup's own thread to the backup directory that does not
// return until the test opens the gate (a share that stops answering); the
// calls after the first pass. What it shares with the backup's thread lives
// as long as either needs it.
class Gate {
public:
    ~Gate() { open(); }
    Gate(const Gate&) = delete;
    Gate& operator=(const Gate&) = delete;
    // True once the first call waits at the gate (within `limit`).
    bool waiting(std::chrono::milliseconds limit) const
    {
        std::unique_lock lock(state_->mutex);
        return state_->changed.wait_for(lock, limit, [&] { return state_->entered; });
    }
    // Whether the first call has gone through the gate.
    bool passed() const
    {
        std::lock_guard lock(state_->mutex);
        return state_->passed;
    }
    void open()
    {
        std::lock_guard lock(state_->mutex);
        state_->opened = true;
        state_->changed.notify_all();
    }

protected:
    Gate() = default;
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool entered = false, opened = false, passed = false;
        void pass()
        {
            std::unique_lock lock(mutex);
            if (entered) return;
            entered = true;
            changed.notify_all();
            changed.wait(lock, [&] { return opened; });
            passed = true;
        }
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A backup directory whose first write to the archive hangs at the gate.
class WriteGate : public Gate {
public:
    WriteGate() : hook_([s = state_](std::size_t) { s->pass(); }) {}

private:
    WriteHook hook_;
};

// A backup directory that hangs at one of the steps that make the archive
// durable ("archive made", "archive named", "directory synced"), or at the
// removal of a failed backup's archive ("archive removed":
// BackupArchive::setBackupDirectoryHook).
class StepGate : public Gate {
public:
    explicit StepGate(const std::string& at)
    {
        data::BackupArchive::setBackupDirectoryHook([s = state_, at](std::string_view step) {
            if (step == at) s->pass();
        });
    }
    ~StepGate() { data::BackupArchive::setBackupDirectoryHook(nullptr); }
};

// The time a process's postings spend waiting for locks, apart from their
// own writes (which take what the machine's load makes them): every wait for
// a lock passes through the wait hook (platform/values/logical_thread.h),
// which this one serves by sleeping, adding the sleep to lockWaited(). For
// a process of its own (another station): it replaces the scheduler's hook.
inline std::chrono::duration<double>& lockWaited()
{
    static std::chrono::duration<double> waited{};
    return waited;
}
inline void timeLockWaits()
{
    platform::setWaitHook([](int milliseconds) {
        const auto t0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        lockWaited() += std::chrono::steady_clock::now() - t0;
        return true;
    });
}

// The backups' own threads have all ended, abandoned ones too (an
// abandoned backup's thread removes its archive before it ends, on its own
// when the backup directory is slow).
inline bool backupThreadsEnded()
{
    return data::BackupWorker::allEnded(std::chrono::duration_cast<std::chrono::milliseconds>(hangLimit()));
}

// Small steps by default: members are cut across them. Once it returns,
// what a failed backup leaves is gone.
inline bool backup(const std::string& data, const std::string& target, std::string& archive, std::string& problem,
                   std::uint64_t stepBytes = 1000)
{
    bool ok = false;
    {
        data::BackupArchive a;
        ok = a.start(data, target);
        while (ok && !a.written()) ok = a.step(stepBytes);
        ok = ok && a.finish();
        problem = a.problem();
        archive = a.archivePath();
    }
    return backupThreadsEnded() && ok;
}

// What `tar -tvf` shows: every member's name and size. Empty when tar
// fails or complains.
inline std::map<std::string, unsigned long long> tarListing(const std::string& archive)
{
    std::map<std::string, unsigned long long> members;
    FILE* out = ::popen(("tar --numeric-owner -tvf '" + archive + "' 2>&1").c_str(), "r");
    if (!out) return members;
    char line[4096];
    bool clean = true;
    while (std::fgets(line, sizeof line, out)) {
        // "-rw-rw---- 0/0  1024 2026-01-01 10:00 name"
        std::istringstream words(line);
        std::string mode, owner, date, time, name;
        unsigned long long size = 0;
        if (!(words >> mode >> owner >> size >> date >> time) || mode.size() != 10) clean = false;
        std::getline(words >> std::ws, name);
        if (!name.empty() && name.back() == '\n') name.pop_back();
        members[name] = size;
    }
    if (::pclose(out) != 0 || !clean) members.clear();
    return members;
}

}  // namespace testsupport
