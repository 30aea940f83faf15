// The security store's declarations, its directory search and its start-up.
//
// ds_SetPath, in order:
//
//   owner passwords unset? -> the settings' values (or this program's defaults)
//   path already set?      -> done
//   arguments given        -> path, language file name, language path
//   Gardix.Ini, WIN.INI    -> [Gardix] path, LanguageFile (Windows directory)
//   "HERE"/"EXEDIR"/empty  -> the shared security directory setting
//   language file          -> Windows directory + name ("Gardix.Irf")
//   language code          <- [Intl] sLanguage of the language file
#include "security/security_files.h"

#include "security/logged_in.h"
#include "security/login_windows.h"
#include "security/passwords.h"
#include "security/site_memory.h"
#include "security/users.h"

#include "security/state.h"

#include "platform/files/file_declaration.h"
#include "platform/files/same_owner_files.h"
#include "platform/system/command.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

namespace security {

namespace {

using platform::KeyFlag::Dup;
using platform::KeyFlag::Nocase;
using platform::KeyFlag::Opt;
using platform::KeyFlag::Primary;

struct PathState {
    bool set = false;
    std::string directory, languageFile, languageCode, owner1, owner2;
    bool createdThisRun = false;
    bool missing = false;   // ds_CreSec found no table and made none
};

PathState& state()
{
    static PathState s;
    return s;
}

platform::FileDeclaration declare(std::string label, const platform::RecordLayout& layout, bool owned)
{
    platform::FileDeclaration d(std::move(label), layout.prefix());
    d.layout(layout);
    d.version(1).create();
    if (owned) d.encrypt();
    return d;
}

platform::FileDeclaration operatorsDeclaration()
{
    platform::FileDeclaration d = declare("ds_Operators", OperatorRecord::LAYOUT(), true);
    d.key("OPE:KEY", {"OPE:SURNAME", "OPE:FIRSTNAME"}, Nocase | Opt);
    d.key("OPE:LOGINKEY", {"OPE:LOGIN"}, Primary | Nocase | Opt);
    d.key("OPE:NUMBERKEY", {"OPE:NUMBER"});
    return d;
}

platform::FileDeclaration accessDeclaration()
{
    platform::FileDeclaration d = declare("ds_Access", AccessRecord::LAYOUT(), true);
    d.key("ACC:KEY", {"ACC:APPLICATION", "ACC:OPERATOR", "ACC:HASHNUMBER"}, Primary | Nocase);
    return d;
}

platform::FileDeclaration namesDeclaration()
{
    platform::FileDeclaration d = declare("ds_Names", NamesRecord::LAYOUT(), true);
    d.key("NAM:KEY", {"NAM:APPNUMBER", "NAM:NAME"}, Primary | Nocase);
    return d;
}

platform::FileDeclaration auditDeclaration()
{
    platform::FileDeclaration d = declare("ds_AuditLog", AuditRecord::LAYOUT(), false);
    d.key("LOG:KEY", {"LOG:DATE", "LOG:TIME"}, Dup | Nocase);
    return d;
}

platform::FileDeclaration sequencesDeclaration()
{
    platform::FileDeclaration d = declare("ds_Sequences", SequenceRecord::LAYOUT(), true);
    d.key("SEQ:KEY", {"SEQ:NAME"}, Primary | Nocase);
    return d;
}

platform::FileDeclaration siteDeclaration()
{
    platform::FileDeclaration d = declare("ds_Site", SiteRecord::LAYOUT(), true);
    d.key("SIT:KEY", {"SIT:ID"}, Primary);
    return d;
}

std::string withSeparator(std::string dir)
{
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

// The data directory: Tarvel.ini [tarvel] datadir, else the user's data home.
std::string dataDirectory()
{
    std::string dir = platform::CLIP(platform::GETINI("tarvel", "datadir", "", "Tarvel.ini"));
    if (!dir.empty()) return dir;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return platform::fromUtf8(xdg) + "/tarvel";
    const char* home = std::getenv("HOME");
    return platform::fromUtf8(home ? home : ".") + "/.local/share/tarvel";
}

// The shared security directory: Tarvel.ini [tarvel] securitydir, else the
// data directory. Created when missing, except a data directory named in
// Tarvel.ini: that is never made (start-up tells that it is not there).
std::string sharedSecurityDirectory()
{
    std::string dir = platform::CLIP(platform::GETINI("tarvel", "securitydir", "", "Tarvel.ini"));
    const bool namedDataDirectory =
        dir.empty() && !platform::CLIP(platform::GETINI("tarvel", "datadir", "", "Tarvel.ini")).empty();
    if (dir.empty()) dir = dataDirectory();
    std::error_code ignored;
    if (!namedDataDirectory) std::filesystem::create_directories(platform::resolvePath(dir), ignored);
    return dir;
}

bool isDirectoryWord(std::string_view value)
{
    const std::string up = platform::UPPER(platform::CLIP(value));
    return up.empty() || up == "HERE" || up == "EXEDIR";
}

void nameTables(const std::string& directory)
{
    const std::string store = directory + std::string(StoreName) + "\\!";
    ds_Operators().setName(store + "ope");
    ds_Access().setName(store + "access");
    ds_Names().setName(store + "sna");
    ds_AuditLog().setName(store + "log");
    ds_Sequences().setName(store + "seq");
    ds_Site().setName(store + "site");
    const auto ownerOneTables = [] {
        return std::array{&ds_Operators(), &ds_Access(), &ds_Names(), &ds_Sequences(), &ds_Site()};
    };
    for (platform::KeyedFile* f : ownerOneTables()) f->setOwner(state().owner1);
    // One owner password protects them all: when it opens one of them, it
    // is the site's, and another that no page of opens is damaged.
    platform::setSameOwnerFiles("security store", [ownerOneTables](const platform::KeyedFile& refused) {
        std::vector<std::string> others;
        bool ours = false;
        for (const platform::KeyedFile* f : ownerOneTables()) {
            if (f->NAME() == refused.NAME()) ours = true;
            else others.push_back(f->NAME());
        }
        return ours ? others : std::vector<std::string>{};
    });
}

}  // namespace

platform::KeyedFile& ds_Operators()
{
    static platform::KeyedFile file(operatorsDeclaration());
    return file;
}
platform::KeyedFile& ds_Access()
{
    static platform::KeyedFile file(accessDeclaration());
    return file;
}
platform::KeyedFile& ds_Names()
{
    static platform::KeyedFile file(namesDeclaration());
    return file;
}
platform::KeyedFile& ds_AuditLog()
{
    static platform::KeyedFile file(auditDeclaration());
    return file;
}
platform::KeyedFile& ds_Sequences()
{
    static platform::KeyedFile file(sequencesDeclaration());
    return file;
}
platform::KeyedFile& ds_Site()
{
    static platform::KeyedFile file(siteDeclaration());
    return file;
}

bool debugSwitch() { return platform::COMMAND("/GarDbg"); }

void debugStop(const std::string& text)
{
    if (debugSwitch()) platform::STOP(text);
}

void ds_SetOwner(std::string_view owner1, std::string_view owner2)
{
    PathState& s = state();
    if (!s.owner1.empty()) return;
    s.owner1 = owner1;
    s.owner2 = owner2;
}

const std::string& ownerPassword2() { return state().owner2; }

void ds_SetPath(std::string_view path, std::string_view languageFileName, std::string_view languagePath,
                int omitPath, int omitLanguageFile, int omitLanguagePath)
{
    PathState& s = state();
    // 1. Owner passwords: settings, with this program's own defaults.
    if (s.owner1.empty()) {
        s.owner1 = platform::GETINI("owners", "Security", "", "Tarvel.ini");
        if (s.owner1.empty()) s.owner1 = "VELMORA";
        s.owner2 = platform::GETINI("owners", "LoggedIn", "", "Tarvel.ini");
        if (s.owner2.empty()) s.owner2 = "TASKO";
    }
    // 2. Once per run.
    debugStop("Pathsset = " + std::string(s.set ? "1" : "0"));
    if (s.set) return;
    s.set = true;

    // 3-4. The arguments given.
    std::string directory = omitPath ? std::string() : platform::CLIP(path);
    std::string fileName = omitLanguageFile ? std::string() : platform::CLIP(languageFileName);
    (void)languagePath;
    (void)omitLanguagePath;

    // 7, 10. The settings, only from the Windows directory.
    const bool given = !omitPath && !directory.empty();
    if (!given) directory = platform::CLIP(platform::GETINI("Gardix", "path", "", SettingsIni));
    if (fileName.empty()) fileName = platform::CLIP(platform::GETINI("Gardix", "LanguageFile", "", SettingsIni));
    if (!given && directory.empty()) directory = platform::CLIP(platform::GETINI("Gardix", "path", ""));
    if (fileName.empty()) fileName = platform::CLIP(platform::GETINI("Gardix", "LanguageFile", ""));

    // 8, 12. The words and the default name the shared security directory.
    if (isDirectoryWord(directory)) directory = sharedSecurityDirectory();
    debugStop("Using GarDix.ini setting of " + directory);

    // 13. The language file lies in the Windows directory, by a plain name.
    if (fileName.empty() || !platform::insideDirectory(platform::windowsDirectory(), fileName))
        fileName = std::string(DefaultLanguageFile);

    // 14, 16. Table names.
    s.directory = withSeparator(directory);
    nameTables(s.directory);
    // From now on a wait for a backup can tell who backs up (its entry).
    tellWaitsWhoBacksUp();

    // 17, 18. Language file and code.
    if (s.languageFile.empty()) s.languageFile = withSeparator(platform::windowsDirectory()) + fileName;
    s.languageCode = platform::GETINI("Intl", "sLanguage", "", s.languageFile);
}

void ds_EnsurePath()
{
    if (!state().set) ds_SetPath("", "", "", 1, 1, 1);
}

const std::string& securityDirectory() { return state().directory; }
const std::string& languageFile() { return state().languageFile; }
const std::string& languageCode() { return state().languageCode; }

void setLanguageFile(std::string path)
{
    state().languageFile = std::move(path);
    state().languageCode = platform::GETINI("Intl", "sLanguage", "", state().languageFile);
}

bool storeCreatedThisRun() { return state().createdThisRun; }
bool storeMissing() { return state().missing; }

void ds_CreSec()
{
    ds_EnsurePath();
    // Made now, so the first unknown login costs what a wrong password does.
    prepareUnknownLoginCheck();
    // The store's identity is not among the tables that make a store: a
    // store of an earlier version has none yet.
    platform::KeyedFile* tables[] = {&ds_Access(), &ds_AuditLog(), &ds_Names(), &ds_Operators(), &ds_Sequences()};
    int missing = 0;
    for (platform::KeyedFile* f : tables) {
        if (f->isOpen()) continue;
        f->OPEN(platform::AccessMode::Shared);
        if (platform::ERRORCODE() == 0) f->CLOSE();
        else if (platform::ERRORCODE() == platform::err::FileNotFound) ++missing;
    }
    // Only a store with none of its tables is new; any other error is
    // reported when the table is next opened for use. A station that has
    // logged in here before never makes a new store, nor does one that finds
    // data of the site: the old store is to be restored, and the start that
    // is refused for it leaves nothing behind.
    if (missing == 0) removeOldFailureCounters();
    if (missing != int(std::size(tables))) return;
    if (!rememberedIdentity().empty() || !siteDataFound().empty()) {
        state().missing = true;
        return;
    }
    for (platform::KeyedFile* f : tables) f->CREATE();
    giveStoreIdentity();
    state().createdThisRun = true;
}

void ds_BuildKeys(std::string_view environmentFile, int omitEnvironmentFile)
{
    (void)environmentFile;
    (void)omitEnvironmentFile;   // keys compare through the one fixed upper-case map
    ds_EnsurePath();
    struct Table {
        platform::KeyedFile* file;
        const char* name;
    };
    for (const Table& t : {Table{&ds_Operators(), "ds_Operators"}, Table{&ds_Names(), "ds_Names"},
                           Table{&ds_Access(), "ds_Access"}}) {
        const bool wasOpen = t.file->isOpen();
        if (wasOpen) t.file->CLOSE();
        t.file->SEND("FullBuild=ON");
        t.file->OPEN(platform::AccessMode::Exclusive);
        if (platform::ERRORCODE() != 0) {
            platform::MESSAGE(" Error opening " + std::string(t.name) + " : " +
                              std::to_string(platform::ERRORCODE()) + " " + platform::ERROR());
        } else {
            // Only a table that opened is rebuilt.
            t.file->BUILD();
            if (platform::ERRORCODE() != 0)
                platform::MESSAGE(" Error building " + std::string(t.name) + " : " +
                                  std::to_string(platform::ERRORCODE()) + " " + platform::ERROR());
            t.file->CLOSE();
        }
        t.file->SEND("FullBuild=OFF");
        if (wasOpen) t.file->OPEN(platform::AccessMode::Shared);
    }
}

std::string scrambleText(std::string_view text, std::uint32_t key)
{
    std::string buffer(256, ' ');
    std::memcpy(buffer.data(), text.data(), std::min<std::size_t>(text.size(), 256));
    const std::size_t length = platform::CLIP(buffer).size();
    for (std::size_t word = 0; word * 4 < length; ++word) {
        for (int b = 0; b < 4; ++b)
            buffer[word * 4 + b] = char(std::uint8_t(buffer[word * 4 + b]) ^ std::uint8_t(key >> (8 * b)));
    }
    return buffer;
}

void resetSecurityState()
{
    resetLoggedInState();
    resetLoginState();
    resetSessionState();
    resetAuditState();
    resetTextState();
    resetUseCounts();
    for (platform::KeyedFile* f : {&ds_Operators(), &ds_Access(), &ds_Names(), &ds_AuditLog(), &ds_Sequences(), &ds_Site()})
        if (f->isOpen()) f->CLOSE();
    state() = PathState{};
}

}  // namespace security
