// An xdg-open first on PATH that writes its arguments, one a line, to a
// file in the fixture's scratch directory, with a headless runtime to call
// the link code from; PATH is put back at the end. Both of its checks wait
// for a state, never for a time: arguments() for the record the opener
// writes, nothingOpened() for the end of every program this process
// started (so an opener started by mistake has written its record by
// then, however slowly the machine runs it).
#pragma once

#include "platform/windows/headless_driver.h"
#include "tests/support/hang_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/started_programs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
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

    // The arguments of the last call, once it has written them.
    std::vector<std::string> arguments()
    {
        EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(record); })) << "the opener never wrote";
        std::ifstream in(record);
        std::vector<std::string> args;
        for (std::string line; std::getline(in, line);) args.push_back(line);
        std::filesystem::remove(record);
        return args;
    }

    // True when no opener was started since the last arguments(): once
    // every program this process started has ended, none has written.
    bool nothingOpened()
    {
        EXPECT_TRUE(startedProgramsEnded()) << "a program this test started never ended";
        return !std::filesystem::exists(record);
    }
};

}  // namespace testsupport
