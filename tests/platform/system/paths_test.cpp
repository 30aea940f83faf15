// Paths: case-free resolution of backslash paths in a temporary tree, the
// inside-directory check against hostile names, the directory and file verbs
// with their error codes, and the directory listing.
#include "platform/system/paths.h"

#include "platform/values/errors.h"

#include "tests/support/file_bytes.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <fcntl.h>
#include <functional>
#include <map>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace {

using testsupport::readBytes;
using testsupport::writeBytes;

// A temporary tree:  Data/GarDix.ini  Data/Demo/ASS_MAST.DAT  Data/Empty/
class PathsTest : public ::testing::Test {
protected:
    // Builds the same tree before every test and records the working directory, because SETPATH
    // moves the process's directory and TearDown must put it back so later tests resolve relative
    // names from where they began.
    void SetUp() override
    {
        fs::create_directories(root / "Data" / "Demo");
        fs::create_directories(root / "Data" / "Empty");
        writeBytes(root / "Data" / "GarDix.ini", "[setup]\n");
        writeBytes(root / "Data" / "Demo" / "ASS_MAST.DAT", "assets");
        saved = fs::current_path();
    }
    void TearDown() override { fs::current_path(saved); }
    // The tree's root as the stored programs would write it.
    std::string win(const std::string& relative) const { return root.string() + "\\" + relative; }

    // scratch is declared before root, and members are initialised in declaration order, so root
    // is read from a directory that already exists.
    testsupport::ScratchDir scratch{"tarvel_paths"};
    fs::path root = scratch.path();
    fs::path saved;
};

TEST_F(PathsTest, ResolvesEachNameWithoutRegardToCase)
{
    const struct {
        const char* given;
        const char* expected;   // relative to root
    } cases[] = {
        {"Data\\GarDix.ini", "Data/GarDix.ini"},
        {"data\\gardix.ini", "Data/GarDix.ini"},
        {"DATA\\GARDIX.INI", "Data/GarDix.ini"},
        {"DATA/demo\\ass_mast.dat", "Data/Demo/ASS_MAST.DAT"},
        {"Data\\DEMO    \\ASS_MAST.DAT", "Data/Demo/ASS_MAST.DAT"},   // blank-padded code
        {"DATA\\\\Demo\\", "Data/Demo"},
        {"DATA\\New.TXT", "Data/New.TXT"},                          // a new file keeps its case
        {"DATA\\NewDir\\Sub\\File.Dat", "Data/NewDir/Sub/File.Dat"},
    };
    // Each given name is a backslash path under root, so resolution must turn backslashes into
    // slashes, match each existing component without regard to case, drop trailing blanks from a
    // component, collapse doubled and trailing separators, and keep the given case for parts that
    // do not exist yet, even several levels deep.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.given);
        EXPECT_EQ(resolvePath(win(c.given)), root / c.expected);
    }
}

TEST_F(PathsTest, RelativeNamesResolveAgainstTheCurrentDirectory)
{
    // SETPATH moves the process's working directory; PATH then reports the directory's real
    // spelling, Data, though it was given as DATA.
    SETPATH(win("DATA"));
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(PATH(), (root / "Data").string());
    // From here relative names start at Data, and each of their components is still matched
    // without regard to case.
    EXPECT_EQ(resolvePath("demo\\ass_mast.dat"), root / "Data" / "Demo" / "ASS_MAST.DAT");
    EXPECT_TRUE(EXISTS("DEMO\\Ass_Mast.Dat"));
    EXPECT_TRUE(EXISTS("gardix.ini"));
    EXPECT_FALSE(EXISTS("nothing.ini"));
    // An empty name is not read as the current directory: EXISTS reports false.
    EXPECT_FALSE(EXISTS(""));
    EXPECT_EQ(SHORTPATH(PATH()), PATH());
}

TEST_F(PathsTest, ExactSpellingWinsOverOtherCases)
{
    // A second file now differs from GarDix.ini only in letter case, so a case-free match alone is
    // no longer unique.
    writeBytes(root / "Data" / "gardix.ini", "lower");
    EXPECT_EQ(resolvePath(win("Data\\gardix.ini")), root / "Data" / "gardix.ini");
    EXPECT_EQ(resolvePath(win("Data\\GarDix.ini")), root / "Data" / "GarDix.ini");
    // With no exact spelling on disk, the entry first in byte order wins: G (0x47) sorts before g
    // (0x67), so GarDix.ini is chosen over gardix.ini.
    EXPECT_EQ(resolvePath(win("Data\\GARDIX.INI")), root / "Data" / "GarDix.ini");   // first in byte order
}

TEST_F(PathsTest, ProgramResourcesComeFromTheNameGivenElseFromBesideTheProgram)
{
    // A shipped picture, named as the windows name it: any case, "~" in front.
    const std::string shipped = "Shipped" + std::to_string(::getpid()) + ".Ico";
    // The resources directory lies beside the test program, outside the scratch tree; the process
    // id in the file name keeps separate test runs from sharing one file there.
    const fs::path resources = fs::path(programDirectory()) / "resources";
    fs::create_directories(resources);
    writeBytes(resources / shipped, "icon");
    // With the working directory at Data, a relative name that exists there is found before the
    // resources directory is tried.
    SETPATH(win("DATA"));

    const struct {
        std::string name;
        fs::path expected;
    } cases[] = {
        {"gardix.ini", root / "Data" / "GarDix.ini"},              // relative, as any path
        {win("Data\\Demo\\ass_mast.dat"), root / "Data" / "Demo" / "ASS_MAST.DAT"},
        {shipped, resources / shipped},
        {"~" + shipped, resources / shipped},
        {"somewhere\\else\\" + shipped, resources / shipped},     // the bare name is looked for
        {"NOTHERE.BMP", {}},
        {"Demo", {}},                                               // a directory is not a picture
        {"", {}},
        {"~", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A leading tilde is dropped and any directory part is ignored before the bare name is
        // looked for among the resources; a missing name, a directory, an empty name or a lone
        // tilde all give an empty path.
        EXPECT_EQ(programResource(c.name), c.expected);
    }
    // The file lies outside the scratch tree, so it is removed here; a failed EXPECT above does
    // not stop the test before this line.
    fs::remove(resources / shipped);
}

TEST(InsideDirectory, AcceptsNamesInsideAndRejectsEscapes)
{
    const struct {
        std::string relative;
        bool inside;
    } cases[] = {
        {"DEMO", true},
        {"DEMO    ", true},
        {"DEMO\\ASS_MAST.DAT", true},
        {"sub/file.dat", true},
        {".\\DEMO", true},
        {"", false},
        {"        ", false},
        {".", false},
        {"..", false},
        {"..\\other", false},
        {"DEMO\\..\\..\\etc", false},
        {"DEMO/../x", false},
        {"..  \\x", false},   // trailing blanks are dropped, so this is ".."
        {"/etc/passwd", false},
        {"\\etc\\passwd", false},
        {"C:\\WINDOWS", false},
        {"C:evil", false},
        {"file.dat:stream", false},
        {std::string("DE\0MO", 5), false},
    };
    for (const auto& c : cases) {
        // The quotes make empty and blank names visible in a failure message.
        SCOPED_TRACE("\"" + c.relative + "\"");
        // Accepted names stay below the base; refused are empty or blank names, a lone dot, any ..
        // component (also once trailing blanks are dropped), absolute paths with either separator,
        // drive letters, a colon anywhere, and an embedded zero byte.
        EXPECT_EQ(insideDirectory("/srv/data", c.relative), c.inside);
    }
}

TEST_F(PathsTest, VerbsSetTheRuntimeErrorCodes)
{
    // Other.dat gives the RENAME cases a source that exists, so their failures come from the
    // target side.
    writeBytes(root / "Data" / "Other.dat", "other");
    const struct {
        const char* what;
        std::function<void()> verb;
        int code;
    } cases[] = {
        {"SETPATH to a missing directory", [&] { SETPATH(win("Nowhere")); }, err::PathNotFound},
        {"SETPATH to a file", [&] { SETPATH(win("Data\\GarDix.ini")); }, err::PathNotFound},
        {"MKDIR of an existing name", [&] { MKDIR(win("DATA\\demo")); }, err::AccessDenied},
        {"MKDIR below a missing directory", [&] { MKDIR(win("Nowhere\\Demo")); }, err::PathNotFound},
        {"MKDIR of a new directory", [&] { MKDIR(win("Data\\NEW")); }, 0},
        {"RMDIR of a directory with files", [&] { RMDIR(win("data\\DEMO")); }, err::AccessDenied},
        {"RMDIR of a missing directory", [&] { RMDIR(win("Data\\Nowhere")); }, err::PathNotFound},
        {"RMDIR of an empty directory", [&] { RMDIR(win("DATA\\EMPTY")); }, 0},
        {"REMOVE of a missing file", [&] { REMOVE(win("Data\\missing.dat")); }, err::FileNotFound},
        {"REMOVE in a missing directory", [&] { REMOVE(win("Nowhere\\x.dat")); }, err::PathNotFound},
        {"REMOVE of a directory", [&] { REMOVE(win("Data\\Demo")); }, err::AccessDenied},
        {"RENAME of a missing file", [&] { RENAME(win("Data\\missing"), win("Data\\x")); }, err::FileNotFound},
        {"RENAME onto an existing file", [&] { RENAME(win("Data\\Other.dat"), win("Data\\gardix.ini")); },
         err::AccessDenied},
        {"RENAME into a missing directory", [&] { RENAME(win("Data\\Other.dat"), win("Nowhere\\x")); },
         err::PathNotFound},
        {"COPY of a missing file", [&] { COPY(win("Data\\missing"), win("Data\\x")); }, err::FileNotFound},
        {"COPY into a missing directory", [&] { COPY(win("Data\\gardix.ini"), win("Nowhere\\x")); },
         err::PathNotFound},
        {"COPY of a directory", [&] { COPY(win("Data\\Demo"), win("Data\\x")); }, err::AccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts with an unrelated code already set, so a case expecting zero shows the
        // verb clears the code on success instead of leaving it.
        setError(err::RecordNotFound);   // a success must clear what was there
        c.verb();
        // ERROR supplies the message text when a code differs.
        EXPECT_EQ(ERRORCODE(), c.code) << ERROR();
    }
    // Failed verbs changed nothing.
    EXPECT_EQ(readBytes(root / "Data" / "Other.dat"), "other");
    // The refused RENAME targeted gardix.ini, which resolves by case to GarDix.ini; unchanged
    // content shows nothing was overwritten.
    EXPECT_EQ(readBytes(root / "Data" / "GarDix.ini"), "[setup]\n");
    EXPECT_TRUE(fs::exists(root / "Data" / "Demo" / "ASS_MAST.DAT"));
    // The failed SETPATH calls left the working directory where SetUp found it.
    EXPECT_EQ(fs::current_path(), saved);
}

TEST_F(PathsTest, OtherSystemErrorsCarryTheDriversCodeAndText)
{
    // EIO is reported as the general FileSystemError, while FILEERRORCODE keeps the raw errno
    // value and FILEERROR a text for it.
    setErrnoError(EIO);
    EXPECT_EQ(ERRORCODE(), err::FileSystemError);
    EXPECT_EQ(FILEERRORCODE(), EIO);
    EXPECT_FALSE(FILEERROR().empty());
}

TEST_F(PathsTest, CopyReplacesTheTargetKeepingTimeAndMode)
{
    fs::path source = root / "Data" / "TanDOR.Exe";
    writeBytes(source, "new program");
    fs::permissions(source, fs::perms::owner_all);
    // Both access and modification times are set to 1000000000 seconds after the epoch, far from
    // the current time, so an equal last_write_time afterwards shows the copy carried it over.
    timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    utimensat(AT_FDCWD, source.c_str(), old, 0);
    fs::path target = root / "Data" / "Demo" / "tandor.exe";
    // The target is longer than the source and spelled in lower case, so the copy must find it
    // through TANDOR.EXE and replace it wholly, leaving no old tail and no second file.
    writeBytes(target, "old program, longer than the new one");

    COPY(win("DATA\\TANDOR.EXE"), win("Data\\Demo\\TANDOR.EXE"));
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(readBytes(target), "new program");
    EXPECT_EQ(fs::last_write_time(target), fs::last_write_time(source));
    EXPECT_EQ(fs::status(target).permissions(), fs::perms::owner_all);
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(root / "Data" / "Demo")) ++files;
    // A count of two shows the copy replaced the lower-case file rather than adding an upper-case
    // one.
    EXPECT_EQ(files, 2);   // ASS_MAST.DAT and the copy; no temporary file left
}

TEST_F(PathsTest, RenameMovesAndChangesLetterCase)
{
    // The first rename finds its source without regard to case and moves it to a new name.
    RENAME(win("data\\demo\\ass_mast.dat"), win("Data\\Demo\\ASS_MAST.OLD"));
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(readBytes(root / "Data" / "Demo" / "ASS_MAST.OLD"), "assets");
    // This rename changes only the letter case, and afterwards only the new spelling may exist.
    RENAME(win("Data\\Demo\\ASS_MAST.OLD"), win("Data\\Demo\\ass_mast.old"));
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_TRUE(fs::exists(root / "Data" / "Demo" / "ass_mast.old"));
    EXPECT_FALSE(fs::exists(root / "Data" / "Demo" / "ASS_MAST.OLD"));
}

TEST_F(PathsTest, ListingHoldsTheFilesOnly)
{
    fs::path data = root / "Data";
    // A name beginning with a dot is listed with the Hidden attribute.
    writeBytes(data / ".hidden", "h");
    writeBytes(data / "ReadOnly.dat", "12345");
    // Owner read permission alone makes the entry ReadOnly.
    fs::permissions(data / "ReadOnly.dat", fs::perms::owner_read);
    // 15 March 2024, 13:45:30 local time.
    tm when {};
    // tm_year counts from 1900 and tm_mon from zero, so 124 and 2 are 2024 and March; tm_isdst of
    // -1 lets mktime choose daylight saving so the stored time reads back as 13:45:30 local time.
    when.tm_year = 124;
    when.tm_mon = 2;
    when.tm_mday = 15;
    when.tm_hour = 13;
    when.tm_min = 45;
    when.tm_sec = 30;
    when.tm_isdst = -1;
    timespec times[2] = {{mktime(&when), 0}, {mktime(&when), 0}};
    utimensat(AT_FDCWD, (data / "ReadOnly.dat").c_str(), times, 0);

    std::vector<DirectoryEntry> list = listDirectory(win("DATA"));
    EXPECT_EQ(ERRORCODE(), 0);
    std::map<std::string, DirectoryEntry> byName;
    for (const DirectoryEntry& e : list) byName[e.name] = e;
    // Directories are left out of the listing, while dot files stay in.
    ASSERT_EQ(byName.size(), 3u);   // GarDix.ini, .hidden, ReadOnly.dat; not Demo or Empty
    const DirectoryEntry& ro = byName.at("ReadOnly.dat");
    // The short name here equals the full name.
    EXPECT_EQ(ro.shortName, "ReadOnly.dat");
    EXPECT_EQ(ro.size, 5);
    // DATE takes month, day and year in that order.
    EXPECT_EQ(ro.date, DATE(3, 15, 2024));
    EXPECT_EQ(ro.time, makeTime(13, 45, 30));
    EXPECT_EQ(ro.attributes, attr::ReadOnly);
    EXPECT_EQ(byName.at(".hidden").attributes, attr::Hidden);
    EXPECT_EQ(byName.at("GarDix.ini").attributes, 0);

    // A missing directory gives an empty list together with PathNotFound, which tells it apart
    // from an empty directory.
    EXPECT_TRUE(listDirectory(win("Nowhere")).empty());
    EXPECT_EQ(ERRORCODE(), err::PathNotFound);
}

TEST(ProgramFile, PathDirectoryAndName)
{
    EXPECT_TRUE(programFileName().ends_with("paths_test")) << programFileName();
    // programDirectory ends with a slash, so joining it to the file name gives the full path.
    EXPECT_EQ(programDirectory() + programFileName(), programPath());
    EXPECT_TRUE(programDirectory().ends_with('/'));
    EXPECT_TRUE(fs::exists(programPath()));
}

}  // namespace
