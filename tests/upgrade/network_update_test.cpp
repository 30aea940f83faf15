// The local program copy following the network copy: the comparison's
// edge cases, the log, the manifest checks (a hash mismatch copies nothing,
// a directory others can write is refused, an unsigned, wrongly signed or
// replayed older manifest is refused), the update program's copy and the
// restart's argument list.
#include "tests/upgrade/upgrade_test_support.h"
#include "tests/support/hang_limit.h"
#include "tests/support/started_programs.h"

#include "platform/system/command.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "upgrade/network_update.h"
#include "upgrade/update_signature.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;
namespace fs = std::filesystem;

namespace {

// Noon today, local time, plus `hundredths`.
fs::file_time_type noonPlus(long hundredths)
{
    // Takes today's date in local time, sets the clock to 12:00:00 through mktime, adds hundredths
    // at 10 ms each and converts to file_clock; for example, 700 gives 12:00:07.
    std::time_t now = std::time(nullptr);
    std::tm t{};
    ::localtime_r(&now, &t);
    t.tm_hour = 12;
    t.tm_min = t.tm_sec = 0;
    const auto at = std::chrono::system_clock::from_time_t(std::mktime(&t)) + std::chrono::milliseconds(hundredths * 10);
    return std::chrono::file_clock::from_sys(at);
}

// Builds one test's setting: a temporary directory used as the Windows directory, network and
// local program copies, the update log path and an update key pair, with INI entries pointing at
// them.
struct Directories {
    TempDir dir;
    WindowsDirectory windir{dir.path()};
    std::string net = dir.path() + "/net";
    std::string local = dir.path() + "/local";
    std::string log = dir.path() + "/" + UpdateLog;
    // The administrator's key pair, the public half in the station's settings.
    std::string secretKey = dir.path() + "/update.key";
    std::string publicKey = dir.path() + "/update.pub";

    Directories()
    {
        std::string problem;
        // The key pair must exist before its public line is written to the INI file, so this step
        // comes first.
        EXPECT_TRUE(makeUpdateKeyPair(secretKey, publicKey, problem)) << problem;
        PUTINI("tarvel", "updatekey", stationKeyText(), TarvelIni);
        fs::create_directories(net);
        fs::create_directories(local);
        ::chmod(net.c_str(), 0755);
        // The update program: records its arguments.
        write(local, UpdateProgram, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n", 0);
        ::chmod((local + "/" + UpdateProgram).c_str(), 0755);
        // Both copies get the same script at time 0, so they match until a test changes one; the
        // script writes its arguments as one line into "started" beside itself.
        write(net, UpdateProgram, "#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/started\"\n", 0);
        ::chmod((net + "/" + UpdateProgram).c_str(), 0755);
        PUTINI("tarvel", "netpath", net);
        PUTINI("tarvel", "localpath", local);
    }
    // Truncates and writes the file, then sets its time to noon plus hundredths, so comparisons
    // depend on chosen times and not on when the test wrote.
    static void write(const std::string& directory, const std::string& name, const std::string& text, long hundredths)
    {
        const std::string path = directory + "/" + name;
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
        fs::last_write_time(path, noonPlus(hundredths));
    }
    // The station's key is the first line of the public key file.
    std::string stationKeyText() const
    {
        std::ifstream in(publicKey);
        std::string s;
        std::getline(in, s);
        return s;
    }
    // The network copy's manifest, signed with `key` (none: unsigned), also
    // as the one installed locally unless `installedVersion` names another.
    // Versions count from this program's own: 0 is as old as it, -1 older.
    std::string manifestText(long long version, const std::string& key) const
    {
        // For example, version 1 writes programUpdateVersion()+1. Then comes one line per regular
        // file of the network copy except the manifest: its SHA-256, two spaces and its name. With
        // an empty key the text is returned unsigned.
        std::string lines = "version " + std::to_string(programUpdateVersion() + version) + "\n";
        for (const auto& e : fs::directory_iterator(net))
            if (e.is_regular_file() && e.path().filename() != UpdateManifest)
                lines += fileSha256(e.path().string()) + "  " + e.path().filename().string() + "\n";
        std::string signedText = lines, problem;
        if (!key.empty()) {
            EXPECT_TRUE(signUpdateManifest(lines, key, signedText, problem)) << problem;
        }
        return signedText;
    }
    // The default 1 makes the network manifest one newer than this program. With installedVersion
    // 0 the same text goes locally, so the network manifest is not older than the installed one.
    // The network manifest is left writable by its owner only.
    void manifest(long long version = 1, long long installedVersion = 0)
    {
        const std::string text = manifestText(version, secretKey);
        write(net, UpdateManifest, text, 0);
        write(local, UpdateManifest, installedVersion ? manifestText(installedVersion, secretKey) : text, 0);
        ::chmod((net + "/" + UpdateManifest).c_str(), 0644);
    }
    // The update request the start-up logs for the update program.
    void request() const
    {
        // Writes the Request section the update program reads from the log: the network and local
        // paths with trailing slashes, and the program to restart.
        PUTINI("Request", "NetPath", net + "/", log);
        PUTINI("Request", "LocalPath", local + "/", log);
        PUTINI("Request", "Program", "/opt/tarvel/tarvel", log);
    }
    std::string started() const
    {
        std::ifstream in(local + "/started");
        std::string s;
        std::getline(in, s);
        return s;
    }
    // The update program runs on its own: wait for its mark, a whole line.
    std::string waitStarted() const
    {
        // waitUntil polls; a mark without its final newline may be half written, so it does not
        // count yet.
        EXPECT_TRUE(testsupport::waitUntil([&] {
            std::ifstream in(local + "/started");
            const std::string text(std::istreambuf_iterator<char>(in), {});
            return !text.empty() && text.back() == '\n';
        })) << "the update program never started";
        return started();
    }
    // Nothing was started: every program this test started has ended, and
    // none left the mark.
    bool nothingStarted() const
    {
        // Checks first that every started program has ended, so a missing mark cannot be an update
        // program still running.
        EXPECT_TRUE(testsupport::startedProgramsEnded());
        return !fs::exists(local + "/started");
    }
};

// Runs ds_UpgradeLocalMachine inside the BoxRunner, collecting every message box text; result
// starts at -1 so a call that never set it shows. Without texts, no box may appear, and
// shown.front() is read only when that check fails, so never on an empty list.
long upgradeLocal(BoxRunner& boxes, std::vector<std::string>* texts = nullptr)
{
    long result = -1;
    auto shown = boxes.run([&] { result = ds_UpgradeLocalMachine("tarvel", "Win.ini"); });
    if (texts) *texts = shown;
    else EXPECT_TRUE(shown.empty()) << shown.front();
    return result;
}

// With localpath emptied, the check still returns 0 and logs the settings it used under Program,
// the empty local path included.
TEST(NetworkUpdate, SettingsAndTheProgramLog)
{
    Directories d;
    BoxRunner boxes;
    PUTINI("tarvel", "localpath", "");
    EXPECT_EQ(upgradeLocal(boxes), 0);
    EXPECT_EQ(GETINI("Program", "Netpath", "?", UpdateLog), d.net);
    EXPECT_EQ(GETINI("Program", "Localpath", "?", UpdateLog), "");
    EXPECT_EQ(GETINI("Program", "Section", "?", UpdateLog), "tarvel");
    EXPECT_EQ(GETINI("Program", "IniFile", "?", UpdateLog), "Win.ini");

    // The section "[site]  " is logged as "site", without brackets and spaces, and the INI name
    // "Settings" as "Settings.ini". The network path is then read from that file.
    PUTINI("site", "netpath", d.net, "Settings.ini");
    long result = -1;
    boxes.run([&] { result = ds_UpgradeLocalMachine("[site]  ", "Settings"); });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(GETINI("Program", "Section", "?", UpdateLog), "site");
    EXPECT_EQ(GETINI("Program", "IniFile", "?", UpdateLog), "Settings.ini");
    EXPECT_EQ(GETINI("Program", "Netpath", "?", UpdateLog), d.net);
}

// Ten seconds is 1000 hundredths: a local time up to 1000 older or newer counts as the same, while
// 1001 older differs. Another size or a missing file differs, and names match ignoring case.
TEST(NetworkUpdate, TheComparisonAndItsTenSeconds)
{
    struct Case {
        const char* what;
        long localHundredths;    // the local copy's time against the network's
        long localSize;          // -1: the same
        const char* localName;   // null: missing locally
        long want;
    };
    const Case cases[] = {
        {"1000 hundredths older", -1000, -1, "A.DLL", 0},
        {"1001 hundredths older", -1001, -1, "A.DLL", 1},
        {"1000 hundredths newer", 1000, -1, "A.DLL", 0},
        {"another size", 0, 3, "A.DLL", 1},
        {"names differ only in case", 0, -1, "a.dll", 0},
        {"missing locally", 0, -1, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh setting per case, so no file, mark or log from one case reaches the next.
        Directories d;
        Directories::write(d.net, "A.DLL", "12345", 0);
        if (c.localName) Directories::write(d.local, c.localName, c.localSize < 0 ? "12345" : "123", c.localHundredths);
        d.manifest();
        BoxRunner boxes;
        EXPECT_EQ(upgradeLocal(boxes), c.want);
        if (c.want == 1) {
            // When a difference is found, the update program is started with one argument, the log
            // path. The log's Trigger 1 entry then names both copies of A.DLL, the local one
            // first.
            EXPECT_EQ(d.waitStarted(), d.dir.path() + "/" + UpdateLog) << "one argument: the log";
            const std::string trigger = GETINI("Trigger", "1", "", UpdateLog);
            EXPECT_EQ(trigger.rfind(std::string("local queue ") + "A.DLL          ", 0), 0u) << trigger;
            EXPECT_NE(trigger.find("| network queue A.DLL           "), std::string::npos) << trigger;
            EXPECT_EQ(GETINI("Request", "NetPath", "", UpdateLog), d.net + "/");
            EXPECT_EQ(GETINI("Request", "TargetOS", "", UpdateLog), "32");
        } else {
            EXPECT_TRUE(d.nothingStarted());
        }
    }
}

TEST(NetworkUpdate, NothingFromTheNetworkRunsOrIsCopiedUnchecked)
{
    struct Case {
        const char* what;
        std::function<void(Directories&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"no manifest", [](Directories& d) { fs::remove(d.net + "/" + UpdateManifest); }, "there is no"},
        {"a directory others can write", [](Directories& d) { ::chmod(d.net.c_str(), 0777); },
         "can be written by others"},
        {"a manifest others can write", [](Directories& d) { ::chmod((d.net + "/" + UpdateManifest).c_str(), 0666); },
         "can be written by others"},
        {"a file changed after the manifest", [](Directories& d) { Directories::write(d.net, "A.DLL", "evil!", 0); },
         "does not match its SHA-256"},
        {"a file the manifest does not name", [](Directories& d) { Directories::write(d.net, "0.DLL", "x", 0); },
         "is not named"},
        {"an unsigned manifest",
         [](Directories& d) { Directories::write(d.net, UpdateManifest, d.manifestText(2, ""), 0); }, "not signed"},
        {"a manifest signed with another key",
         [](Directories& d) {
             // A second key pair made here signs the manifest while the station keeps the first
             // pair's public key. Version 2 keeps the manifest newer than the installed 1, so only
             // the signature fails.
             std::string problem;
             const std::string other = d.dir.path() + "/other.key";
             EXPECT_TRUE(makeUpdateKeyPair(other, d.dir.path() + "/other.pub", problem)) << problem;
             Directories::write(d.net, UpdateManifest, d.manifestText(2, other), 0);
         },
         "signature does not match"},
        {"a signed manifest changed after signing",
         [](Directories& d) {
             // The text is signed at version 2, then its first line is rewritten to version +9, so
             // it no longer matches its signature.
             std::string text = d.manifestText(2, d.secretKey);
             text.replace(0, text.find('\n'), "version " + std::to_string(programUpdateVersion() + 9));
             Directories::write(d.net, UpdateManifest, text, 0);
         },
         "signature does not match"},
        {"an older signed manifest replayed",
         [](Directories& d) { Directories::write(d.local, UpdateManifest, d.manifestText(3, d.secretKey), 0); },
         "older than the one installed"},
        {"a signed manifest older than this program, none installed",
         [](Directories& d) {
             // With no installed manifest, a version of -1 is checked against this program's own
             // version.
             fs::remove(d.local + "/" + UpdateManifest);
             Directories::write(d.net, UpdateManifest, d.manifestText(-1, d.secretKey), 0);
         },
         "older than this program"},
        {"a station without an update key", [](Directories&) { PUTINI("tarvel", "updatekey", "", TarvelIni); },
         "holds no update key"},
    };
    // Every case starts from a checked pair: A.DLL new on the network, "old" locally, and a valid
    // manifest. Each case then spoils one thing, and the start-up must return 0, show exactly one
    // box naming the reason, start nothing and leave the local file unchanged.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Directories d;
        Directories::write(d.net, "A.DLL", "12345", 0);
        Directories::write(d.local, "A.DLL", "old", 0);
        d.manifest();
        // In the replay case the installed manifest becomes version 3 while the network's stays 1.
        c.spoil(d);
        BoxRunner boxes;
        std::vector<std::string> texts;
        EXPECT_EQ(upgradeLocal(boxes, &texts), 0) << "the program goes on";
        ASSERT_EQ(texts.size(), 1u);
        EXPECT_NE(texts[0].find(c.said), std::string::npos) << texts[0];
        EXPECT_TRUE(d.nothingStarted());
        std::ifstream in(d.local + "/A.DLL");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
        ::chmod(d.net.c_str(), 0755);
    }
}

// The network update program differs in content and is 500 hundredths newer, while A.DLL is the
// same in both copies. The start-up then copies the update program itself, keeping its time, and
// returns 0.
TEST(NetworkUpdate, TheUpdateProgramComesFirstWhenItAloneDiffers)
{
    Directories d;
    Directories::write(d.net, UpdateProgram, "#!/bin/sh\necho new > \"$(dirname \"$0\")/started\"\n", 500);
    ::chmod((d.net + "/" + UpdateProgram).c_str(), 0755);
    Directories::write(d.net, "A.DLL", "12345", 0);
    Directories::write(d.local, "A.DLL", "12345", 0);
    d.manifest();
    BoxRunner boxes;
    EXPECT_EQ(upgradeLocal(boxes), 0);
    EXPECT_EQ(fileSha256(d.local + "/" + UpdateProgram), fileSha256(d.net + "/" + UpdateProgram));
    EXPECT_EQ(fs::last_write_time(d.local + "/" + UpdateProgram), fs::last_write_time(d.net + "/" + UpdateProgram));
    EXPECT_EQ(GETINI("Trigger", "2", "", UpdateLog).rfind("local queue TanDOR.Exe", 0), 0u) << "second in name order";

    // A.DLL first in name order and differing too: the update program starts uncopied.
    Directories e;
    // Here A.DLL exists only on the network, so the first difference found is A.DLL and the update
    // program is started from the local copy as it is.
    Directories::write(e.net, UpdateProgram, "changed", 0);
    Directories::write(e.net, "A.DLL", "12345", 0);
    e.manifest();
    EXPECT_EQ(upgradeLocal(boxes), 1);
    EXPECT_FALSE(e.waitStarted().empty());
    EXPECT_NE(fileSha256(e.local + "/" + UpdateProgram), fileSha256(e.net + "/" + UpdateProgram));
}

// runProgramUpdate works from the log alone: it checks every file against the manifest, copies the
// differing ones with the network time and returns the restart words.
TEST(NetworkUpdate, TheUpdateProgramCopiesCheckedFilesAndRestartsWithoutAutoLogin)
{
    Directories d;
    Directories::write(d.net, "A.DLL", "new bytes", 700);
    Directories::write(d.net, "B.DAT", "same", 0);
    Directories::write(d.local, "A.DLL", "old", 0);
    Directories::write(d.local, "B.DAT", "same", 0);
    d.manifest();
    d.request();
    PUTINI("Request", "Parameters", "/Register AL=token \"two words\"", d.log);
    // The restart keeps the words of Parameters except the AL= word, and the quoted "two words"
    // stays one argument.
    std::vector<std::string> restart;
    EXPECT_EQ(runProgramUpdate(d.log, &restart), 0);
    EXPECT_EQ(restart, (std::vector<std::string>{"/opt/tarvel/tarvel", "/Register", "two words"}));
    std::ifstream in(d.local + "/A.DLL");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new bytes");
    EXPECT_EQ(fs::last_write_time(d.local + "/A.DLL"), fs::last_write_time(d.net + "/A.DLL"));

    // One mismatch: nothing is copied, nothing restarted.
    Directories::write(d.net, "A.DLL", "newer", 0);
    Directories::write(d.net, "B.DAT", "tampered", 0);
    Directories::write(d.local, "A.DLL", "old", 0);
    EXPECT_NE(runProgramUpdate(d.log, &restart), 0);
    EXPECT_TRUE(restart.empty());
    std::ifstream again(d.local + "/A.DLL");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(again), {}), "old");
    EXPECT_NE(GETINI("Result", "Problem", "", d.log).find("does not match"), std::string::npos);
}

// The update program believes the manifest no more than the start-up does:
// unsigned, replayed older (than the manifest installed or, with none, than
// this program) or signed with another key copies and restarts nothing; the key beside the installed program serves as the setting does.
TEST(NetworkUpdate, TheUpdateProgramCopiesNothingFromAManifestItCannotTrust)
{
    struct Case {
        const char* what;
        std::function<void(Directories&)> spoil;
        const char* said;
    };
    const Case cases[] = {
        {"unsigned", [](Directories& d) { Directories::write(d.net, UpdateManifest, d.manifestText(7, ""), 0); },
         "not signed"},
        {"replayed older",
         [](Directories& d) { Directories::write(d.local, UpdateManifest, d.manifestText(9, d.secretKey), 0); },
         "older than"},
        {"older than this program, none installed",
         [](Directories& d) {
             fs::remove(d.local + "/" + UpdateManifest);
             Directories::write(d.net, UpdateManifest, d.manifestText(-1, d.secretKey), 0);
         },
         "older than this program"},
        {"the key beside the program is another",
         [](Directories& d) {
             PUTINI("tarvel", "updatekey", "", TarvelIni);
             std::string problem;
             // The INI key is cleared and a public key from a different pair is put beside the
             // local program, so that file is the key the manifest is checked against.
             EXPECT_TRUE(makeUpdateKeyPair(d.dir.path() + "/o.key", d.local + "/" + UpdatePublicKeyFile, problem));
         },
         "signature does not match"},
    };
    // The network manifest is version 7, and the installed one is the same unless a case changes
    // it. Each case must fail, restart nothing, keep A.DLL "old" and log the reason.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Directories d;
        Directories::write(d.net, "A.DLL", "new bytes", 700);
        Directories::write(d.local, "A.DLL", "old", 0);
        d.manifest(7);
        c.spoil(d);
        d.request();
        std::vector<std::string> restart;
        EXPECT_NE(runProgramUpdate(d.log, &restart), 0);
        EXPECT_TRUE(restart.empty()) << "nothing restarted";
        std::ifstream in(d.local + "/A.DLL");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
        EXPECT_NE(GETINI("Result", "Problem", "", d.log).find(c.said), std::string::npos)
            << GETINI("Result", "Problem", "", d.log);
    }

    // With the key only beside the program and a network manifest of 8 over an installed 7, the
    // copy succeeds. The network manifest, with its time, then replaces the installed one.
    Directories d;
    PUTINI("tarvel", "updatekey", "", TarvelIni);
    fs::copy_file(d.publicKey, d.local + "/" + UpdatePublicKeyFile);
    Directories::write(d.net, "A.DLL", "new bytes", 700);
    Directories::write(d.local, "A.DLL", "old", 0);
    d.manifest(8, 7);
    d.request();
    std::vector<std::string> restart;
    EXPECT_EQ(runProgramUpdate(d.log, &restart), 0) << GETINI("Result", "Problem", "", d.log);
    std::ifstream in(d.local + "/A.DLL");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new bytes");
    EXPECT_EQ(fileSha256(d.local + "/" + UpdateManifest), fileSha256(d.net + "/" + UpdateManifest))
        << "the installed manifest carries the new version";
    EXPECT_EQ(fs::last_write_time(d.local + "/" + UpdateManifest), fs::last_write_time(d.net + "/" + UpdateManifest));
}

TEST(NetworkUpdate, TheLogNeverHoldsAnAutoLogin)
{
    Directories d;
    Directories::write(d.net, "A.DLL", "12345", 0);
    d.manifest();
    setCommandLine({"tarvel", "/Register", "AL=secret", "/x"});
    BoxRunner boxes;
    EXPECT_EQ(upgradeLocal(boxes), 1);
    // The start-up writes the command line's words after the program name into Parameters,
    // dropping the AL= word.
    EXPECT_EQ(GETINI("Request", "Parameters", "", UpdateLog), "/Register /x");
    // Waiting for the mark lets the started update program finish before the test goes on.
    d.waitStarted();
    // setCommandLine is not scoped here, so the one-word command line is put back by hand.
    setCommandLine(std::vector<std::string>{"tarvel"});
}

}  // namespace
