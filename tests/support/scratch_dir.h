// Scratch directories for tests and benchmarks.
//
// ScratchDir makes a fresh, uniquely named directory under the system's
// temporary folder and removes it with everything inside when it goes out of
// scope, first giving its owner back full access to it (a test may have taken
// its permissions away). WindowsDirectory points TARVEL_WINDIR at a given
// directory for its life and then puts back what was there before, also
// when the variable was unset.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

namespace testsupport {

class ScratchDir {
public:
    // `prefix` starts the directory's name, so leftovers show who made them.
    explicit ScratchDir(std::string_view prefix = "tarvel-test")
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        path_ = ::mkdtemp(tmpl.data());
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                     ignored);
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string file(std::string_view name) const { return path_ + "/" + std::string(name); }

private:
    std::string path_;
};

class WindowsDirectory {
public:
    explicit WindowsDirectory(const std::string& dir)
    {
        if (const char* old = std::getenv("TARVEL_WINDIR")) saved_ = old;
        ::setenv("TARVEL_WINDIR", dir.c_str(), 1);
    }
    ~WindowsDirectory()
    {
        if (saved_) ::setenv("TARVEL_WINDIR", saved_->c_str(), 1);
        else ::unsetenv("TARVEL_WINDIR");
    }
    WindowsDirectory(const WindowsDirectory&) = delete;
    WindowsDirectory& operator=(const WindowsDirectory&) = delete;

private:
    std::optional<std::string> saved_;
};

}  // namespace testsupport
