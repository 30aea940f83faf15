// The modes of the files and directories the program makes (see file_modes.h).
#include "platform/system/file_modes.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace platform {

void keepNewFilesFromOthers()
{
    const mode_t mask = ::umask(0);
    ::umask(mask | S_IRWXO);
}

mode_t currentFileCreationMask()
{
    // Linux 4.7 and later show it; without that the mask is read by setting
    // it, at once set back.
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::stoul(line.substr(6), nullptr, 8));
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

}  // namespace platform
