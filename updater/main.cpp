// The update program: brings the files of the network program directory
// that the manifest names and vouches for into the local one, then starts
// the program again. Its one argument is the log holding the request.
#include "platform/system/command.h"
#include "upgrade/network_update.h"

#include <cstdio>

int main(int argc, char** argv)
{
    platform::setCommandLine(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <update log>\n", argc > 0 ? argv[0] : "TanDOR.Exe");
        return 2;
    }
    return upgrade::runProgramUpdate(argv[1]);
}
