// Owner passwords as settings: the defaults, an override in Tarvel.ini
// [owners], an empty value reading as the default, and the setting deciding
// which key opens an encrypted file.
#include "model/asset_master.h"
#include "model/owner_passwords.h"
#include "model/register_settings.h"

#include "platform/values/errors.h"
#include "platform/system/ini.h"
#include "platform/files/keyed_file.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace model;
using platform::ERRORCODE;

namespace {

// A Windows directory of its own for the test, put back afterwards.
class WindowsDirectory : public ::testing::Test {
protected:
    // Full path of a file in the scratch directory, used to check that PUTINI wrote Tarvel.ini
    // there.
    std::string file(const char* name) const { return dir_.file(name); }

private:
    // Declared before windows_, so it is built first and its path can be handed on, and destroyed
    // after windows_ is put back.
    testsupport::ScratchDir dir_{"tarvel-windir"};
    testsupport::WindowsDirectory windows_{dir_.path()};
};

}  // namespace

TEST_F(WindowsDirectory, DefaultsOverridesAndEmptyValues)
{
    struct Case { const char* label; const char* expected; };
    // Labels are matched ignoring case ("PASSWORD" gives the Password value), "Version" shares
    // that value, and a file with no owner password or an unknown label gives empty text.
    const Case defaults[] = {
        {"AssetMaster", "QUILMA"}, {"Password", "KOBRINEX"}, {"Version", "KOBRINEX"},
        {"PASSWORD", "KOBRINEX"},  {"Control", ""},          {"NoSuchFile", ""},
    };
    for (const Case& c : defaults) EXPECT_EQ(ownerPassword(c.label), c.expected) << c.label;

    // Writes to [owners] in Tarvel.ini in the test's Windows directory.
    platform::PUTINI("owners", "AssetMaster", "NEWSECRET", "Tarvel.ini");
    platform::PUTINI("owners", "Password", "", "Tarvel.ini");     // empty: still encrypted
    platform::PUTINI("owners", "Control", "IGNORED", "Tarvel.ini");  // no owner to change
    ASSERT_TRUE(std::filesystem::exists(file("Tarvel.ini")));
    // Only AssetMaster changes: Password's empty value reads as its default, so Version, which
    // shares it, is unchanged too.
    const Case overridden[] = {
        {"AssetMaster", "NEWSECRET"}, {"Password", "KOBRINEX"}, {"Version", "KOBRINEX"}, {"Control", ""},
    };
    for (const Case& c : overridden) EXPECT_EQ(ownerPassword(c.label), c.expected) << c.label;
    // Called after the write, the declaration reports the new setting.
    EXPECT_EQ(assetMasterDeclaration().ownerPassword(), "NEWSECRET");
    EXPECT_TRUE(assetMasterDeclaration().isEncrypted());
    EXPECT_TRUE(passwordDeclaration().isEncrypted());
}

TEST_F(WindowsDirectory, ATooLongOwnerPasswordIsNamedWithoutShowingIt)
{
    // With no [owners] entries there is nothing to report.
    EXPECT_EQ(ownerPasswordProblem(), "");
    // Exactly MaxOwnerPasswordBytes is accepted; the next write, one byte longer, is the first
    // that must be reported.
    platform::PUTINI("owners", "Version", std::string(MaxOwnerPasswordBytes, 'v'), "Tarvel.ini");
    EXPECT_EQ(ownerPasswordProblem(), "");
    platform::PUTINI("owners", "Upg2", std::string(MaxOwnerPasswordBytes + 1, 'h'), "Tarvel.ini");
    const std::string problem = ownerPasswordProblem();
    // The message names the setting and the file but must not contain the value.
    EXPECT_NE(problem.find("Upg2"), std::string::npos) << problem;
    EXPECT_NE(problem.find("Tarvel.ini"), std::string::npos) << problem;
    EXPECT_EQ(problem.find("hhhh"), std::string::npos) << problem;
}

TEST_F(WindowsDirectory, TheSettingIsTheKeyOfTheFile)
{
    platform::PUTINI("owners", "AssetMaster", "NEWSECRET", "Tarvel.ini");
    const std::string name = file("ASS_MAST.DAT");
    {
        // Created in its own scope so f is destroyed before the same file is opened again.
        platform::KeyedFile f(assetMasterDeclaration(), name);
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();
    }
    {
        platform::KeyedFile same(assetMasterDeclaration(), name);
        same.OPEN(platform::AccessMode::Shared);
        EXPECT_EQ(ERRORCODE(), 0) << platform::ERROR();
    }
    // Back on the default key, which differs from the one the file was created with, so the open
    // must fail and leave the file closed.
    platform::PUTINI("owners", "AssetMaster", "", "Tarvel.ini");   // back to the default
    platform::KeyedFile other(assetMasterDeclaration(), name);
    other.OPEN(platform::AccessMode::Shared);
    EXPECT_NE(ERRORCODE(), 0);
    EXPECT_FALSE(other.isOpen());
}
