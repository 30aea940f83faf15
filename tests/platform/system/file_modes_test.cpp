// Under any umask, even 000, nothing the program makes in the data
// directory is open to others, and the group keeps the access the user's
// umask gives it (a site may share the directory through a group).
#include "platform/system/file_modes.h"

#include "platform/files/keyed_file.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/values/errors.h"
#include "tests/platform/files/keyed_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace platform;

namespace {

// Uses lstat, so a link reports its own mode and not its target's; the 07777 mask keeps the
// permission, set-id and sticky bits and drops the file-type bits, so the result compares directly
// with octal modes. A failed lstat is recorded as a test failure and gives 0.
mode_t modeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

TEST(FileModes, NothingMadeIsOpenToOthersWhateverTheUmask)
{
    // 000 leaves everything open to everyone, 002 opens files to the group, and 027 already closes
    // others and group write; every entry must end with its others' bits clear under each of them.
    for (const mode_t userMask : {mode_t(0), mode_t(002), mode_t(027)}) {
        SCOPED_TRACE(userMask);
        const mode_t saved = ::umask(userMask);
        // Adds 007 to whatever mask is in force: 000 and 002 both become 007, and 027 stays 027.
        keepNewFilesFromOthers();
        EXPECT_EQ(currentFileCreationMask(), userMask | 007);

        keyedtest::TempDir dir;
        const std::string data = dir.file("data");
        MKDIR(data);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        MKDIR(data + "/REG1");
        KeyedFile file(keyedtest::testDeclaration(), data + "/REG1/ASS_MAST.DAT");
        file.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        file.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        file.CLOSE();
        PUTINI("setup", "lastbackup", "01/01/2027", data + "/gardix.ini");
        std::filesystem::path temp;
        const int fd = createBeside(data + "/REG1/EXPORT.TXT", temp);
        ASSERT_GE(fd, 0);
        ::close(fd);

        // Walks every entry made below: REG1, the keyed file, the settings file and the temporary
        // made beside EXPORT.TXT.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(data)) {
            const mode_t mode = modeOf(entry.path().string());
            EXPECT_EQ(mode & 007, 0u) << entry.path() << " is open to others: " << std::oct << mode;
            // Only under 000 does nothing in the user's mask remove group bits, so a file without
            // 060 there lost them to the program; under 027 the group's write is rightly gone.
            if (userMask == 0 && !entry.is_directory()) {
                EXPECT_EQ(mode & 060, 060u) << entry.path() << " lost its group's access";
            }
        }
        // MKDIR must give 0770 less the user's mask, e.g. 027 gives 0750 and 002 or 000 give 0770.
        EXPECT_EQ(modeOf(data) & 0777, 0770u & ~userMask) << "a directory keeps its group's access";
        ::umask(saved);
    }
}

}  // namespace
