// The administrator's tool for signed program updates:
//   tarvel-update-sign keygen SECRET-KEY PUBLIC-KEY   makes the key pair once
//   tarvel-update-sign sign SECRET-KEY MANIFEST       appends the signature
// The secret key is kept off the share; the public key goes to every station.
#include "platform/system/whole_file.h"
#include "upgrade/update_signature.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc != 4 || (command != "keygen" && command != "sign")) {
        std::fprintf(stderr, "usage: %s keygen SECRET-KEY PUBLIC-KEY\n       %s sign SECRET-KEY MANIFEST\n",
                     argv[0], argv[0]);
        return 2;
    }
    std::string problem;
    if (command == "keygen") {
        if (!upgrade::makeUpdateKeyPair(argv[2], argv[3], problem)) {
            std::fprintf(stderr, "%s\n", problem.c_str());
            return 1;
        }
        return 0;
    }
    std::string text, signedText;
    if (platform::readWholeFile(argv[3], text) != platform::WholeFileRead::Read) {
        std::fprintf(stderr, "%s cannot be read\n", argv[3]);
        return 1;
    }
    if (!upgrade::signUpdateManifest(text, argv[2], signedText, problem)) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << signedText;
    out.flush();
    if (!out) {
        std::fprintf(stderr, "%s cannot be written\n", argv[3]);
        return 1;
    }
    return 0;
}
