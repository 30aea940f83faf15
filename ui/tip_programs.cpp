// The programs a tip's button may run (see tip_programs.h).
#include "ui/tip_programs.h"

#include "platform/system/ini.h"
#include "platform/system/run.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <algorithm>
#include <sstream>

namespace ui {

using namespace platform;

std::vector<std::string> allowedTipPrograms()
{
    std::vector<std::string> out;
    // Entries are split on ';', then left-aligned and clipped. Only an entry starting with '/' is
    // kept: " /opt/x ; tool" yields just "/opt/x".
    std::istringstream list(GETINI("tarvel", TipProgramsKey, "", TarvelIni));
    for (std::string entry; std::getline(list, entry, ';');) {
        entry = CLIP(LEFT(entry));
        if (!entry.empty() && entry.front() == '/') out.push_back(entry);
    }
    return out;
}

bool runTipProgram(const std::string& commandLine, std::string& message)
{
    std::vector<std::string> words = splitCommandLine(commandLine);
    const std::string program = words.empty() ? std::string() : words.front();
    const std::vector<std::string> allowed = allowedTipPrograms();
    // The first word must equal an allowed entry exactly, case included. A missing or unlisted
    // program is refused before anything runs.
    if (program.empty() || std::find(allowed.begin(), allowed.end(), program) == allowed.end()) {
        message = "The tip's program " + (program.empty() ? std::string("(none)") : program) +
                  " is not allowed on this station.|A tip runs only a program listed, by its full path, in "
                  "Tarvel.ini [tarvel] " + TipProgramsKey + ".";
        return false;
    }
    // The program is taken off the word list, and the remaining words go to it as separate
    // arguments.
    words.erase(words.begin());
    if (runProgram(program, words) == RunFailed) {
        message = "Problem running : " + CLIP(commandLine) + " Error = " + ERROR();
        return false;
    }
    return true;
}

}  // namespace ui
