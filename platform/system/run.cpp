// Starting programs with posix_spawn and opening addresses with xdg-open.
//
// The child gets the default signal dispositions and an empty signal mask,
// and none of this process's descriptors beyond standard input, output and
// error (open data files and sockets stay ours).
#include "platform/system/run.h"

#include "platform/values/errors.h"
#include "platform/system/paths.h"
#include "platform/values/text.h"

#include <cctype>
#include <fcntl.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace fs = std::filesystem;

namespace {

int lastResult = 0;

int finishRun(int result)
{
    lastResult = result;
    return result;
}

// The file to execute: a name with a directory as found on disk; a bare
// name from the program's directory when it is there, else from the first
// absolute directory of PATH that holds it. An empty or relative PATH entry
// would mean the current directory (a shared data directory, perhaps): it is
// skipped. `error` is the reason when nothing was found.
struct Executable {
    std::string file;
    int error = 0;
};

bool runnable(const fs::path& p)
{
    return access(p.c_str(), X_OK) == 0 && !fs::is_directory(p);
}

Executable findExecutable(std::string_view program)
{
    if (program.find_first_of("\\/") != std::string_view::npos) return {resolvePath(program).string()};
    fs::path beside = resolvePath(programDirectory() + std::string(program));
    if (runnable(beside)) return {beside.string()};
    std::string path;
    if (const char* env = std::getenv("PATH")) {
        path = env;
    } else {
        path.resize(confstr(_CS_PATH, nullptr, 0));
        confstr(_CS_PATH, path.data(), path.size());
        path.resize(path.find('\0') == std::string::npos ? path.size() : path.find('\0'));
    }
    const std::string name = toUtf8(program);
    int error = ENOENT;
    for (std::size_t start = 0; start <= path.size();) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const std::string dir = path.substr(start, end - start);
        start = end + 1;
        if (dir.empty() || dir[0] != '/') continue;
        const fs::path candidate = fs::path(dir) / name;
        if (runnable(candidate)) return {candidate.string()};
        if (access(candidate.c_str(), F_OK) == 0 && !fs::is_directory(candidate)) error = EACCES;
    }
    return {name, error};
}

// How long an opener's end is awaited before it counts as started.
constexpr int OpenerGraceMs = 1500;

void reapInBackground(pid_t pid)
{
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

int exitStatus(int status)
{
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return RunFailed;
}

// Spawn attributes: default signals, nothing blocked; the child's standard
// output goes to `output` when one is given.
class SpawnSetup {
public:
    explicit SpawnSetup(int output = -1)
    {
        posix_spawnattr_init(&attr_);
        sigset_t all, none;
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attr_, &all);
        posix_spawnattr_setsigmask(&attr_, &none);
        posix_spawnattr_setflags(&attr_, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_init(&actions_);
        if (output >= 0) posix_spawn_file_actions_adddup2(&actions_, output, 1);
        posix_spawn_file_actions_addclosefrom_np(&actions_, 3);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attr_);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;

    const posix_spawnattr_t* attr() const { return &attr_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }

private:
    posix_spawnattr_t attr_;
    posix_spawn_file_actions_t actions_;
};

// "scheme:" at the start of an address (two characters or more, so that a
// drive letter is not a scheme); empty when there is none.
std::string schemeOf(std::string_view address)
{
    std::size_t colon = address.find(':');
    if (colon == std::string_view::npos || colon < 2) return {};
    std::string scheme;
    for (std::size_t i = 0; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(address[i]);
        bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
        if (!ok) return {};
        scheme += char(std::tolower(c));
    }
    return scheme;
}

bool beginsNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Starts exe with arguments already in the operating system's form.
int spawn(const Executable& exe, std::vector<std::string> arguments, RunMode mode)
{
    arguments.insert(arguments.begin(), exe.file);
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);

    if (exe.error != 0) {
        setErrnoError(exe.error);
        return RunFailed;
    }
    SpawnSetup setup;
    pid_t pid = 0;
    int e = posix_spawn(&pid, exe.file.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
    if (e != 0) {
        setErrnoError(e == ENOTDIR ? ENOENT : e);
        return RunFailed;
    }
    clearError();
    if (mode == RunMode::NoWait) {
        reapInBackground(pid);
        return 0;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            setErrnoError(errno);
            return RunFailed;
        }
    }
    return exitStatus(status);
}

// Starts the desktop's opener for one target. An opener that finds nothing
// to open with (no browser, no mail program) ends at once with a failure;
// one that succeeds ends at once too, or stays to run the program it
// started. So its end is awaited for a moment: a failure then is reported
// (FileSystemError), and an opener still running counts as started.
int spawnOpener(const Executable& exe, const std::string& target)
{
    if (exe.error != 0) {
        setErrnoError(exe.error);
        return RunFailed;
    }
    std::vector<std::string> arguments{exe.file, target};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    SpawnSetup setup;
    pid_t pid = 0;
    if (int e = posix_spawn(&pid, exe.file.c_str(), setup.actions(), setup.attr(), argv.data(), environ); e != 0) {
        setErrnoError(e == ENOTDIR ? ENOENT : e);
        return RunFailed;
    }
    auto ended = std::make_shared<std::promise<int>>();
    std::future<int> status = ended->get_future();
    std::thread([pid, ended] {
        int raw = 0;
        while (waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
        }
        ended->set_value(exitStatus(raw));
    }).detach();
    clearError();
    if (status.wait_for(std::chrono::milliseconds(OpenerGraceMs)) == std::future_status::ready && status.get() != 0) {
        setError(err::FileSystemError);
        return RunFailed;
    }
    return 0;
}

}  // namespace

int runProgram(std::string_view program, const std::vector<std::string>& arguments, RunMode mode)
{
    if (CLIP(program).empty()) {
        setError(err::FileNotFound);
        return finishRun(RunFailed);
    }
    std::vector<std::string> nativeArguments;
    for (const std::string& a : arguments) nativeArguments.push_back(toUtf8(a));
    return finishRun(spawn(findExecutable(CLIP(program)), std::move(nativeArguments), mode));
}

std::vector<std::string> splitCommandLine(std::string_view commandLine)
{
    std::vector<std::string> words;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (std::size_t i = 0; i < commandLine.size(); ++i) {
        char c = commandLine[i];
        if (c == '"') {
            inWord = true;
            if (quoted && i + 1 < commandLine.size() && commandLine[i + 1] == '"') {
                word += '"';
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    return words;
}

int RUN(std::string_view commandLine, RunMode mode)
{
    std::vector<std::string> words = splitCommandLine(commandLine);
    if (words.empty()) {
        setError(err::FileNotFound);
        return finishRun(RunFailed);
    }
    std::string program = std::move(words.front());
    words.erase(words.begin());
    return runProgram(program, words, mode);
}

int RUNCODE() { return lastResult; }

std::optional<std::string> programOutput(std::string_view program, const std::vector<std::string>& arguments,
                                         std::size_t limit)
{
    const Executable exe = findExecutable(CLIP(program));
    if (exe.error != 0) {
        setErrnoError(exe.error);
        return std::nullopt;
    }
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        setErrnoError(errno);
        return std::nullopt;
    }
    std::vector<std::string> args{exe.file};
    for (const std::string& a : arguments) args.push_back(toUtf8(a));
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int e = 0;
    {
        SpawnSetup setup(pipeEnds[1]);
        e = posix_spawn(&pid, exe.file.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
    }
    close(pipeEnds[1]);
    if (e != 0) {
        close(pipeEnds[0]);
        setErrnoError(e == ENOTDIR ? ENOENT : e);
        return std::nullopt;
    }
    std::string out;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        // Read on to the end, keeping only the first `limit` bytes.
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > limit) out.resize(limit);
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) {
            setErrnoError(errno);
            return std::nullopt;
        }
    if (exitStatus(status) != 0) {
        setError(err::FileNotFound);
        return std::nullopt;
    }
    clearError();
    return out;
}

bool openAddress(std::string_view address)
{
    std::string text = CLIP(LEFT(address));
    std::string target;
    std::string scheme = schemeOf(text);
    if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file") {
        target = toUtf8(text);
    } else if (!scheme.empty()) {
        setError(err::AccessDenied);   // only web, mail and local addresses are opened
        return false;
    } else if (beginsNoCase(text, "www.")) {
        target = "http://" + toUtf8(text);
    } else {
        if (text.empty() || !EXISTS(text)) {
            setError(err::FileNotFound);
            return false;
        }
        // An absolute path, so that the opener never takes it for an option.
        std::error_code ec;
        fs::path local = fs::absolute(resolvePath(text), ec);
        if (ec) {
            setErrnoError(ec.value());
            return false;
        }
        target = local.string();
    }
    return finishRun(spawnOpener(findExecutable("xdg-open"), target)) == 0;
}

}  // namespace platform
