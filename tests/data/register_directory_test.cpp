// Removing a register's directory: every file the program makes goes, and
// a file it did not make stops the removal before anything is removed.
#include "data/register_directory.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(RegisterDirectory, NamesTheProgramMakes)
{
    const struct {
        const char* name;
        bool ours;
    } cases[] = {
        {"ASS_MAST.DAT", true},   {"ass_mast.dat", true},    {"ASS_MAST.DAT.lck", true},
        {"SALES.DAT-journal", true}, {"ERRORS.DAT", true},   {"@VTR686P.VTO", true},
        {"TCASH.DEL", true},      {"EXPORT.TXT", true},      {"Upg.Tps", true},
        {"Upg.Tps~1a2b3c4d", true}, {".tarvel.anchor", true}, {".tarvel.anchor-mj01", true},
        {"ASS_MAST.DAT.bak", false}, {"notes.txt", false},   {"COMPANY.DAT", false},
        {"gardix.ini", false},
    };
    for (const auto& c : cases) EXPECT_EQ(data::isRegisterFileName(c.name), c.ours) << c.name;
}

TEST(RegisterDirectory, RemovesEverythingTheProgramMade)
{
    testsupport::ScratchDir scratch;
    const std::string dir = scratch.file("DEMO");
    fs::create_directory(dir);
    for (const char* name : {"ASS_MAST.DAT", "ASS_MAST.DAT.lck", "ERRORS.DAT", "TCASH.DEL", "Upg.Tps~00ff00ff",
                             ".tarvel.anchor"})
        touch(dir + "/" + name);
    const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
    EXPECT_TRUE(r.removed) << r.error;
    EXPECT_FALSE(fs::exists(dir));
    EXPECT_TRUE(data::removeRegisterDirectory(dir).removed) << "a directory already gone counts as removed";
}

TEST(RegisterDirectory, AFileOfSomeoneElseStopsTheRemovalBeforeAnythingGoes)
{
    testsupport::ScratchDir scratch;
    const std::string dir = scratch.file("DEMO");
    fs::create_directories(dir + "/old");
    touch(dir + "/ASS_MAST.DAT");
    touch(dir + "/notes.txt");
    const data::RegisterRemoval r = data::removeRegisterDirectory(dir);
    EXPECT_FALSE(r.removed);
    EXPECT_EQ(r.unknown.size(), 2u);
    EXPECT_TRUE(fs::exists(dir + "/ASS_MAST.DAT")) << "nothing removed";
}

}  // namespace
