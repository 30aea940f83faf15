// The backup archive of the data directory (see backup_archive.h).
#include "data/backup_archive.h"

#include "data/backup_archive_writer.h"
#include "data/backup_held_copy.h"
#include "data/backup_members.h"
#include "data/backup_spool.h"
#include "data/backup_walk.h"
#include "data/backup_worker.h"
#include "platform/system/paths.h"
#include "platform/values/logical_thread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <thread>
#include <unistd.h>

namespace data {

namespace fs = std::filesystem;

namespace {

std::function<void(std::string_view)>& durabilityProbe()
{
    static std::function<void(std::string_view)> probe;
    return probe;
}

void tell(std::string_view step)
{
    if (durabilityProbe()) durabilityProbe()(step);
}

std::pair<std::string, int>& durabilityFault()
{
    static std::pair<std::string, int> fault;
    return fault;
}

// True, with errno set, when a test makes the step fail.
bool refused(std::string_view step)
{
    if (durabilityFault().first.empty() || durabilityFault().first != step) return false;
    errno = durabilityFault().second;
    return true;
}

BackupArchiveWriter::WriteHook& archiveWriteHook()
{
    static BackupArchiveWriter::WriteHook hook;
    return hook;
}

BackupArchiveWriter::StepHook& backupDirectoryHook()
{
    static BackupArchiveWriter::StepHook hook;
    return hook;
}

// The step's fault, read on the caller's thread and handed to the job.
int faultOf(std::string_view step) { return refused(step) ? errno : 0; }

}  // namespace

struct BackupArchive::State {
    enum class Phase { Idle, Making, Holding, Copying, Writing, Complete, Naming, Syncing, Finished, Removing };
    Phase phase = Phase::Idle;
    std::string data, problem, finalPath;
    std::vector<std::string> processDirectories;
    bool named = false;          // the archive has its final name
    bool keep = false;           // named, and to stay: finished, or a failure after the name
    int root = -1;               // the data directory
    std::chrono::steady_clock::time_point holdUntil;
    BackupWalk walk;
    BackupMembers members;
    BackupSpool copies;
    std::unique_ptr<BackupHeldCopy> heldCopy;
    std::uint64_t toCopy = 0, toWrite = 0;   // for percent(), until the writer knows
    std::shared_ptr<BackupArchiveWriter> writer;
    std::unique_ptr<BackupWorker> worker;
    bool handed = false;         // the worker has a job
    bool removalHanded = false;  // Removing: the worker has been handed the removal

    bool fail(const std::string& why)
    {
        problem = why;
        return false;
    }

    // Every database held and every member listed, in one walk, and the
    // room for their copies made; while a writer commits, the next step
    // walks again (Holding).
    bool holdAndList()
    {
        switch (walk.holdAndList(root, data, processDirectories, members, problem)) {
        case BackupWalk::Result::Failed: return false;
        case BackupWalk::Result::Busy:
            if (std::chrono::steady_clock::now() >= holdUntil)
                return fail("the data files are being written without a pause, so they cannot be held at one "
                            "moment for the backup: make it again when the stations are less busy");
            phase = Phase::Holding;
            return true;
        case BackupWalk::Result::Held: break;
        }
        toCopy = BackupHeldCopy::bytesToCopy(members);
        toWrite = 2 * TarBlock;
        for (const BackupMember& m : members) toWrite += m.archivedBytes();
        toWrite *= 2;   // written once, read back once
        // Nothing is copied before there is room for all of it.
        if (!copies.prepare(toCopy, problem)) return false;
        heldCopy = std::make_unique<BackupHeldCopy>(root);
        phase = Phase::Copying;
        return true;
    }

    bool holdAgain()
    {
        // The writer's commit ends meanwhile.
        if (!platform::waitLettingOthersRun(2)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return holdAndList();
    }

    void hand(std::function<bool()> job)
    {
        worker->hand(std::move(job));
        handed = true;
    }

    // Waits for the job handed to the backup's thread at most StepWait:
    // true once it has returned (worker->succeeded() tells how).
    bool returned()
    {
        if (!handed) return true;
        if (!worker->wait(StepWait)) return false;
        handed = false;
        return true;
    }

    // The archive made on the backup's thread: then every database is held
    // and every member listed.
    bool made()
    {
        if (!returned()) return true;
        if (!worker->succeeded()) return fail(writer->problem());
        tell("archive made");
        holdUntil = std::chrono::steady_clock::now() + HoldingTime;
        return holdAndList();
    }

    // Copies through the holds; once all is copied, every hold is let go
    // and the archive's writing begins (the next step).
    bool copy(std::uint64_t bytes)
    {
        if (!heldCopy->copy(members, walk, copies, bytes, problem)) return false;
        if (!heldCopy->done(members)) return true;
        heldCopy.reset();
        walk.letGo();
        const int ownRoot = ::fcntl(root, F_DUPFD_CLOEXEC, 0);
        if (ownRoot < 0) return fail(std::string("the data directory cannot be read: ") + std::strerror(errno));
        writer->begin(std::move(members), std::move(copies), ownRoot);
        members.clear();
        phase = Phase::Writing;
        return true;
    }

    // The worker's job has returned: false, with its problem, when it failed.
    bool collect()
    {
        if (!worker->succeeded()) return fail(writer->problem());
        if (writer->phase() == BackupArchiveWriter::Phase::Complete) phase = Phase::Complete;
        return true;
    }

    // The next job of the archive's writer: up to `bytes` more, or its sync
    // (which a test may fail) once everything is written out.
    std::function<bool()> nextJob(std::uint64_t bytes)
    {
        std::shared_ptr<BackupArchiveWriter> w = writer;
        if (w->phase() == BackupArchiveWriter::Phase::Drained) {
            const int fault = faultOf("archive synced");
            return [w, fault] { return w->sync(fault); };
        }
        if (w->phase() == BackupArchiveWriter::Phase::Synced) tell("archive synced");
        return [w, bytes] { return w->advance(bytes); };
    }

    // Hands the worker its next job unless it is still at the last one, and
    // waits for it at most StepWait.
    bool write(std::uint64_t bytes)
    {
        if (handed) {
            if (!returned()) return true;
            if (!collect()) return false;
            if (phase == Phase::Complete) return true;
        }
        hand(nextJob(bytes));
        if (!returned()) return true;
        return collect();
    }

    // The archive read back takes its name, then the backup directory is
    // synced: each a job of the backup's thread, waited for at most
    // StepWait a step.
    bool finishing()
    {
        std::shared_ptr<BackupArchiveWriter> w = writer;
        if (phase == Phase::Complete) {
            const int fault = faultOf("archive named");
            hand([w, fault] { return w->name(fault); });
            phase = Phase::Naming;
        }
        if (!returned()) return true;
        if (phase == Phase::Naming) {
            // Not named: nothing stays, the temporary goes.
            if (!worker->succeeded()) return fail(w->problem());
            named = true;
            finalPath = w->finalPath();
            tell("archive named");
            const int fault = faultOf("directory synced");
            hand([w, fault] { return w->syncDirectory(fault); });
            phase = Phase::Syncing;
            if (!returned()) return true;
        }
        // Named, read back: it stays whatever follows.
        keep = true;
        if (!worker->succeeded()) return fail(w->problem());
        tell("directory synced");
        phase = Phase::Finished;
        abandon();
        return true;
    }

    // A failure (problem says why): every hold let go at once, and what
    // was written removed on the backup's own thread, as a job of its own
    // once the job under way (if any) has returned (Removing). The failure
    // is told once the removal has returned: a program that ends right
    // after telling it leaves nothing behind.
    void giveUp()
    {
        heldCopy.reset();
        walk.letGo();
        members.clear();
        copies = BackupSpool{};
        if (writer) writer->stop();
        removalHanded = false;
        phase = Phase::Removing;
    }

    // Removing: true while the removal has not returned (each step waits
    // for it at most StepWait); false once it has, everything let go.
    bool removing()
    {
        if (!worker || !writer) {
            abandon();
            return false;
        }
        if (!returned()) return true;
        if (!removalHanded) {
            std::shared_ptr<BackupArchiveWriter> w = writer;
            const bool keepNamed = keep;
            hand([w, keepNamed] {
                w->discard(keepNamed);
                return true;
            });
            removalHanded = true;
            if (!returned()) return true;
        }
        writer.reset();   // removed: nothing is left for the thread's end
        abandon();
        return false;
    }

    void abandon()
    {
        if (worker) {
            // The archive goes on the worker, once the call it may be
            // blocked in has returned: right away when it is idle. The
            // program's thread never waits for that call.
            std::shared_ptr<BackupArchiveWriter> w = writer;
            const bool keepNamed = keep;
            if (w) w->stop();
            worker->abandon([w, keepNamed] {
                if (w) w->discard(keepNamed);
            });
            worker.reset();
        }
        writer.reset();
        handed = false;
        heldCopy.reset();
        walk.letGo();
        members.clear();
        copies = BackupSpool{};
        if (root >= 0) ::close(root);
        root = -1;
        removalHanded = false;
        if (phase != Phase::Finished) phase = Phase::Idle;
    }
};

BackupArchive::BackupArchive() : s_(std::make_unique<State>()) {}
BackupArchive::~BackupArchive() { abandon(); }

bool BackupArchive::begin(const std::string& dataDirectory, const std::string& backupDirectory,
                          const std::vector<std::string>& processDirectories)
{
    abandon();
    s_ = std::make_unique<State>();
    State& s = *s_;
    std::error_code ec;
    const fs::path data = fs::canonical(platform::resolvePath(dataDirectory), ec);
    if (ec || !fs::is_directory(data)) return s.fail("the data directory " + dataDirectory + " does not exist");
    s.data = data.string();
    s.processDirectories = processDirectories;
    s.root = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (s.root < 0) return s.fail("the data directory " + dataDirectory + " cannot be read");

    // The name as the program resolves names (against its own current
    // directory, so here); the rest of the backup directory is the
    // backup's thread's.
    const std::string target = platform::resolvePath(backupDirectory).string();
    s.writer = std::make_shared<BackupArchiveWriter>(archiveWriteHook(), backupDirectoryHook());
    s.worker = std::make_unique<BackupWorker>();
    std::shared_ptr<BackupArchiveWriter> w = s.writer;
    s.hand([w, target, typed = backupDirectory, dataText = s.data] { return w->make(target, typed, dataText); });
    s.phase = State::Phase::Making;
    return step();
}

bool BackupArchive::start(const std::string& dataDirectory, const std::string& backupDirectory,
                          const std::vector<std::string>& processDirectories)
{
    bool ok = begin(dataDirectory, backupDirectory, processDirectories);
    while (ok && (s_->phase == State::Phase::Making || s_->phase == State::Phase::Removing)) ok = step();
    return ok;
}

bool BackupArchive::step(std::uint64_t bytes)
{
    State& s = *s_;
    bool ok = true;
    switch (s.phase) {
    case State::Phase::Idle: return s.fail(s.problem.empty() ? "no backup started" : s.problem);
    case State::Phase::Making: ok = s.made(); break;
    case State::Phase::Holding: ok = s.holdAgain(); break;
    case State::Phase::Copying: ok = s.copy(bytes); break;
    case State::Phase::Writing: ok = s.write(bytes); break;
    case State::Phase::Complete:
    case State::Phase::Naming:
    case State::Phase::Syncing: ok = s.finishing(); break;
    case State::Phase::Finished: break;
    case State::Phase::Removing: return s.removing();
    }
    if (ok) return true;
    s.giveUp();
    return s.removing();
}

bool BackupArchive::refuse(const std::string& why)
{
    State& s = *s_;
    if (s.phase == State::Phase::Finished) return true;
    s.problem = why;
    if (s.phase == State::Phase::Idle) return false;
    if (s.phase != State::Phase::Removing) s.giveUp();
    return s.removing();
}

bool BackupArchive::held() const { return s_->walk.holding(); }

bool BackupArchive::written() const
{
    using P = State::Phase;
    const P p = s_->phase;
    return p == P::Complete || p == P::Naming || p == P::Syncing || p == P::Finished;
}
bool BackupArchive::named() const { return s_->named; }
bool BackupArchive::finished() const { return s_->phase == State::Phase::Finished; }

int BackupArchive::percent() const
{
    const State& s = *s_;
    if (written()) return 100;
    const bool writing = s.phase == State::Phase::Writing;
    const std::uint64_t copied = writing ? s.toCopy : s.heldCopy ? s.heldCopy->copied() : 0;
    const std::uint64_t total = s.toCopy + (writing && s.writer ? s.writer->total() : s.toWrite);
    const std::uint64_t done = copied + (writing && s.writer ? s.writer->done() : 0);
    return total ? int(std::min<std::uint64_t>(done * 100 / total, 100)) : 0;
}

bool BackupArchive::finish()
{
    if (!written()) return s_->fail("the archive is not complete");
    bool ok = true;
    while (ok && !finished()) ok = step();
    return ok;
}

void BackupArchive::abandon() { s_->abandon(); }

const std::string& BackupArchive::problem() const { return s_->problem; }
const std::string& BackupArchive::archivePath() const { return s_->finalPath; }

void BackupArchive::setDurabilityProbe(std::function<void(std::string_view)> probe)
{
    durabilityProbe() = std::move(probe);
}

void BackupArchive::setDurabilityFault(std::string_view step, int errnum)
{
    durabilityFault() = {std::string(step), errnum};
}

void BackupArchive::setArchiveWriteHook(std::function<void(std::size_t)> hook) { archiveWriteHook() = std::move(hook); }

void BackupArchive::setBackupDirectoryHook(std::function<void(std::string_view)> hook)
{
    backupDirectoryHook() = std::move(hook);
}

}  // namespace data
