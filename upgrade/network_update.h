// The local program copy following the network copy.
//
// At start-up the program compares its local program directory with the
// network one (WIN.INI [tarvel] localpath and netpath; without both, as in
// a package install, nothing happens). The first network file that is
// missing locally or differs in size, date or time (more than ten seconds)
// is logged in "Tandor.log" ([Trigger] and [Request]) and the update
// program "TanDOR.Exe" of the local program directory is started, by its
// full path, with the log's path as its one argument; the program then
// ends (answer 1). When the update program itself differs it is copied
// first and the comparison goes on.
//
// Nothing from the network runs or is copied unchecked: the network
// directory holds a signed manifest (UpdateManifest: lines "<sha256>  <name>", as
// scripts/make-update-manifest.sh writes them), the directory and the
// manifest must be writable by their owner alone, and a file is copied only
// when it is named in the manifest and its SHA-256 matches, under a
// temporary name renamed into place, keeping the network file's time. A
// check that fails is told to the user and the program goes on with the
// local copy (answer 0), as it does when the update program cannot start.
// The manifest is signed and believed only when its signature verifies
// against the station's own update key and it is older neither than the
// one installed nor than the program running (update_signature.h). The
// log never holds an auto-login parameter ("AL=...").
#pragma once

#include <ctime>
#include <map>
#include <string>
#include <vector>

namespace upgrade {

inline constexpr const char* UpdateManifest = "tarvel-update.sha256";
inline constexpr const char* UpdateProgram = "TanDOR.Exe";
inline constexpr const char* UpdateLog = "Tandor.log";

long ds_UpgradeLocalMachine(std::string section, std::string iniFile);
long ds_SyncDir(std::string networkDirectory, std::string localDirectory);

// The manifest's bytes as verified and the network copy's time.
struct VerifiedManifest {
    std::string text;
    timespec modified{};
};

// The manifest of a network directory: upper-cased name -> SHA-256 (hex).
// False, with the reason, when it is missing, unreadable, malformed,
// unsigned, wrongly signed for the key of the station whose program lies
// in `localDirectory`, or older than the manifest installed there or than
// this program's update version, or when the directory or the manifest can
// be written by anyone but its owner.
bool readUpdateManifest(const std::string& directory, const std::string& localDirectory,
                        std::map<std::string, std::string>& files, std::string& problem,
                        VerifiedManifest* verified = nullptr);
// Writes the verified manifest into the local program directory, under a
// temporary name renamed into place, with the network copy's time.
bool writeVerifiedManifest(const std::string& localDirectory, const VerifiedManifest& verified);
// The SHA-256 of a file in lower-case hex; empty when it cannot be read.
std::string fileSha256(const std::string& path);
// Copies one file named in the manifest from the network directory to the
// local one: its hash checked, written beside the target and renamed over
// it, the network file's time kept. False, with the reason, otherwise.
bool copyCheckedFile(const std::string& networkDirectory, const std::string& localDirectory, const std::string& name,
                     const std::map<std::string, std::string>& manifest, std::string& problem);

// The update program's work: reads the [Request] of the log, checks the
// manifest, copies every manifest file that differs (all checked before
// any is copied: one mismatch copies nothing), then restarts the program
// with the logged parameters. Returns its exit code. Given `restart`, the
// restart is not made but recorded there (program, then arguments).
int runProgramUpdate(const std::string& logFile, std::vector<std::string>* restart = nullptr);

}  // namespace upgrade
