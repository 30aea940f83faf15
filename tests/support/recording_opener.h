// An xdg-open first on PATH that writes its arguments, one a line, to a
// file in the fixture's scratch directory, with a headless runtime to call
// the link code from; PATH is put back at the end.
#pragma once

#include "platform/windows/headless_driver.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace testsupport {

struct RecordingOpener : ::testing::Test {
    ScratchDir dir;
    std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    std::string record = dir.path() + "/args.txt";
    platform::HeadlessDisplay display;
    platform::Runtime runtime{display};
    platform::Driver user{runtime, display};

    explicit RecordingOpener(std::string_view prefix) : dir(prefix)
    {
        const std::string script = dir.path() + "/xdg-open";
        std::ofstream(script) << "#!/bin/sh\n: > '" << record << ".tmp'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '"
                              << record << ".tmp'; done\nmv '" << record << ".tmp' '" << record << "'\n";
        ::chmod(script.c_str(), 0755);
        ::setenv("PATH", (dir.path() + ":" + oldPath).c_str(), 1);
    }
    ~RecordingOpener() override { ::setenv("PATH", oldPath.c_str(), 1); }

    // The arguments of the last call, once it has written them (5 s at most).
    std::vector<std::string> arguments()
    {
        for (int i = 0; i < 500 && !std::filesystem::exists(record); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(record);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        std::filesystem::remove(record);
        return args;
    }
};

}  // namespace testsupport
