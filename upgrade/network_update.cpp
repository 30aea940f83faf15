// The local program copy following the network copy (see network_update.h).
#include "upgrade/network_update.h"

#include "platform/system/command.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/system/run.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"
#include "upgrade/messages.h"
#include "upgrade/update_signature.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace upgrade {

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Clipped, then "/" is added unless the text already ends in "/" or "\"; "C:\PROG" becomes
// "C:\PROG/".
std::string withSeparator(std::string directory)
{
    directory = CLIP(directory);
    if (directory.empty() || (directory.back() != '/' && directory.back() != '\\')) directory += '/';
    return directory;
}

// The first 15 characters, blank-filled, as a STRING slice shows them.
std::string first15(const std::string& name)
{
    std::string s = name.substr(0, 15);
    s.resize(15, ' ');
    return s;
}

// whole selects the "@d6" and "@t4" pictures instead of "@d06" and "@t04"; size and attributes
// follow as plain numbers.
std::string entryText(const std::string& name, const DirectoryEntry& e, bool whole)
{
    return name + " " + FORMAT((long long)e.date, whole ? "@d6" : "@d06") + " " +
           FORMAT((long long)e.time, whole ? "@t4" : "@t04") + " " + std::to_string(e.size) + " " +
           std::to_string(int(e.attributes));
}

// The program's first three parameters, an auto-login one left out.
std::string loggedParameters()
{
    // Parameters 1 to 3, each clipped; empty ones and those beginning "AL=" in any case are
    // skipped, the rest joined by single spaces.
    std::string out;
    for (int n = 1; n <= 3; ++n) {
        const std::string p = CLIP(commandParameter(n));
        if (p.empty() || UPPER(p).rfind("AL=", 0) == 0) continue;
        out += (out.empty() ? "" : " ") + p;
    }
    return out;
}

// lstat judges a link itself, not its target; a path whose group or other write bit is set is
// refused, so a directory or manifest that others can change is not believed.
bool ownerOnlyWritable(const std::string& path, std::string& problem)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        problem = path + " cannot be read";
        return false;
    }
    if (st.st_mode & (S_IWGRP | S_IWOTH)) {
        problem = path + " can be written by others than its owner";
        return false;
    }
    return true;
}

// Only reports: the callers return 0 after it, so the program carries on with the copy it has.
void refuse(const std::string& network, const std::string& problem)
{
    MESSAGE("This copy of the program could not be updated from " + network + " : " + problem +
                ".|The program goes on as it is.",
            "Program update", Icon::Exclamation, Button::OK);
}

// Two lowercase hex digits per byte, high half first; bytes 0xAB, 0x01 give "ab01".
std::string hex(const unsigned char* bytes, std::size_t n)
{
    static const char digits[] = "0123456789abcdef";
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[bytes[i] >> 4];
        s += digits[bytes[i] & 15];
    }
    return s;
}

}  // namespace

namespace {

// The manifest's bytes, read through no link; false when it cannot be read.
bool readManifestText(const std::string& path, std::string& text, struct stat& st)
{
    // O_NOFOLLOW refuses a link as the last part of the path; only a regular file of at most 16
    // MiB (16 << 20) is read.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (16 << 20)) {
        if (fd >= 0) ::close(fd);
        return false;
    }
    text.clear();
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, std::size_t(n));
    ::close(fd);
    // True only when reading ended at the end of the file (read gave 0); a read error gives false
    // with the text partly filled.
    return n == 0;
}

}  // namespace

bool readUpdateManifest(const std::string& directory, const std::string& localDirectory,
                        std::map<std::string, std::string>& files, std::string& problem, VerifiedManifest* verified)
{
    files.clear();
    const std::string dir = withSeparator(directory);
    const std::string path = dir + UpdateManifest;
    // The directory is checked before the manifest; a manifest failing only because it is absent
    // gets the "there is no" problem instead.
    if (!ownerOnlyWritable(dir, problem)) return false;
    if (!ownerOnlyWritable(path, problem)) {
        if (!EXISTS(path)) problem = "there is no " + std::string(UpdateManifest) + " in " + dir;
        return false;
    }
    std::string text;
    struct stat st {};
    if (!readManifestText(path, text, st)) {
        problem = path + " cannot be read";
        return false;
    }
    // Believed only when signed with the key this station holds, and only
    // when not older than the copy installed here, nor than this program:
    // a station that has no manifest yet must not go back either.
    const std::string key = stationUpdateKey(localDirectory);
    UpdateManifestContents contents, installed;
    // The network manifest must verify under the station's key; the problem text then comes from
    // verifyUpdateManifest.
    if (!verifyUpdateManifest(text, key, contents, problem)) return false;
    std::string installedText, ignored;
    struct stat installedStat {};
    // The installed manifest is optional: when it cannot be read or does not verify, the outcome
    // is ignored and installed keeps the values it was constructed with.
    if (readManifestText(withSeparator(localDirectory) + UpdateManifest, installedText, installedStat))
        verifyUpdateManifest(installedText, key, installed, ignored);
    // Equal versions pass; only a strictly older manifest is refused.
    if (contents.version < installed.version) {
        problem = "the update manifest (version " + std::to_string(contents.version) +
                  ") is older than the one installed (version " + std::to_string(installed.version) + ")";
        return false;
    }
    if (contents.version < programUpdateVersion()) {
        problem = "the update manifest (version " + std::to_string(contents.version) +
                  ") is older than this program (version " + std::to_string(programUpdateVersion()) + ")";
        return false;
    }
    files = std::move(contents.files);
    // verified keeps the exact bytes checked and the network manifest's modification time, for
    // writeVerifiedManifest.
    if (verified) {
        verified->text = std::move(text);
        verified->modified = st.st_mtim;
    }
    return true;
}

// Empty when the file cannot be opened or a read fails, else the lowercase hex SHA-256; the loop
// also hashes the last short block through gcount.
std::string fileSha256(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0)
        crypto_hash_sha256_update(&state, reinterpret_cast<unsigned char*>(buffer), std::size_t(in.gcount()));
    if (in.bad()) return {};
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    return hex(digest, sizeof digest);
}

bool copyCheckedFile(const std::string& networkDirectory, const std::string& localDirectory, const std::string& name,
                     const std::map<std::string, std::string>& manifest, std::string& problem)
{
    // The manifest is keyed by upper-case names, and the name must also pass plainUpdateFileName.
    const auto wanted = manifest.find(UPPER(name));
    if (!plainUpdateFileName(name) || wanted == manifest.end()) {
        problem = name + " is not named in " + UpdateManifest;
        return false;
    }
    const std::string source = withSeparator(networkDirectory) + name;
    const fs::path target = withSeparator(localDirectory) + name;
    // The source is opened without following a link and must be a regular file.
    const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    struct stat st {};
    if (in < 0 || ::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (in >= 0) ::close(in);
        problem = source + " cannot be read";
        return false;
    }
    fs::path temp;
    // The temporary file lies beside the target, created with the source's permission bits masked
    // by 0755, so it never gets group or other write, setuid, setgid or sticky bits.
    const int out = createBeside(target, temp, st.st_mode & 0755);
    if (out < 0) {
        ::close(in);
        problem = target.string() + " cannot be written";
        return false;
    }
    // The bytes are hashed as they are written: what lands is what was checked.
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    char buffer[65536];
    bool written = true;
    for (ssize_t n; (n = ::read(in, buffer, sizeof buffer)) != 0;) {
        if (n < 0 || ::write(out, buffer, std::size_t(n)) != n) {
            written = false;
            break;
        }
        crypto_hash_sha256_update(&state, reinterpret_cast<unsigned char*>(buffer), std::size_t(n));
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256_final(&state, digest);
    // The source's access and modification times are given to the copy after the fsync.
    const timespec times[2] = {st.st_atim, st.st_mtim};
    written = written && ::fsync(out) == 0 && ::futimens(out, times) == 0;
    ::close(in);
    // close's result counts too, as a failed close can report a write that did not land.
    written = ::close(out) == 0 && written;
    // On a write failure or a hash mismatch the temporary file is removed; the problem names the
    // mismatch only when writing succeeded.
    if (!written || hex(digest, sizeof digest) != wanted->second) {
        ::unlink(temp.c_str());
        problem = written ? source + " does not match its SHA-256 in " + UpdateManifest : target.string() + " cannot be written";
        return false;
    }
    // The rename within one directory replaces the target in one step, so a reader finds the old
    // file or the new one.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        problem = target.string() + " cannot be replaced";
        return false;
    }
    return true;
}

// The verified bytes go to a temporary file of mode 0644 beside the local manifest, both its times
// set to the network manifest's modification time, then renamed over it.
bool writeVerifiedManifest(const std::string& localDirectory, const VerifiedManifest& verified)
{
    const fs::path target = withSeparator(localDirectory) + UpdateManifest;
    fs::path temp;
    const int out = createBeside(target, temp, 0644);
    if (out < 0) return false;
    const timespec times[2] = {verified.modified, verified.modified};
    bool written = ::write(out, verified.text.data(), verified.text.size()) == ssize_t(verified.text.size()) &&
                   ::fsync(out) == 0 && ::futimens(out, times) == 0;
    written = ::close(out) == 0 && written;
    if (!written || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}

long ds_UpgradeLocalMachine(std::string section, std::string iniFile)
{
    trace("/debugqv7f", "ds_UpgradeLocalMachine " + section + " " + iniFile);
    section = CLIP(section);
    // A section written "[Name]" is taken as "Name".
    if (!section.empty() && section.front() == '[') section.erase(0, 1);
    if (!section.empty() && section.back() == ']') section.pop_back();
    iniFile = CLIP(iniFile);
    // An ini name without ".IN" in any case gets ".ini": "setup" becomes "setup.ini", "SETUP.INI"
    // is kept.
    if (UPPER(iniFile).find(".IN") == std::string::npos) iniFile += ".ini";
    const std::string netpath = CLIP(GETINI(section, "netpath", "", iniFile));
    const std::string localpath = CLIP(GETINI(section, "localpath", "", iniFile));
    // The request is logged to UpdateLog before anything else, even when no sync follows.
    PUTINI("Program", "Name", programPath(), UpdateLog);
    PUTINI("Program", "Date", FORMAT((long long)TODAY(), "@d6"), UpdateLog);
    PUTINI("Program", "Time", FORMAT((long long)CLOCK(), "@t4"), UpdateLog);
    PUTINI("Program", "Section", section, UpdateLog);
    PUTINI("Program", "IniFile", iniFile, UpdateLog);
    PUTINI("Program", "Netpath", netpath, UpdateLog);
    PUTINI("Program", "Localpath", localpath, UpdateLog);
    // Nothing is synchronised without both paths, or when they are the same text.
    if (netpath.empty() || localpath.empty() || netpath == localpath) return 0;
    return ds_SyncDir(netpath, localpath);
}

long ds_SyncDir(std::string networkDirectory, std::string localDirectory)
{
    trace("/debugqv7f", "ds_SyncDir " + networkDirectory + " " + localDirectory);
    const std::string net = withSeparator(networkDirectory);
    const std::string local = withSeparator(localDirectory);
    if (net == local) return 0;
    const auto byName = [](const DirectoryEntry& a, const DirectoryEntry& b) { return UPPER(a.name) < UPPER(b.name); };
    // Both listings are sorted by upper-case name, so network entries are visited in that order,
    // each looked up locally by upper-case name.
    std::vector<DirectoryEntry> NQ = listDirectory(net), LQ = listDirectory(local);
    std::sort(NQ.begin(), NQ.end(), byName);
    std::sort(LQ.begin(), LQ.end(), byName);
    DirectoryEntry lastLocal;
    for (std::size_t i = 0; i < NQ.size(); ++i) {
        const DirectoryEntry& n = NQ[i];
        const std::string upper = UPPER(n.name);
        const auto l = std::find_if(LQ.begin(), LQ.end(), [&](const DirectoryEntry& e) { return UPPER(e.name) == upper; });
        // The error state set here is what ERROR() writes into the log lines below: cleared on a
        // match, EntryNotFound without one. lastLocal keeps the last local entry matched, which
        // the trigger line shows when this file has none.
        if (l != LQ.end()) {
            lastLocal = *l;
            clearError();
        } else {
            setError(err::EntryNotFound, "Entry Not Found");
        }
        const std::string position = std::to_string(i + 1);
        // Same size, same date and times at most 1000 apart count as unchanged; under /LogTandor
        // each such pair is logged to tandor.ini by its 1-based position.
        if (l != LQ.end() && l->size == n.size && l->date == n.date && std::abs(long(l->time) - long(n.time)) <= 1000) {
            if (COMMAND("/LogTandor"))
                PUTINI("LogTandor", position,
                       "local queue " + entryText(CLIP(l->name), *l, true) + "| network queue " +
                           entryText(upper, n, true) + " Error = " + ERROR(),
                       "tandor.ini");
            continue;
        }
        // The first file that differs is logged as the trigger, and the request the update program
        // reads (NetPath, LocalPath, Program, Parameters) is written.
        const DirectoryEntry& shown = l != LQ.end() ? *l : lastLocal;
        PUTINI("Trigger", position,
               "local queue " + entryText(first15(l != LQ.end() ? l->name : n.name), shown, false) +
                   "| network queue " + entryText(first15(upper), n, false) + " Error = " + ERROR(),
               UpdateLog);
        PUTINI("Request", "NetPath", net, UpdateLog);
        PUTINI("Request", "LocalPath", local, UpdateLog);
        PUTINI("Request", "Program", programPath(), UpdateLog);
        PUTINI("Request", "Parameters", loggedParameters(), UpdateLog);
        PUTINI("Request", "TargetOS", "32", UpdateLog);

        std::map<std::string, std::string> manifest;
        std::string problem;
        // The manifest is read at each differing file; any failure refuses, and 0 says no update
        // was started.
        if (!readUpdateManifest(net, local, manifest, problem)) {
            refuse(net, problem);
            return 0;
        }
        // A name containing UpdateProgram is copied at once, checked against the manifest, and the
        // scan goes on, so the updater started below is the new one.
        if (upper.find(UPPER(UpdateProgram)) != std::string::npos) {
            // The update program itself differs: it is brought over first.
            if (!copyCheckedFile(net, local, n.name, manifest, problem)) {
                refuse(net, problem);
                return 0;
            }
            continue;
        }
        const auto listed = manifest.find(upper);
        // Every other differing file except the manifest itself must be named in it and match its
        // SHA-256 before the update program is started.
        if (upper != UPPER(UpdateManifest) &&
            (listed == manifest.end() || fileSha256(net + n.name) != listed->second)) {
            refuse(net, listed == manifest.end() ? n.name + " is not named in " + UpdateManifest
                                                 : n.name + " does not match its SHA-256 in " + UpdateManifest);
            return 0;
        }
        const std::string updater = local + UpdateProgram;
        // The updater gets the log's path in the Windows directory; 1 tells the caller it was
        // started.
        if (runProgram(updater, {windowsDirectory() + "/" + UpdateLog}) == RunFailed) {
            refuse(net, "the update program " + updater + " could not be started (" + ERROR() + ")");
            return 0;
        }
        return 1;
    }
    return 0;
}

int runProgramUpdate(const std::string& logFile, std::vector<std::string>* restart)
{
    // restart is cleared first so it is empty on every failure.
    if (restart) restart->clear();
    const std::string net = CLIP(GETINI("Request", "NetPath", "", logFile));
    const std::string local = CLIP(GETINI("Request", "LocalPath", "", logFile));
    const std::string program = CLIP(GETINI("Request", "Program", "", logFile));
    const std::string parameters = CLIP(GETINI("Request", "Parameters", "", logFile));
    // A failure is written under Result/Problem in the log and printed to stderr, and 1 is
    // answered.
    const auto fail = [&](const std::string& problem) {
        PUTINI("Result", "Problem", problem, logFile);
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    };
    if (net.empty() || local.empty() || program.empty()) return fail("no update request in " + logFile);
    std::map<std::string, std::string> manifest;
    std::string problem;
    VerifiedManifest verified;
    // The manifest passes the same checks as in ds_SyncDir, its bytes kept for writing at the end.
    if (!readUpdateManifest(net, local, manifest, problem, &verified)) return fail(problem);
    // Every network file the manifest names is checked before any is copied.
    std::vector<std::string> changed;
    for (const DirectoryEntry& e : listDirectory(net)) {
        const auto listed = manifest.find(UPPER(e.name));
        // Network files the manifest does not name are skipped and never copied.
        if (listed == manifest.end()) continue;
        if (fileSha256(withSeparator(net) + e.name) != listed->second)
            return fail(e.name + " does not match its SHA-256 in " + UpdateManifest);
        // Only files whose local hash differs are copied; a missing local file hashes to empty, so
        // it counts as changed.
        if (fileSha256(withSeparator(local) + e.name) != listed->second) changed.push_back(e.name);
    }
    for (const std::string& name : changed)
        if (!copyCheckedFile(net, local, name, manifest, problem)) return fail(problem);
    // The manifest comes over last, the very bytes that were verified, with
    // the network copy's time, so that the next start finds both
    // directories alike and knows the version installed.
    if (!writeVerifiedManifest(local, verified)) return fail(withSeparator(local) + UpdateManifest + " cannot be written");
    // The Problem entry is emptied on success.
    PUTINI("Result", "Problem", "", logFile);
    std::vector<std::string> arguments;
    // Words beginning "AL=" in any case are left out of the restart.
    for (const std::string& word : splitCommandLine(parameters))
        if (UPPER(word).rfind("AL=", 0) != 0) arguments.push_back(word);
    // With restart given, the program and its arguments are handed back and nothing is started;
    // otherwise the program starts here, 0 answered unless it fails to start.
    if (restart) {
        restart->push_back(program);
        restart->insert(restart->end(), arguments.begin(), arguments.end());
        return 0;
    }
    return runProgram(program, arguments) == RunFailed ? fail("the program " + program + " could not be started") : 0;
}

}  // namespace upgrade
