// Use counters of the data files, and the guard that counts one use.
//
// Every procedure that uses a data file counts its use: the first user opens
// the file (OpenDataFile), the last one to leave closes it.
//
// Guarantees:
//  1. There is one process-wide counter per file, shared by every logical
//     thread; it starts at 0.
//  2. FileUse counts on construction and uncounts exactly once (release() or
//     its destructor), so an early exit, also by an exception, cannot leave
//     a count behind; a FileUse that never counted uncounts nothing.
//  3. A counter never goes below 0: uncounting a file nobody counts (after a
//     forced close that set its counter to 0) changes nothing and closes
//     nothing.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class KeyedFile;
}

namespace data {

// The file's use counter (process-wide). A procedure that closes a file
// whatever its counter sets the counter to 0 through this.
long& FileOpenCount(const platform::KeyedFile& file);

// On entry: opens the file when its counter is 0, then counts.
void countFileUse(platform::KeyedFile& file);
// On leaving: uncounts; closes the file when the counter reaches 0.
void uncountFileUse(platform::KeyedFile& file);

// Who may hold the data file of this label, found in use, as far as the
// site knows (platform/files/file_users.h): "Ann at station PC7", or
// "another station or window".
std::string whoUses(std::string_view label);

class FileUse {
public:
    FileUse() = default;
    explicit FileUse(platform::KeyedFile& file) { count(file); }
    ~FileUse() { release(); }
    FileUse(FileUse&& other) noexcept : file_(other.file_) { other.file_ = nullptr; }
    FileUse& operator=(FileUse&& other) noexcept;
    FileUse(const FileUse&) = delete;
    FileUse& operator=(const FileUse&) = delete;

    // Counts a use (a FileUse counts at most one file at a time).
    void count(platform::KeyedFile& file);
    // Uncounts now (does nothing when not counting).
    void release();
    bool counted() const { return file_ != nullptr; }

private:
    platform::KeyedFile* file_ = nullptr;
};

}  // namespace data
