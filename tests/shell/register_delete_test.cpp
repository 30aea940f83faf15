// A register's delete where a file beside its databases cannot be removed
// (another user's transaction anchor on a share): every database goes, so
// the register leaves the list; the message names what stayed, with the
// directory written as it lies on disk.
//
// The file stays because this program's unlinkat refuses it (standing in
// for the C library's, as a share would refuse it), which holds for root
// too.
#include "tests/support/main_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {
const char* refusedName = nullptr;   // the name unlinkat refuses, while set
}  // namespace

extern "C" int unlinkat(int dirfd, const char* path, int flags) noexcept
{
    static const auto real = reinterpret_cast<int (*)(int, const char*, int)>(::dlsym(RTLD_NEXT, "unlinkat"));
    if (refusedName && std::string_view(path) == refusedName) {
        errno = EACCES;
        return -1;
    }
    return real(dirfd, path, flags);
}

namespace {

struct RegisterDelete : testsupport::MainProgram {
    RegisterDelete() : MainProgram("tarvel-register-delete") {}
};

TEST_F(RegisterDelete, AMarkerThatCannotGoKeepsNeitherTheRegisterNorItsListEntry)
{
    startLoggedIn();
    createRegister("WALK", "Walk Ltd");
    const std::string dir = dataDirectory() + "/WALK", anchor = dir + "/.tarvel.anchor";
    if (!fs::exists(anchor)) std::ofstream(anchor) << "";

    refusedName = ".tarvel.anchor";
    frame().menu("?DeleteAssetRegister");
    auto browse = user.window("Delete an Asset Register");
    browse.pickRow("?Browse:1", 2);   // demo, WALK
    browse.press("?Select");
    ASSERT_TRUE(user.hasWindow("Security"));
    user.window("Security").press("?OkButton");
    user.answer(Button::Yes);
    user.answer(Button::Yes);
    ASSERT_TRUE(user.messageWaiting());
    const std::string said = user.message().text;
    user.answer(Button::OK);
    user.run();
    refusedName = nullptr;

    EXPECT_EQ(said.rfind("The asset register WALK was deleted, but its directory " + dir + " could not be removed: ", 0),
              0u)
        << said;
    EXPECT_NE(said.find(".tarvel.anchor (" + std::string(std::strerror(EACCES)) + ")"), std::string::npos) << said;
    EXPECT_EQ(said.find('\\'), std::string::npos) << "one separator: " << said;
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir)) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{".tarvel.anchor"}) << "every database went";
    EXPECT_EQ(registerList(), std::vector<std::string>{"demo"});
}

}  // namespace
