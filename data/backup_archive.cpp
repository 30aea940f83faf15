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
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <stdio.h>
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

// The archive `from` renamed to `to` in the directory, never over a file of
// that name (errno EEXIST then). Where the file system cannot refuse to
// replace in a rename, a link to the new name and the old one removed.
bool nameArchive(int directory, const fs::path& from, const fs::path& to)
{
    if (::renameat2(directory, from.c_str(), directory, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    if (::linkat(directory, from.c_str(), directory, to.c_str(), 0) != 0) return false;
    ::unlinkat(directory, from.c_str(), 0);
    return true;
}

// The archive's final name: tarvel-backup-<date>-<time>.tar in `directory`.
std::string archiveName(const std::string& directory)
{
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &t);
    return directory + "/tarvel-backup-" + stamp + ".tar";
}

}  // namespace

struct BackupArchive::State {
    enum class Phase { Idle, Holding, Copying, Writing, Complete };
    Phase phase = Phase::Idle;
    std::string data, problem, finalPath;
    std::vector<std::string> processDirectories;
    bool named = false;          // the archive has its final name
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
        worker = std::make_unique<BackupWorker>();
        phase = Phase::Writing;
        return true;
    }

    // The worker's job has returned: false, with its problem, when it failed.
    bool collect()
    {
        handed = false;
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
            const int fault = refused("archive synced") ? errno : 0;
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
            if (!worker->wait(StepWait)) return true;
            if (!collect()) return false;
            if (phase == Phase::Complete) return true;
        }
        worker->hand(nextJob(bytes));
        handed = true;
        if (!worker->wait(StepWait)) return true;
        return collect();
    }

    void abandon()
    {
        if (worker) {
            // The archive goes on the worker, once the call it may be
            // blocked in has returned: right away when it is idle.
            std::shared_ptr<BackupArchiveWriter> w = writer;
            w->stop();
            worker->abandon([w] { w->discard(); });
            worker.reset();
        } else if (writer) {
            writer->discard();
        }
        writer.reset();
        handed = false;
        heldCopy.reset();
        walk.letGo();
        members.clear();
        copies = BackupSpool{};
        if (root >= 0) ::close(root);
        root = -1;
        if (phase != Phase::Complete) phase = Phase::Idle;
    }
};

BackupArchive::BackupArchive() : s_(std::make_unique<State>()) {}
BackupArchive::~BackupArchive() { abandon(); }

bool BackupArchive::start(const std::string& dataDirectory, const std::string& backupDirectory,
                          const std::vector<std::string>& processDirectories)
{
    abandon();
    s_ = std::make_unique<State>();
    State& s = *s_;
    std::error_code ec, ec2;
    const fs::path data = fs::canonical(platform::resolvePath(dataDirectory), ec);
    if (ec || !fs::is_directory(data)) return s.fail("the data directory " + dataDirectory + " does not exist");
    const fs::path target = fs::canonical(platform::resolvePath(backupDirectory), ec2);
    if (ec2 || !fs::is_directory(target)) return s.fail("the backup directory " + backupDirectory + " does not exist");
    const std::string targetText = target.string() + "/", dataText = data.string() + "/";
    if (targetText.rfind(dataText, 0) == 0) return s.fail("the backup directory must not lie inside the data directory");
    s.data = data.string();
    s.processDirectories = processDirectories;
    s.root = ::open(data.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (s.root < 0) return s.fail("the data directory " + dataDirectory + " cannot be read");

    s.finalPath = archiveName(target.string());
    s.writer = std::make_shared<BackupArchiveWriter>(archiveWriteHook());
    if (!s.writer->create(target.string(), s.finalPath)) {
        const std::string why = std::strerror(errno);
        abandon();
        return s.fail("the backup directory " + backupDirectory + " cannot be written: " + why);
    }
    tell("archive made");

    s.holdUntil = std::chrono::steady_clock::now() + HoldingTime;
    if (!s.holdAndList()) {
        abandon();
        return false;
    }
    return true;
}

bool BackupArchive::step(std::uint64_t bytes)
{
    State& s = *s_;
    bool ok = true;
    switch (s.phase) {
    case State::Phase::Idle: return s.fail(s.problem.empty() ? "no backup started" : s.problem);
    case State::Phase::Holding: ok = s.holdAgain(); break;
    case State::Phase::Copying: ok = s.copy(bytes); break;
    case State::Phase::Writing: ok = s.write(bytes); break;
    case State::Phase::Complete: break;
    }
    if (!ok) abandon();
    return ok;
}

bool BackupArchive::held() const { return s_->walk.holding(); }

bool BackupArchive::written() const { return s_->phase == State::Phase::Complete; }
bool BackupArchive::named() const { return s_->named; }

int BackupArchive::percent() const
{
    const State& s = *s_;
    if (s.phase == State::Phase::Complete) return 100;
    const bool writing = s.phase == State::Phase::Writing || s.phase == State::Phase::Complete;
    const std::uint64_t copied = writing ? s.toCopy : s.heldCopy ? s.heldCopy->copied() : 0;
    const std::uint64_t total = s.toCopy + (writing && s.writer ? s.writer->total() : s.toWrite);
    const std::uint64_t done = copied + (writing && s.writer ? s.writer->done() : 0);
    return total ? int(std::min<std::uint64_t>(done * 100 / total, 100)) : 0;
}

bool BackupArchive::finish()
{
    State& s = *s_;
    if (s.phase != State::Phase::Complete || !s.writer) return s.fail("the archive is not complete");
    BackupArchiveWriter& w = *s.writer;
    // Never over an earlier backup, even one made in the same second. The
    // lock is held until the name is given, so no other backup takes the
    // archive for a killed one's meanwhile.
    const std::string stem = s.finalPath.substr(0, s.finalPath.size() - 4);
    for (int n = 1;; ++n) {
        const std::string name = n == 1 ? stem + ".tar" : stem + "-" + std::to_string(n) + ".tar";
        if (!refused("archive named") && nameArchive(w.directory(), w.temporary().filename(), fs::path(name).filename())) {
            w.named();
            s.finalPath = name;
            s.named = true;
            break;
        }
        if (errno != EEXIST || n > 1000) {
            // Nothing stays: the temporary goes.
            const std::string why = std::strerror(errno);
            abandon();
            return s.fail("the archive cannot be named: " + why);
        }
    }
    tell("archive named");
    if (refused("directory synced") || ::fsync(w.directory()) != 0)
        return s.fail(std::string("the backup directory cannot be written to the disk: ") + std::strerror(errno));
    tell("directory synced");
    if (!w.close()) return s.fail(std::string("the archive cannot be written: ") + std::strerror(errno));
    abandon();
    return true;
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

}  // namespace data
