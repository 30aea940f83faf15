// Password hashes, password changes and auto-login token files.
#include "security/passwords.h"

#include "security/security_open.h"
#include "security/sessions.h"

#include "platform/files/keyed_file.h"
#include "platform/files/transaction.h"
#include "platform/system/machine.h"
#include "platform/system/paths.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/text.h"

#include <sodium.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace security {

namespace {

using platform::ERRORCODE;

// Writes two hex digits per byte. sodium_bin2hex also writes a terminating NUL, hence the size + 1
// that reaches the string's own terminator slot. For example, 9 bytes give 18 characters.
std::string toHex(const unsigned char* bytes, std::size_t n)
{
    std::string out(n * 2, '0');
    sodium_bin2hex(out.data(), out.size() + 1, bytes, n);
    return out;
}

long long nowSeconds()
{
    // Wall-clock seconds since the epoch. Token expiry is stamped and checked with this, so a
    // change of the system clock moves a token's window.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The private directory of token files: created 0700, and refused when it is
// not a directory of this user that others cannot reach.
std::string tokenDirectory()
{
    // Uses the runtime directory when it is set and non-empty, else the Windows directory. mkdir's
    // result is ignored because an existing directory is judged by the checks below.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string dir = runtime && *runtime ? std::string(runtime) + "/tarvel-al"
                                          : platform::toUtf8(platform::windowsDirectory()) + "/al";
    ::mkdir(dir.c_str(), 0700);
    struct stat st {};
    // lstat does not follow a link, so a symlink in the directory's place fails S_ISDIR. Any group
    // or other permission bit also refuses it. "" tells callers to give up.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
        (st.st_mode & 077) != 0)
        return {};
    return dir;
}

bool plainName(std::string_view name)
{
    // 35 characters are "al-" plus 32 hex digits, the form ds_Run makes from 16 random bytes.
    // Anything else, such as a name with a slash, is refused before a path is built from it.
    if (name.size() != 35 || name.substr(0, 3) != "al-") return false;
    for (char c : name.substr(3))
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

}  // namespace

std::string hashPassword(std::string_view password)
{
    if (sodium_init() < 0) return {};
    // Upper-casing before hashing is what makes passwords compare without regard to case.
    const std::string upper = platform::UPPER(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, upper.data(), upper.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return out;
}

bool verifyPassword(const OperatorRecord& record, std::string_view typed)
{
    // A user group is refused before any hashing.
    if (record.USERGROUP() == -1) return false;
    // CLIP drops the blank padding of the fixed 128-byte PASSWORD field.
    const std::string hash = platform::CLIP(record.PASSWORD().toText());
    if (hash.empty() || sodium_init() < 0) return false;
    const std::string upper = platform::UPPER(typed);
    return crypto_pwhash_str_verify(hash.c_str(), upper.data(), upper.size()) == 0;
}

namespace {

const std::string& unknownLoginHash()
{
    // Built once per process from 16 random bytes. Later calls reuse it, so only the first call
    // pays for the hash.
    static const std::string hash = [] {
        unsigned char bytes[16];
        randombytes_buf(bytes, sizeof bytes);
        return hashPassword(std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
    }();
    return hash;
}

}  // namespace

void prepareUnknownLoginCheck()
{
    // randombytes_buf inside the hash needs sodium initialised, so the hash is made only after a
    // successful init.
    if (sodium_init() >= 0) (void)unknownLoginHash();
}

bool verifyUnknownLogin(std::string_view typed)
{
    if (sodium_init() < 0) return false;
    const std::string& hash = unknownLoginHash();
    const std::string upper = platform::UPPER(typed);
    // The same work as a known login's check, whose outcome cannot matter.
    [[maybe_unused]] const int outcome = crypto_pwhash_str_verify(hash.c_str(), upper.data(), upper.size());
    // The check's outcome is discarded, so an unknown login always fails after the same work.
    return false;
}

std::string loginDigest(std::string_view login)
{
    // One login is usually asked about several times in a row (the wait
    // before an attempt, then its outcome): the last answer is kept.
    static std::string lastLogin, lastDigest;
    // Clipped and upper-cased first, so "admin " and "ADMIN" share one digest and one cached
    // answer.
    const std::string key = platform::UPPER(platform::CLIP(login));
    if (!lastDigest.empty() && key == lastLogin) return lastDigest;
    // A fixed salt: every station must find the same counter.
    static constexpr unsigned char salt[crypto_pwhash_SALTBYTES] = {'T', 'A', 'R', 'V', 'E', 'L', ' ', 'l',
                                                                    'o', 'g', 'i', 'n', ' ', 'c', 'n', 't'};
    unsigned char digest[crypto_pwhash_BYTES_MIN];
    if (sodium_init() < 0 ||
        crypto_pwhash(digest, sizeof digest, key.data(), key.size(), salt, crypto_pwhash_OPSLIMIT_INTERACTIVE,
                      crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    lastLogin = key;
    // crypto_pwhash_BYTES_MIN is 16, but only the first 9 bytes are kept: 18 hex digits. On
    // failure "" is returned and the cache keeps its last entry.
    lastDigest = toHex(digest, 9);
    return lastDigest;
}

// A date of 0 marks a password its user did not choose.
bool mustChangePassword(const OperatorRecord& record) { return record.LASTPASSWORDCHANGEDATE() == 0; }

int putPasswordHash(long operatorNumber, const std::string& hash)
{
    if (hash.empty()) return 2;
    platform::KeyedFile& ope = ds_Operators();
    OperatorRecord::View o(ope.record(), ope.buffer().memos);
    // CLEAR empties the buffer so that only NUMBER is set for the GET on OPE:NUMBERKEY.
    ope.CLEAR();
    o.NUMBER() = operatorNumber;
    ope.GET(ope.KEY("OPE:NUMBERKEY"));
    // A missing number and a group both give 1. Any other read error gives 2 below.
    if (ERRORCODE() == platform::err::RecordNotFound || (ERRORCODE() == 0 && o.USERGROUP() == -1)) return 1;
    if (ERRORCODE() != 0) return 2;
    o.PASSWORD() = hash;
    o.LASTPASSWORDCHANGEDATE() = platform::TODAY();
    // PUT writes back the whole buffer just read, with only the hash and the date changed.
    ope.PUT();
    return ERRORCODE() == 0 ? 0 : 2;
}

int setPassword(long operatorNumber, std::string_view newPassword)
{
    // Hashing is slow, so doing it first keeps the transaction short.
    const std::string hash = hashPassword(newPassword);   // slow: before the transaction
    if (hash.empty()) return 2;
    platform::KeyedFile& ope = ds_Operators();
    SecurityUse use(ope);
    platform::TransactionGuard t(2, {&ope});
    if (!t.ok()) return 2;
    // On 1 or 2 this returns without reaching commit.
    if (const int r = putPasswordHash(operatorNumber, hash); r != 0) return r;
    t.commit();
    return ERRORCODE() == 0 ? 0 : 2;
}

std::string ds_Run(long app)
{
    const auto session = sessionOf(app);
    if (!session || sodium_init() < 0) return {};
    const std::string dir = tokenDirectory();
    if (dir.empty()) return {};
    // 16 random bytes name the file and 32 random bytes form the token. Only the name travels on
    // the command line.
    unsigned char nameBytes[16], token[32];
    randombytes_buf(nameBytes, sizeof nameBytes);
    randombytes_buf(token, sizeof token);
    const std::string name = "al-" + toHex(nameBytes, sizeof nameBytes);
    const std::string path = dir + "/" + name;
    // O_EXCL fails if the name already exists, O_NOFOLLOW refuses a link, and 0600 leaves the file
    // to its owner.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return {};
    std::ostringstream text;
    // Five lines, read back in this order by takeAutoLoginToken. The expiry is now plus 60
    // seconds.
    text << "TARVEL-AL 1\n"
         << session->app << '\n'
         << session->op << '\n'
         << nowSeconds() + AutoLoginSeconds << '\n'
         << toHex(token, sizeof token) << '\n';
    const std::string body = text.str();
    const bool written = ::write(fd, body.data(), body.size()) == ssize_t(body.size());
    // The token bytes are wiped from the stack once written.
    sodium_memzero(token, sizeof token);
    // A short write or failed close removes the file, so no partial token is left behind.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        return {};
    }
    return " AL=" + name;
}

std::optional<AutoLogin> takeAutoLoginToken(std::string_view commandTail)
{
    // INSTRING counts from 1 and gives 0 when not found. From position p, index p + 2 is just past
    // "AL=". For example, " AL=al-…" gives 2, and substr(4) starts at "al-".
    const int at = platform::INSTRING("AL=", commandTail);
    if (at == 0) return std::nullopt;
    std::string_view rest = commandTail.substr(std::size_t(at) + 2);
    // The name runs to the next blank or to the end of the tail.
    const std::string name(rest.substr(0, rest.find(' ')));
    if (!plainName(name)) return std::nullopt;
    const std::string dir = tokenDirectory();
    if (dir.empty()) return std::nullopt;
    const std::string path = dir + "/" + name;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    // Single use: the file goes before anything is believed.
    ::unlink(path.c_str());
    struct stat st {};
    char buffer[256] = {};
    // fstat judges the file actually opened, not whatever the path names now.
    const bool privateFile = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
                             (st.st_mode & 077) == 0;
    // At most 255 bytes are read into the zeroed buffer.
    const ssize_t got = privateFile ? ::read(fd, buffer, sizeof buffer - 1) : -1;
    ::close(fd);
    if (got <= 0) return std::nullopt;
    std::istringstream in(std::string(buffer, std::size_t(got)));
    std::string magic, version, token;
    long app = 0, op = 0;
    long long expires = 0;
    if (!(in >> magic >> version >> app >> op >> expires >> token)) return std::nullopt;
    if (magic != "TARVEL-AL" || version != "1" || token.size() != 64) return std::nullopt;
    const long long now = nowSeconds();
    // An expiry further than 60 seconds ahead is refused as well as a past one. The token itself
    // must be 64 hex characters, 32 bytes.
    if (expires < now || expires > now + AutoLoginSeconds || op <= 0 || app == 0) return std::nullopt;
    return AutoLogin{app, op};
}

}  // namespace security
