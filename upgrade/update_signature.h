// Signed program updates.
//
// The network program directory lies on a share that others may write, so
// its manifest is signed (Ed25519) with a secret key the administrator keeps
// off the share, and a station believes it only when the signature verifies
// against a public key the station already holds: Tarvel.ini [tarvel]
// updatekey (64 hex digits), else the file "tarvel-update.pub" in the
// station's own program directory. Nothing on the share can name the key.
//
// The signed manifest is text:
//     version <number>                 (higher for every newer copy)
//     <sha256>  <name>                 (one line per file)
//     signature <128 hex digits>       (over every byte before this line)
// A manifest whose version is lower than the one installed (the manifest in
// the station's program directory) or than the program the station runs
// (its update version, built into it) is a replay of an older copy:
// refused, on a station's first update too.
#pragma once

#include <map>
#include <string>

namespace upgrade {

inline constexpr const char* UpdatePublicKeyFile = "tarvel-update.pub";

struct UpdateManifestContents {
    long long version = 0;
    std::map<std::string, std::string> files;  // upper-cased name -> SHA-256 (hex)
};

// The update version of the running program: the UTC time
// (YYYYMMDDHHMMSS) of the commit it was built from, unless the build gave
// another (CMake TARVEL_UPDATE_VERSION).
long long programUpdateVersion();

// A file name a manifest may hold: no directory part, no "." or "..".
bool plainUpdateFileName(const std::string& name);

// The public key this station trusts (32 bytes as 64 hex digits), from
// Tarvel.ini or beside the installed program; empty when it has none or
// the one it has is malformed.
std::string stationUpdateKey(const std::string& localDirectory);

// Checks the signature of a manifest's text against `publicKey` (hex) and
// reads it. False, with the reason, when unsigned, wrongly signed or
// malformed.
bool verifyUpdateManifest(const std::string& text, const std::string& publicKey, UpdateManifestContents& contents,
                          std::string& problem);

// A new key pair: the secret key (hex) into `secretPath`, made new and
// readable by its owner alone (an existing file is never replaced), the
// public key (hex) into `publicPath`.
bool makeUpdateKeyPair(const std::string& secretPath, const std::string& publicPath, std::string& problem);

// The manifest's text with its signature line appended, signed with the
// secret key in `secretPath`; false, with the reason, when the key is
// unusable.
bool signUpdateManifest(const std::string& text, const std::string& secretPath, std::string& signedText,
                        std::string& problem);

}  // namespace upgrade
