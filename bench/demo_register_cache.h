// The demonstration registers the benchmarks share: made once by
// tarvel-demo-register (beside the benchmark program) in the temporary
// directory and kept there for later runs, so that a large register is made
// only the first time any benchmark needs it.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

namespace benchsupport {

// The register's code in every cached data directory.
inline constexpr const char* CachedDemoCode = "BROWSE";

// The data directory ($TMPDIR/tarvel-bench-demo-<count>) that holds the
// register of `count` assets, made when missing; empty when it cannot be.
inline std::filesystem::path cachedDemoDataDirectory(long count)
{
    const std::filesystem::path data =
        std::filesystem::temp_directory_path() / ("tarvel-bench-demo-" + std::to_string(count));
    if (std::filesystem::exists(data / CachedDemoCode / "ASS_MAST.DAT")) return data;
    std::filesystem::remove_all(data);
    const std::filesystem::path maker =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tarvel-demo-register";
    const std::string command = "'" + maker.string() + "' --count " + std::to_string(count) + " --code " +
                                CachedDemoCode + " --data-dir '" + data.string() + "' >&2";
    if (std::system(command.c_str()) != 0) return {};
    return data;
}

}  // namespace benchsupport
