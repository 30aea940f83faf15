// Running-user entries held by per-process locks, and the monitor window.
#include "security/logged_in.h"

#include "data/new_year_mark.h"
#include "platform/files/file_users.h"

#include "security/security_files.h"
#include "security/state.h"
#include "security/sessions.h"
#include "security/texts.h"
#include "security/users.h"

#include "platform/system/machine.h"
#include "platform/system/os_lock.h"
#include "platform/values/text.h"
#include "platform/windows/rejected.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace security {

namespace {

namespace fs = std::filesystem;

// A running user's name as an entry holds it and the monitor's list keeps
// it: whole, as the user's first name and surname make it (the list shows
// its first 40 characters).
constexpr int NameLength = 255;

struct Entry {
    std::unique_ptr<platform::OsLockFile> lock;
    std::string path;
    long app = 0;
    std::string open, opening;   // the registers its entry names: open, being opened
};

Entry& own()
{
    static Entry e;
    return e;
}

std::string runDirectory() { return securityDirectory() + "DsGd2.Run"; }

// This copy's entry of a kind (".usr", ".backup").
std::string ownEntry(const char* extension)
{
    return runDirectory() + "/" + stationName() + "-" + std::to_string(::getpid()) + extension;
}

// The station of an entry: its file name up to the last "-".
std::string stationOf(const std::string& fileName)
{
    const std::string stem = fs::path(fileName).stem().string();
    return stem.substr(0, std::min(stem.rfind('-'), stem.size()));
}

// A running copy as the others name it: "<user> at station <station>".
std::string copyNamed(const std::string& user, const std::string& station)
{
    return platform::CLIP(user) + " at station " + station;
}

}  // namespace

std::string stationName()
{
    std::string host = platform::machineName();
    for (char& c : host)
        if (c == '/' || c == '\\' || c == '.' || static_cast<unsigned char>(c) < 0x20) c = '_';
    return host;
}

std::string runningEntriesDirectory()
{
    ds_EnsurePath();
    return runDirectory();
}

namespace {

// Makes the entry `path` holding `text`, kept alive by the lock returned
// (nullptr when it cannot be made): written under a temporary name, locked,
// then renamed (2).
std::unique_ptr<platform::OsLockFile> makeEntry(const std::string& path, const std::string& text)
{
    std::error_code ec;
    // Only the entries' own directory: the security directory it lies in
    // is never made here.
    fs::create_directory(runDirectory(), ec);
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << text;
        if (!out) return nullptr;
    }
    auto lock = std::make_unique<platform::OsLockFile>();
    if (lock->open(temporary) != 0 || !lock->lockWrite(0)) {
        fs::remove(temporary, ec);
        return nullptr;
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return nullptr;
    }
    return lock;
}

// Removes an entry, then lets its lock go: nobody sees it unlocked.
void removeEntry(const std::string& path, platform::OsLockFile& lock)
{
    std::error_code ec;
    fs::remove(path, ec);
    lock.close();
}

struct Running {
    std::string file, first, second, third;   // the entry's name and its first three lines
};

// The live entries of one kind (".usr", ".backup"), by file name, but for
// the one at `skip`. Dead ones (1) are removed on the way.
std::vector<Running> liveEntries(const std::string& extension, const std::string& skip)
{
    std::vector<Running> found;
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(runDirectory(), ec)) {
        const std::string path = item.path().string();
        if (path == skip || item.path().extension() != extension) continue;
        platform::OsLockFile probe;
        if (probe.open(path) != 0) continue;
        if (probe.lockRead(0)) {
            // Nobody holds it: the copy that made it has ended.
            probe.close();
            fs::remove(path, ec);
            continue;
        }
        std::ifstream in(path);
        Running r{item.path().filename().string(), {}, {}};
        std::getline(in, r.first);
        std::getline(in, r.second);
        std::getline(in, r.third);
        found.push_back(std::move(r));
    }
    std::sort(found.begin(), found.end(), [](const Running& a, const Running& b) { return a.file < b.file; });
    return found;
}

}  // namespace

void announceSession(long app)
{
    withdrawSession();
    ds_EnsurePath();
    const std::string path = ownEntry(".usr");
    auto lock = makeEntry(path, platform::SUB(ds_CurrentName(app), 1, NameLength));
    if (lock) own() = Entry{std::move(lock), path, app, {}};
}

void withdrawSession()
{
    Entry& e = own();
    if (!e.lock) return;
    removeEntry(e.path, *e.lock);
    e = Entry{};
}

namespace {

struct RunningUser {
    std::string file, user;
    std::vector<std::string> registers;   // open or being opened, each once
};

// The entries of the other copies still running, by file name.
std::vector<RunningUser> otherRunningEntries()
{
    ds_EnsurePath();
    std::vector<RunningUser> found;
    for (Running& r : liveEntries(".usr", own().path)) {
        RunningUser u{std::move(r.file), platform::SUB(r.first, 1, NameLength), {}};
        for (const std::string& line : {r.second, r.third}) {
            std::string code = platform::CLIP(line);
            if (!code.empty() && std::find(u.registers.begin(), u.registers.end(), code) == u.registers.end())
                u.registers.push_back(std::move(code));
        }
        found.push_back(std::move(u));
    }
    return found;
}

}  // namespace

BackupEntry::BackupEntry()
{
    ds_EnsurePath();
    const std::string user = own().lock ? platform::CLIP(ds_CurrentName(own().app)) : std::string();
    path_ = ownEntry(".backup");
    lock_ = makeEntry(path_, platform::SUB(user, 1, NameLength) + "\n" + stationName() + "\n");
}

BackupEntry::~BackupEntry() { withdraw(); }

void BackupEntry::withdraw()
{
    if (!lock_) return;
    removeEntry(path_, *lock_);
    lock_.reset();
}

std::vector<platform::BackupOwner> runningBackups()
{
    std::vector<platform::BackupOwner> owners;
    if (securityDirectory().empty()) return owners;   // no store in use: nothing to ask
    for (const Running& r : liveEntries(".backup", {})) {
        const std::string station = platform::CLIP(r.second);
        owners.push_back({platform::CLIP(r.first), station.empty() ? stationOf(r.file) : station});
    }
    return owners;
}

std::string thisCopyNamed()
{
    return own().lock ? copyNamed(ds_CurrentName(own().app), stationName()) : std::string();
}

void tellWaitsWhoBacksUp()
{
    platform::setBackupOwnersHook(runningBackups);
    platform::setRegisterUsersHook(usersOfRegister);
    data::setNewYearMarkHolderHook(thisCopyNamed);
}

std::vector<std::string> otherRunningUsers()
{
    std::vector<std::string> names;
    for (RunningUser& r : otherRunningEntries()) names.push_back(std::move(r.user));
    return names;
}

void announceRegister(const std::string& open, const std::string& opening)
{
    Entry& e = own();
    if (!e.lock || (open == e.open && opening == e.opening)) return;
    const int fd = ::open(e.path.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return;
    // Rewritten in place: the lock that keeps the entry alive stays on it.
    // The second line names the one being opened while none is open, for
    // readers of two lines.
    const std::string text = platform::SUB(ds_CurrentName(e.app), 1, NameLength) + "\n" +
                             (open.empty() ? opening : open) + "\n" + (opening.empty() ? "" : opening + "\n");
    if (::pwrite(fd, text.data(), text.size(), 0) == ssize_t(text.size()) && ::ftruncate(fd, off_t(text.size())) == 0) {
        e.open = open;
        e.opening = opening;
    }
    ::close(fd);
}

std::vector<std::string> registersOpenElsewhere()
{
    std::vector<std::string> open;
    for (const RunningUser& r : otherRunningEntries())
        for (const std::string& code : r.registers)
            open.push_back(copyNamed(r.user, stationOf(r.file)) + " (" + code + ")");
    return open;
}

std::vector<std::string> usersOfRegister(const std::string& code)
{
    std::vector<std::string> users;
    const auto named = [&code](const std::string& r) { return platform::compareTextNoCase(r, platform::CLIP(code)) == 0; };
    for (const RunningUser& r : otherRunningEntries())
        if (std::any_of(r.registers.begin(), r.registers.end(), named))
            users.push_back(copyNamed(r.user, stationOf(r.file)));
    return users;
}

std::string ds_CurrentlyLoggedInEx(std::vector<std::string>& list)
{
    list.clear();
    std::string text = ds_CurrentName(own().app);
    list.push_back(text);
    for (const std::string& name : otherRunningUsers()) {
        list.push_back(name);
        text += ", " + name;
    }
    std::sort(list.begin(), list.end(),
              [](const std::string& a, const std::string& b) { return platform::compareTextNoCase(a, b) < 0; });
    return text;
}

std::string ds_CurrentlyLoggedIn(long options, long show)
{
    using namespace platform;
    std::vector<std::string> names;
    std::string text = ds_CurrentlyLoggedInEx(names);
    if (show == 0 && (options & 0x8000)) return text;
    long period = 15;
    const std::string section = "ds_CurrentlyLoggedIn";
    auto rows = std::make_shared<FunctionListSource>([&] { return int(names.size()); },
                                                     [&](int row, int) { return names[std::size_t(row - 1)]; });
    // The list's one column holds 40 characters of a name, capitals and
    // all, in the library's font: the window, its sheet and its list are
    // wider than a 160-unit column would need by the difference, and the
    // logo and OK keep their places at the right.
    constexpr int Column = 240, Wider = Column - 160;
    Window w(WINDOW("System Monitor Window").at(0, 0, 190 + Wider, 150).center().timer(int(period * 100)).controls({
        IMAGE("~GarDix2.Ico").at(166 + Wider, 128, 16, 16).name("?Logo"),
        SHEET({TAB("Tab 1", {
                   LIST().at(10, 20, 166 + Wider, 80).name("?List")
                       .format(std::to_string(Column) + "L(2)|M~" +
                               ds_TranslateText(section, "Users currently logged in", "?InlistFormat1") + "~@s40@")
                       .from(rows),
               }).name("?Tab1")}).at(4, 4, 182 + Wider, 104).name("?Sheet1"),
        STRING("Refresh Window every ").at(8, 114, 92, 10).name("?pRefresh"),
        SPIN("@n3").at(102, 112, 30, 12).name("?refresh").use(USE(period)).range(1, 255),
        STRING("seconds").at(136, 114, 40, 10).name("?pSeconds"),
        BUTTON("Ok").at(110 + Wider, 130, 50, 14).name("?Ok").isDefault(),
    }));
    const int list = w.FEQ("?List"), spin = w.FEQ("?refresh"), ok = w.FEQ("?Ok");
    w.OPEN();
    dressWindow(w, section, "window", 4, {"Sheet1", "Tab1", "pRefresh", "pSeconds", "Ok"});
    while (w.ACCEPT()) {
        if (helpEvent(w)) continue;
        const int event = EVENT(), field = FIELD();
        if (event == Event::Timer) {
            text = ds_CurrentlyLoggedInEx(names);
            w.DISPLAY(list);
        } else if (field == spin && (event == Event::Accepted || event == Event::NewSelection)) {
            w.UPDATE(spin);
            period = std::clamp(period, 1L, 255L);
            w.setProp(0, Prop::Timer, int(period * 100));
        } else if (event == Event::Rejected) {
            tellRejected(w);
        } else if (field == ok && event == Event::Accepted) {
            w.POST(Event::CloseWindow);
        }
    }
    return text;
}

void resetLoggedInState() { withdrawSession(); }

}  // namespace security
