// A backup's hold of one database in a test, as the backup takes it.
#pragma once

#include "platform/files/database_hold.h"
#include "platform/files/keyed_file.h"

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace keyedtest {

// A backup's hold of one database, as the backup takes it: its mark on the
// lock file, then SQLite's SHARED lock on the file.
class HeldByBackup {
public:
    explicit HeldByBackup(const platform::KeyedFile& f) : HeldByBackup(f.databasePath()) {}
    explicit HeldByBackup(const std::string& path)
    {
        const std::string dir = path.substr(0, path.rfind('/'));
        const std::string name = path.substr(path.rfind('/') + 1);
        directory_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        struct stat st {};
        ok_ = directory_ >= 0 && ::fstatat(directory_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
              mark_.take(directory_, name + ".lck") && hold_.open(directory_, name, st.st_dev, st.st_ino) &&
              hold_.lockShared() == platform::DatabaseHold::Lock::Taken;
    }
    ~HeldByBackup()
    {
        letGo();
        if (directory_ >= 0) ::close(directory_);
    }
    bool ok() const { return ok_; }
    void letGo()
    {
        hold_.close();
        mark_.release();
    }

private:
    int directory_ = -1;
    platform::BackupMark mark_;
    platform::DatabaseHold hold_;
    bool ok_ = false;
};

}  // namespace keyedtest
