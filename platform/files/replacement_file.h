// A file written whole and then put in place of an existing one.
//
// The new contents go to an unnamed file in the target's directory; commit()
// syncs it, gives it an unguessable name beside the target, renames that
// over the target and syncs the directory. Until commit() has renamed it,
// the target keeps its old contents (or stays missing); a failure, an
// abandoned writer or a crashed process leaves no new name behind (where the
// system has no unnamed files, a named temporary is used and removed on
// failure or abandonment). The temporary is locked from before it has a name
// (temporary_files.h): begin() removes the ones killed writers left between
// naming and renaming, never one another writer holds.
//
// What the name holds decides how it is replaced, by the kind of target:
//   ProgramFile  a file of the program's own in a shared directory (an
//                export): a link planted at the name is replaced, never
//                written through, and the new file has the program's modes.
//   UserFile     a file the user named (a printed report): a link is
//                followed to the regular file it leads to, which is
//                replaced (the link stays); an existing file keeps its
//                permission bits. A link to nothing, or a name that leads
//                into /dev or /proc, is refused (file_kind.h outputFileAt).
//
// Only a regular file is replaced: begin() refuses a target that is a named
// pipe, a socket, a device or a directory (file_kind.h), before anything is
// made, so a device node is never renamed away and nothing waits on a pipe.
//
// Errors are reported as errno values (error()); a refused target also as a
// sentence that names it and what lies there (notAFile()).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace platform {

class ReplacementFile {
public:
    enum class Kind { ProgramFile, UserFile };
    explicit ReplacementFile(std::filesystem::path target, Kind kind = Kind::ProgramFile);
    ~ReplacementFile();   // abandons an uncommitted file
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    bool begin();                        // false: error() tells why
    bool write(std::string_view bytes);  // all or an error
    bool commit();                       // in place: the new contents are the target's
    void abandon();                      // the target is left as it was

    int error() const { return error_; }
    // "" unless begin() refused the target: then what lies there, as in
    // "/home/ann/report.pdf is a named pipe, not a file".
    const std::string& notAFile() const { return notAFile_; }
    const std::filesystem::path& target() const { return target_; }

private:
    bool fail(int e);

    std::filesystem::path target_;
    Kind kind_;
    std::filesystem::path written_;   // the file replaced: the target, or the file its links lead to
    std::filesystem::path named_;   // the named temporary, when one was needed
    int fd_ = -1;
    int error_ = 0;
    std::string notAFile_;   // what lies at the target when it is no file
};

}  // namespace platform
