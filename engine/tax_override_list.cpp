// The tax-override list in memory, read again when its file changes.
#include "engine/tax_override_list.h"

#include "engine/calc_dep.h"
#include "model/asset_master.h"
#include "model/record_buffer.h"
#include "model/write_offs.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"

#include <sys/stat.h>

namespace engine {

using namespace platform;

bool TaxOverrideList::Stamp::operator==(const Stamp& o) const
{
    return valid == o.valid && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           size == o.size && inode == o.inode;
}

TaxOverrideList::Stamp TaxOverrideList::stampOfFile()
{
    // A table inside a shared database ("name\!table") is stamped by that
    // database: a change of any of its tables reads the list again.
    std::string name = model::TaxOverides().NAME();
    for (const char* bang : {"\\!", "/!"})
        if (const auto at = name.find(bang); at != std::string::npos) name.erase(at);
    Stamp stamp;
    struct stat info {};
    if (::stat(resolvePath(name).c_str(), &info) != 0) return stamp;
    stamp.valid = true;
    stamp.modified = info.st_mtim;
    stamp.size = static_cast<long long>(info.st_size);
    stamp.inode = static_cast<unsigned long long>(info.st_ino);
    return stamp;
}

void TaxOverrideList::refresh()
{
    const Stamp now = stampOfFile();
    if (trusted_ && now == stamp_) return;
    // The stamp is taken before the read: a change during the read shows
    // as a newer stamp at the next refresh.
    std::timespec readAt{};
    ::clock_gettime(CLOCK_REALTIME, &readAt);
    const bool whole = readList();
    stamp_ = now;
    trusted_ = whole && now.valid && now.modified.tv_sec + 1 < readAt.tv_sec;
}

bool TaxOverrideList::readList()
{
    keys_.clear();
    KeyedFile& file = model::TaxOverides();
    file.SET();
    for (file.NEXT(); ERRORCODE() == 0; file.NEXT()) {
        std::string key = overrideKey(model::OVR().ASSETS().str());
        if (key.find_first_not_of('\x01') != std::string::npos) keys_.insert(std::move(key));
    }
    return ERRORCODE() == err::RecordNotAvailable;
}

bool TaxOverrideList::listed() const
{
    return keys_.contains(overrideKey(model::ASS().ASSETS().str()));
}

}  // namespace engine
