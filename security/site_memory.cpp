// The store's identity and the station's record of the sites it used.
//
// The identity table is read and written here with plain opens, never
// through the open routine: a store without it (an earlier version's, or
// one that is missing) is an answer here, not a reason to end the program.
#include "security/site_memory.h"

#include "security/security_files.h"
#include "security/sessions.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/ini.h"
#include "platform/system/paths.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <sodium.h>

namespace security {

namespace {

using platform::ERRORCODE;
using platform::KeyedFile;
namespace err = platform::err;

constexpr std::string_view SitesSection = "Sites";

std::string hex(const unsigned char* bytes, std::size_t n)
{
    std::string out(n * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), bytes, n);
    out.pop_back();
    return out;
}

// The security directory as this station names it: absolute, normalised,
// without a trailing separator. Links are not resolved, so a directory
// swapped for a link on the share is still the directory recorded.
std::string directoryName()
{
    std::string dir = platform::resolvePath(platform::CLIP(securityDirectory())).lexically_normal().string();
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return platform::programText(dir);
}

// The key of a directory in [Sites]: a digest, since a path may hold
// characters a key cannot.
std::string siteKey(const std::string& directory)
{
    unsigned char digest[16];
    crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(directory.data()),
                       directory.size(), nullptr, 0);
    return hex(digest, sizeof digest);
}

// Opens the identity table for this function's use; false when it cannot
// be opened (err carries why). Closes it again when it was not open before.
class SiteUse {
public:
    SiteUse() : wasOpen_(ds_Site().isOpen())
    {
        if (!wasOpen_) ds_Site().OPEN(platform::AccessMode::Shared);
        ok_ = wasOpen_ || ERRORCODE() == 0;
    }
    ~SiteUse()
    {
        if (ok_ && !wasOpen_) ds_Site().CLOSE();
    }
    bool ok() const { return ok_; }

private:
    bool wasOpen_, ok_ = false;
};

// The first identity stored; empty when none.
std::string firstIdentity()
{
    KeyedFile& site = ds_Site();
    SiteRecord::View s(site.record(), site.buffer().memos);
    site.SET();
    site.NEXT();
    return ERRORCODE() == 0 ? platform::CLIP(s.ID().toText()) : std::string();
}

}  // namespace

std::string storeIdentity()
{
    ds_EnsurePath();
    SiteUse use;
    return use.ok() ? firstIdentity() : std::string();
}

bool giveStoreIdentity()
{
    ds_EnsurePath();
    KeyedFile& site = ds_Site();
    if (!site.isOpen()) {
        site.OPEN(platform::AccessMode::Shared);
        if (ERRORCODE() == err::FileNotFound) site.CREATE();
        else if (ERRORCODE() == 0) site.CLOSE();
    }
    SiteUse use;
    if (!use.ok()) return false;
    platform::TransactionGuard t(2, {&site});
    if (!t.ok()) return false;
    if (!firstIdentity().empty()) return true;   // another station gave it one
    unsigned char id[16];
    randombytes_buf(id, sizeof id);
    site.CLEAR();
    SiteRecord::View(site.record(), site.buffer().memos).ID() = hex(id, sizeof id);
    site.ADD();
    if (ERRORCODE() != 0) return false;
    t.commit();
    return ERRORCODE() == 0;
}

std::string rememberedIdentity()
{
    ds_EnsurePath();
    const std::string directory = directoryName();
    const std::string entry = platform::CLIP(platform::GETINI(SitesSection, siteKey(directory), "", platform::TarvelIni));
    const std::size_t blank = entry.find(' ');
    // The entry names its directory: one that names another is no record.
    if (blank == std::string::npos || entry.substr(blank + 1) != directory) return {};
    return entry.substr(0, blank);
}

SiteCheck checkSite()
{
    const std::string remembered = rememberedIdentity();
    if (remembered.empty()) return SiteCheck::NeverUsed;
    ds_EnsurePath();
    SiteUse use;
    // A missing identity table is a store to restore; one that is there
    // but cannot be opened is a file error, told as such by the caller.
    if (!use.ok()) return ERRORCODE() == err::FileNotFound ? SiteCheck::Other : SiteCheck::Unreadable;
    return firstIdentity() == remembered ? SiteCheck::Same : SiteCheck::Other;
}

void rememberSiteAfterLogin(long app)
{
    if (!rememberedIdentity().empty()) return;
    std::string identity = storeIdentity();
    if (identity.empty()) {
        const auto session = sessionOf(app);
        if (!session || session->level != Level::Supervisor || !giveStoreIdentity()) return;
        identity = storeIdentity();
    }
    if (identity.empty()) return;
    const std::string directory = directoryName();
    platform::PUTINI(SitesSection, siteKey(directory), identity + " " + directory, platform::TarvelIni);
}

}  // namespace security
