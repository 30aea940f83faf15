// Use counters kept per file object, for the whole process.
#include "data/file_use.h"

#include "model/file_table.h"
#include "platform/files/file_users.h"

#include "data/data_file_open.h"

#include "platform/files/keyed_file.h"

#include <unordered_map>

namespace data {

namespace {
std::unordered_map<const platform::KeyedFile*, long>& counters()
{
    static std::unordered_map<const platform::KeyedFile*, long> map;
    return map;
}
}  // namespace

long& FileOpenCount(const platform::KeyedFile& file) { return counters()[&file]; }

void countFileUse(platform::KeyedFile& file)
{
    long& n = FileOpenCount(file);
    // OpenDataFile returns only with the file open; it ends the program
    // otherwise, so the count below is never taken for a closed file.
    if (n <= 0) {
        n = 0;
        OpenDataFile(file);
    }
    ++FileOpenCount(file);
}

void uncountFileUse(platform::KeyedFile& file)
{
    auto& map = counters();
    const auto it = map.find(&file);
    if (it == map.end()) return;
    if (--it->second > 0) return;
    // The entry goes with the last use, so a file object destroyed later
    // leaves no count behind for another object at its address.
    const bool wasCounted = it->second == 0;
    map.erase(it);
    if (wasCounted) file.CLOSE();
}

FileUse& FileUse::operator=(FileUse&& other) noexcept
{
    if (this != &other) {
        release();
        file_ = other.file_;
        other.file_ = nullptr;
    }
    return *this;
}

void FileUse::count(platform::KeyedFile& file)
{
    release();
    countFileUse(file);
    file_ = &file;
}

void FileUse::release()
{
    if (!file_) return;
    platform::KeyedFile* f = file_;
    file_ = nullptr;
    uncountFileUse(*f);
}

std::string whoUses(std::string_view label)
{
    const model::FileEntry* entry = model::findFile(label);
    return platform::inUseBy(entry ? entry->file().pathOnDisk() : std::string());
}

}  // namespace data
