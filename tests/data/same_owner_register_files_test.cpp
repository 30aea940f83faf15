// The files that tell a damaged register file from one of other owner
// passwords: the same file of the other registers of its data directory,
// a few, never through a link, and none for a file that is no encrypted
// register file or lies outside a data directory.
#include "data/same_owner_register_files.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "platform/files/keyed_file.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void touch(const std::string& path) { std::ofstream(path) << "x"; }

TEST(SameOwnerRegisterFiles, AFewOfTheOtherRegistersCopiesInTheDataDirectory)
{
    testsupport::ScratchDir home("tarvel-same-owner");
    const std::string data = home.file("data");
    for (const char* r : {"A", "B", "C", "D", "E", "F"}) fs::create_directories(data + "/" + r);
    touch(data + "/COMPANY.DAT");
    for (const char* r : {"A", "C", "E", "F"}) touch(data + "/" + r + "/ASS_MAST.DAT");
    touch(data + "/B/ass_mast.dat");   // any case
    touch(data + "/C/GROUP.DAT");
    // A link to a directory elsewhere is no register of this site.
    fs::create_directories(home.file("elsewhere"));
    touch(home.file("elsewhere") + "/ASS_MAST.DAT");
    fs::create_directory_symlink(home.file("elsewhere"), data + "/A0");

    // The names are known once an open has resolved them.
    auto copiesOf = [](platform::FileDeclaration declaration, const std::string& name) {
        platform::KeyedFile f(std::move(declaration), name);
        f.OPEN(platform::AccessMode::Shared);
        return data::sameOwnerRegisterFiles(f);
    };
    EXPECT_EQ(copiesOf(model::assetMasterDeclaration(), data + "/C/ASS_MAST.DAT"),
              (std::vector<std::string>{data + "/A/ASS_MAST.DAT", data + "/B/ASS_MAST.DAT",
                                        data + "/E/ASS_MAST.DAT"}));
    EXPECT_TRUE(copiesOf(model::groupDeclaration(), data + "/C/GROUP.DAT").empty()) << "no owner password";
    fs::remove(data + "/COMPANY.DAT");
    EXPECT_TRUE(copiesOf(model::assetMasterDeclaration(), data + "/C/ASS_MAST.DAT").empty())
        << "not in a data directory";
}

}  // namespace
