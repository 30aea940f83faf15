// Signed program updates (see update_signature.h).
#include "upgrade/update_signature.h"

#include "platform/system/ini.h"
#include "platform/system/whole_file.h"
#include "platform/values/text.h"

#include <sodium.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace upgrade {

using namespace platform;

namespace {

constexpr const char* VersionWord = "version ";
constexpr const char* SignatureWord = "signature ";

// The exact length is demanded first, so a key or signature with extra or missing digits is
// refused rather than partly read; the decoded length must then equal size too.
bool fromHex(const std::string& hexText, unsigned char* bytes, std::size_t size)
{
    std::size_t length = 0;
    return hexText.size() == 2 * size &&
           sodium_hex2bin(bytes, size, hexText.data(), hexText.size(), nullptr, &length, nullptr) == 0 &&
           length == size;
}

// sodium_bin2hex writes a terminating NUL, hence the extra byte that pop_back removes; the digits
// come out in lower case.
std::string toHex(const unsigned char* bytes, std::size_t size)
{
    std::string text(2 * size + 1, '\0');
    sodium_bin2hex(text.data(), text.size(), bytes, size);
    text.pop_back();
    return text;
}

std::string trimmed(std::string text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.back())) text.pop_back();
    text.erase(text.begin(), std::find_if(text.begin(), text.end(), [&](char c) { return !blank(c); }));
    return text;
}

// A line as sha256sum writes it: 64 lower-case hex digits, a space, then a space or '*' mode mark,
// and from position 66 a plain file name; upper-case hex fails.
bool hashLine(const std::string& line)
{
    return line.size() > 66 && line[64] == ' ' && (line[65] == ' ' || line[65] == '*') &&
           std::all_of(line.begin(), line.begin() + 64,
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }) &&
           plainUpdateFileName(line.substr(66));
}

// O_EXCL refuses an existing file and O_NOFOLLOW a link at the path; fchmod then sets the mode
// exactly, whatever the umask did to the mode given to open.
bool writeNewFile(const std::string& path, const std::string& text, unsigned mode, std::string& problem)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        problem = path + (errno == EEXIST ? " exists already: a key is never replaced" : " cannot be made");
        return false;
    }
    const bool written = ::fchmod(fd, mode) == 0 && ::write(fd, text.data(), text.size()) == ssize_t(text.size()) &&
                         ::fsync(fd) == 0;
    // A short write, a failed fsync or a failed close removes the half-made file, so a caller
    // never finds a partial key.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        problem = path + " cannot be written";
        return false;
    }
    return true;
}

}  // namespace

bool plainUpdateFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

std::string stationUpdateKey(const std::string& localDirectory)
{
    // The INI setting wins; the file beside the program is read only when the setting is blank and
    // a directory was given.
    std::string key = trimmed(GETINI("tarvel", "updatekey", "", TarvelIni));
    if (key.empty() && !CLIP(localDirectory).empty()) {
        std::string bytes;
        std::string dir = CLIP(localDirectory);
        if (dir.back() != '/' && dir.back() != '\\') dir += '/';
        if (readWholeFile(dir + UpdatePublicKeyFile, bytes) == WholeFileRead::Read) key = trimmed(bytes);
    }
    unsigned char raw[crypto_sign_PUBLICKEYBYTES];
    // Whatever the source, the text is returned only when it decodes to exactly
    // crypto_sign_PUBLICKEYBYTES bytes.
    return fromHex(key, raw, sizeof raw) ? key : std::string();
}

bool verifyUpdateManifest(const std::string& text, const std::string& publicKey, UpdateManifestContents& contents,
                          std::string& problem)
{
    // Cleared first, so a failed check never leaves earlier contents behind.
    contents = {};
    if (sodium_init() < 0) {
        problem = "the signature cannot be checked";
        return false;
    }
    unsigned char key[crypto_sign_PUBLICKEYBYTES];
    if (!fromHex(publicKey, key, sizeof key)) {
        problem = "this station holds no update key (Tarvel.ini [tarvel] updatekey, or " +
                  std::string(UpdatePublicKeyFile) + " beside the program)";
        return false;
    }
    // The signature line is the last; it signs every byte before it.
    std::size_t end = text.size();
    // The final newline is stepped over so the last line is found; lineStart is where that line
    // begins, and every byte before it is what was signed. Example: "version 5\nsignature ...\n"
    // signs its first 10 bytes.
    if (end > 0 && text[end - 1] == '\n') --end;
    const std::size_t start = text.rfind('\n', end == 0 ? 0 : end - 1);
    const std::size_t lineStart = start == std::string::npos ? 0 : start + 1;
    const std::string last = text.substr(lineStart, end - lineStart);
    unsigned char signature[crypto_sign_BYTES];
    if (last.rfind(SignatureWord, 0) != 0) {
        problem = "the update manifest is not signed";
        return false;
    }
    // The signature covers text[0, lineStart), the same bytes signUpdateManifest signs, including
    // the newline it ensures before the signature line.
    if (!fromHex(trimmed(last.substr(std::strlen(SignatureWord))), signature, sizeof signature) ||
        crypto_sign_verify_detached(signature, reinterpret_cast<const unsigned char*>(text.data()), lineStart, key) !=
            0) {
        problem = "the update manifest's signature does not match this station's update key";
        return false;
    }
    std::istringstream lines(text.substr(0, lineStart));
    std::string line;
    for (int n = 1; std::getline(lines, line); ++n) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (n == 1) {
            const std::string number = line.rfind(VersionWord, 0) == 0 ? line.substr(std::strlen(VersionWord)) : "";
            if (number.empty() || number.size() > 18 || number.find_first_not_of('0') == std::string::npos ||
                !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                problem = "the update manifest has no version";
                contents = {};
                return false;
            }
            contents.version = std::stoll(number);
        } else if (hashLine(line)) {
            // Keys are upper-cased names, so names differing only in case collapse into one entry
            // and the later line's hash wins.
            contents.files[UPPER(line.substr(66))] = line.substr(0, 64);
        } else {
            problem = "the update manifest is damaged at line " + std::to_string(n);
            contents = {};
            return false;
        }
    }
    if (contents.version <= 0) {
        problem = "the update manifest has no version";
        contents = {};
        return false;
    }
    return true;
}

bool makeUpdateKeyPair(const std::string& secretPath, const std::string& publicPath, std::string& problem)
{
    if (sodium_init() < 0) {
        problem = "no random source";
        return false;
    }
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES], secretKey[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(publicKey, secretKey);
    // The secret key is zeroed as soon as its hex text exists; the public key is written only
    // after the secret file is in place.
    const std::string secretText = toHex(secretKey, sizeof secretKey) + "\n";
    sodium_memzero(secretKey, sizeof secretKey);
    if (!writeNewFile(secretPath, secretText, 0600, problem)) return false;
    if (!writeNewFile(publicPath, toHex(publicKey, sizeof publicKey) + "\n", 0644, problem)) {
        ::unlink(secretPath.c_str());
        return false;
    }
    return true;
}

bool signUpdateManifest(const std::string& text, const std::string& secretPath, std::string& signedText,
                        std::string& problem)
{
    std::string keyText;
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // keyText is wiped on both paths because it holds the secret key in hex.
    if (sodium_init() < 0 || readWholeFile(secretPath, keyText) != WholeFileRead::Read ||
        !fromHex(trimmed(keyText), secretKey, sizeof secretKey)) {
        sodium_memzero(keyText.data(), keyText.size());
        problem = secretPath + " holds no update secret key";
        return false;
    }
    sodium_memzero(keyText.data(), keyText.size());
    unsigned char signature[crypto_sign_BYTES];
    std::string body = text;
    // A newline is ensured so the signature starts its own line, and the signature covers that
    // newline, matching where verifyUpdateManifest ends the signed bytes. Empty text stays empty
    // and gives a manifest that verification refuses for lack of a version.
    if (!body.empty() && body.back() != '\n') body += '\n';
    crypto_sign_detached(signature, nullptr, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                         secretKey);
    sodium_memzero(secretKey, sizeof secretKey);
    signedText = body + SignatureWord + toHex(signature, sizeof signature) + "\n";
    return true;
}

}  // namespace upgrade
