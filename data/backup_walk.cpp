// The walk that holds and lists the data directory (see backup_walk.h).
#include "data/backup_walk.h"

#include "platform/files/database_hold.h"
#include "platform/files/transaction.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace data {

namespace {

bool isSuperJournal(const std::string& name)
{
    return name.starts_with(std::string(platform::TransactionAnchorName) + "-mj");
}

// Files that come and go while the site is in use: a journal or a
// super-journal (writers make and remove them) and a program's own
// temporary (renamed over its target when written). One gone between the
// directory's read and its entry's stat is left out.
bool comesAndGoes(const std::string& name)
{
    return name.ends_with("-journal") || isSuperJournal(name) || platform::isTemporaryName(name);
}

// The soft limit of open descriptors raised to the hard one while any walk
// of the process holds, and put back after the last one lets go. Only the
// program's own thread walks.
struct DescriptorAllowance {
    int walks = 0;
    rlimit before{};
    bool raised = false;

    void take()
    {
        if (walks++ > 0) return;
        raised = false;
        if (::getrlimit(RLIMIT_NOFILE, &before) == 0 && before.rlim_cur < before.rlim_max) {
            rlimit more = before;
            more.rlim_cur = more.rlim_max;
            raised = ::setrlimit(RLIMIT_NOFILE, &more) == 0;
        }
    }
    void give()
    {
        if (walks == 0 || --walks > 0) return;
        if (raised) ::setrlimit(RLIMIT_NOFILE, &before);
        raised = false;
    }
};

DescriptorAllowance& descriptors()
{
    static DescriptorAllowance allowance;
    return allowance;
}

}  // namespace

// One walk: its members, and the holds and marks it takes.
struct BackupWalk::Walk {
    BackupWalk& walk;
    const std::vector<std::string>& processDirectories;
    BackupMembers& members;
    std::string& problem;
    bool busy = false;   // a writer's commit refused a hold

    bool fail(const std::string& why)
    {
        problem = why;
        return false;
    }

    // Every entry below the directory `fd` (member `parent`), depth first.
    bool list(int fd, int parent, const std::string& relative, const std::string& shown)
    {
        const int listed = ::dup(fd);
        DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
        if (!dir) {
            if (listed >= 0) ::close(listed);
            return fail(shown + " cannot be read: " + std::strerror(errno));
        }
        // From the start: the duplicate shares the position an earlier walk left.
        ::rewinddir(dir);
        std::vector<std::string> names;
        while (const dirent* e = ::readdir(dir))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.emplace_back(e->d_name);
        ::closedir(dir);
        std::sort(names.begin(), names.end());
        std::map<std::string, int> here;   // this directory's files: their members
        for (const std::string& name : names) {
            const std::string rel = relative + name;
            struct stat st {};
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT && comesAndGoes(name)) continue;
                return fail(platform::programText(rel) + " cannot be read: " + std::strerror(errno));
            }
            // The program's own temporaries (an INI file's write that a kill
            // cut short) are never the data itself.
            if (S_ISREG(st.st_mode) && platform::isTemporaryName(name)) continue;
            BackupMember m;
            m.base = name;
            m.parent = parent;
            m.device = st.st_dev;
            m.inode = st.st_ino;
            m.tar.modified = st.st_mtime;
            if (S_ISDIR(st.st_mode)) {
                m.tar.name = rel + "/";
                m.tar.directory = true;
                members.push_back(m);
                const int index = int(members.size() - 1);
                // Processes' entries come and go with the processes: not data.
                if (std::find(processDirectories.begin(), processDirectories.end(), rel) != processDirectories.end())
                    continue;
                const int sub = openListedDirectory(fd, members.back());
                if (sub < 0) return fail(changedDuringTheBackup(members.back()));
                const bool ok = list(sub, index, rel + "/", platform::programText(rel));
                ::close(sub);
                if (!ok) return false;
            } else if (S_ISREG(st.st_mode)) {
                m.tar.name = rel;
                m.tar.size = std::uint64_t(st.st_size);
                if (!classify(fd, names, here, m)) return false;
                here[name] = int(members.size());
                members.push_back(m);
            } else {
                return fail(platform::programText(rel) + " in the data directory is " +
                            (S_ISLNK(st.st_mode) ? "a symbolic link" : "neither a file nor a directory") +
                            ": remove it before a backup");
            }
        }
        return true;
    }

    // What the file `m` is. A database is marked and held, and `m` takes
    // its size and time as held. False when it cannot be held: at all
    // (problem set), or not now (busy: a writer commits).
    bool classify(int fd, const std::vector<std::string>& names, const std::map<std::string, int>& here, BackupMember& m)
    {
        const std::string& name = m.base;
        const bool anchor = name == platform::TransactionAnchorName;
        if (anchor || std::binary_search(names.begin(), names.end(), name + ".lck")) {
            m.kind = BackupKind::Database;
            if (!anchor) {
                auto [mark, made] = walk.marks_.try_emplace(m.tar.name);
                if (made && !mark->second.take(fd, name + ".lck")) walk.marks_.erase(mark);
            }
            auto hold = std::make_unique<platform::DatabaseHold>();
            struct stat st {};
            if (!hold->open(fd, name, m.device, m.inode)) {
                // Put in another's place since the walk read it: walk again.
                if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != m.inode ||
                    st.st_dev != m.device)
                    return busy = true, false;
                return fail(platform::programText(m.tar.name) + " cannot be read: " + std::strerror(errno));
            }
            switch (hold->lockShared()) {
            case platform::DatabaseHold::Lock::Taken: break;
            case platform::DatabaseHold::Lock::Busy: return busy = true, false;
            case platform::DatabaseHold::Lock::Failed:
                return fail(platform::programText(m.tar.name) + " cannot be held for reading");
            }
            // As held, no writer changes it any more.
            if (::fstatat(fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || st.st_ino != m.inode ||
                st.st_dev != m.device || hold->size() != st.st_size)
                return busy = true, false;
            m.tar.size = std::uint64_t(st.st_size);
            m.tar.modified = st.st_mtime;
            m.hold = int(walk.holds_.size());
            walk.holds_.push_back(std::move(hold));
        } else if (name.ends_with("-journal")) {
            const auto d = here.find(name.substr(0, name.size() - 8));
            if (d != here.end() && members[std::size_t(d->second)].kind == BackupKind::Database) {
                m.kind = BackupKind::Journal;
                m.database = d->second;
            }
        } else if (isSuperJournal(name)) {
            m.kind = BackupKind::SuperJournal;
        }
        return true;
    }
};

BackupWalk::BackupWalk() = default;
BackupWalk::~BackupWalk() { letGo(); }

BackupWalk::Result BackupWalk::holdAndList(int root, const std::string& dataName,
                                           const std::vector<std::string>& processDirectories, BackupMembers& members,
                                           std::string& problem)
{
    if (!holding_) descriptors().take();
    holding_ = true;
    members.clear();
    holds_.clear();
    Walk w{*this, processDirectories, members, problem};
    if (w.list(root, -1, "", platform::programText(dataName))) return Result::Held;
    holds_.clear();
    members.clear();
    return w.busy ? Result::Busy : Result::Failed;
}

const platform::DatabaseHold& BackupWalk::hold(const BackupMember& database) const
{
    return *holds_[std::size_t(database.hold)];
}

void BackupWalk::letGo()
{
    holds_.clear();
    marks_.clear();
    if (holding_) descriptors().give();
    holding_ = false;
}

}  // namespace data
