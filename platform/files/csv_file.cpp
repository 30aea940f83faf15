// Comma-delimited text files (see csv_file.h).
#include "platform/files/csv_file.h"

#include "platform/system/paths.h"
#include "platform/system/temporary_files.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"
#include "platform/values/text.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

template <typename T>
T readLE(const char* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A packed decimal as text with exactly `places` decimals.
// Where a packed field keeps its sign: DECIMAL in the first nibble,
// PDECIMAL in the last.
enum class SignAt { FirstNibble, LastNibble };

// Nibble k is the high half of byte k/2 when k is even and the low half when k is odd, and any
// digit nibble above 9 is read as 9. With the sign first (DECIMAL), any nonzero first nibble means
// negative and the other 2*size-1 nibbles are digits. With the sign last (PDECIMAL), 0xD or 0xB
// means negative. For example, a DECIMAL(9,2) of size 5 gives sign 1 and the digits "000015050",
// which becomes "-150.50".
std::string decimalText(const char* p, std::uint32_t size, int places, SignAt sign)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    auto nib = [&](std::uint32_t k) { return (k % 2 == 0) ? (u[k / 2] >> 4) : (u[k / 2] & 0x0F); };
    std::string digits;
    bool negative;
    if (sign == SignAt::FirstNibble) {
        negative = nib(0) != 0;
        for (std::uint32_t k = 1; k < 2 * size; ++k) digits.push_back(char('0' + std::min(9, nib(k))));
    } else {
        const int s = nib(2 * size - 1);
        negative = s == 0xD || s == 0xB;
        for (std::uint32_t k = 0; k + 1 < 2 * size; ++k) digits.push_back(char('0' + std::min(9, nib(k))));
    }
    // This makes sure the whole part keeps at least one digit. For example, one digit "5" with
    // places 2 is padded to "005", which gives the whole part "0" and the fraction "05".
    if (int(digits.size()) <= places) digits.insert(0, std::size_t(places + 1) - digits.size(), '0');
    std::string whole = digits.substr(0, digits.size() - std::size_t(places));
    const std::string fraction = digits.substr(digits.size() - std::size_t(places));
    const auto first = whole.find_first_not_of('0');
    // Leading zeros are stripped, and a whole part that is all zeros becomes "0".
    whole = first == std::string::npos ? "0" : whole.substr(first);
    // A value that prints as zero loses its sign, so no "-0.00" is written, while "-0.05" keeps
    // its "-".
    const bool zero = whole == "0" && fraction.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero) ? "-" : "";
    out += whole;
    if (places > 0) out += "." + fraction;
    return out;
}

// Only trailing blanks are cut and each double quote is written twice. For example, the text ab"c
// followed by two blanks becomes "ab""c".
std::string quoted(std::string_view text)
{
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// A field reaching past the image gives empty text, so the line still has its comma slot. Text
// fields quote all n bytes as one text, while the numeric cases read from the field's first bytes.
std::string fieldText(const FieldInfo& f, const std::string& image)
{
    const std::uint32_t n = fieldBytes(f);
    if (f.offset + n > image.size()) return {};
    const char* p = image.data() + f.offset;
    switch (f.type) {
    case FieldType::String: return quoted(std::string_view(p, n));
    case FieldType::CString: return quoted(std::string_view(p, ::strnlen(p, n)));
    case FieldType::PString:
        // The length byte is clamped to the n-1 bytes after it. For example, a length of 200 in a
        // PSTRING of 10 bytes yields 9 characters.
        return quoted(std::string_view(p + 1, std::min<std::size_t>(static_cast<unsigned char>(p[0]), n ? n - 1 : 0)));
    case FieldType::Decimal: return decimalText(p, f.size, f.places, SignAt::FirstNibble);
    case FieldType::PDecimal: return decimalText(p, f.size, f.places, SignAt::LastNibble);
    case FieldType::Byte: return std::to_string(static_cast<unsigned char>(p[0]));
    case FieldType::Short: return std::to_string(readLE<std::int16_t>(p));
    case FieldType::UShort: return std::to_string(readLE<std::uint16_t>(p));
    case FieldType::Long:
    // DATE and TIME are written as their four raw bytes read as one signed 32-bit integer.
    case FieldType::Date:
    case FieldType::Time: return std::to_string(readLE<std::int32_t>(p));
    case FieldType::ULong: return std::to_string(readLE<std::uint32_t>(p));
    case FieldType::SReal:
    case FieldType::Real: {
        // SREAL is widened to double before the shortest round-trip text is taken, so 0.1f is
        // written as 0.10000000149011612.
        const double v = f.type == FieldType::Real ? readLE<double>(p) : double(readLE<float>(p));
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v);
        return std::string(buf, r.ptr);
    }
    // line() already skips these rows, so their empty text is never written.
    case FieldType::Group:
    case FieldType::Memo: return {};
    }
    return {};
}

// What a missing name means: a file that is not there, or (when creating
// one) a directory that is not.
enum class Missing { File, Path };

// A link refused by O_NOFOLLOW reports ELOOP, so it maps to AccessDenied. Any code not listed
// falls through to setFileError with errno and its system text.
void setOsError(int e, Missing missing)
{
    if (e == ENOENT) setError(missing == Missing::Path ? err::PathNotFound : err::FileNotFound);
    else if (e == ENOTDIR) setError(err::PathNotFound);
    else if (e == EACCES || e == EPERM || e == EROFS || e == ELOOP || e == EISDIR) setError(err::AccessDenied);
    else setFileError(e, std::strerror(e));
}

}  // namespace

CsvFile::CsvFile(FileDeclaration decl, std::string diskName) : decl_(std::move(decl)), diskName_(std::move(diskName)) {}

CsvFile::~CsvFile() { CLOSE(); }

std::string CsvFile::path() const { return platform::resolvePath(diskName_).string(); }

// Each logical thread of a threaded declaration gets its own buffer, and any other declaration
// shares slot 0. A slot outside 0..64 falls back to 0. A buffer is made on first use, zero-filled,
// with its String fields blanked.
std::string& CsvFile::record()
{
    const int slot = decl_.isThreaded() ? THREAD() : 0;
    auto& b = buffers_[std::size_t(slot < 0 || slot > 64 ? 0 : slot)];
    if (!b) {
        b = std::make_unique<std::string>();
        *b = std::string(decl_.recordLength(), '\0');
        std::string& r = *b;
        for (const FieldInfo& f : decl_.fieldRows())
            if (f.type == FieldType::String && !f.overlay) std::memset(r.data() + f.offset, ' ', fieldBytes(f));
    }
    return *b;
}

void CsvFile::CLEAR()
{
    std::string& r = record();
    r.assign(decl_.recordLength(), '\0');
    for (const FieldInfo& f : decl_.fieldRows()) {
        // Overlays are skipped so that blanking does not overwrite the bytes of the field they
        // share. Rows that run past the record are skipped too.
        if (f.overlay || f.offset + fieldBytes(f) > r.size()) continue;
        if (f.type == FieldType::String) std::memset(r.data() + f.offset, ' ', fieldBytes(f));
        // The last byte of each PDECIMAL element is set to 0x0F, a zero digit followed by the
        // positive sign nibble, so the element reads as positive zero.
        if (f.type == FieldType::PDecimal)
            for (std::uint32_t e = 0; e < fieldElements(f); ++e) r[f.offset + (e + 1) * f.size - 1] = 0x0F;
    }
}

// CREATE leaves the file closed, so OPEN must follow before ADD.
void CsvFile::CREATE()
{
    clearError();
    if (isOpen()) {
        setError(err::AccessDenied);
        return;
    }
    // A new file under a name nobody can guess, renamed over the name: a link
    // planted where the export goes is replaced, never followed.
    const std::string target = path();
    std::filesystem::path temp;
    const int fd = createBeside(target, temp);
    if (fd < 0) {
        setOsError(errno, Missing::Path);
        return;
    }
    // Renamed while open: the temporary stays locked until it has its name.
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        // errno is saved before unlink(), which may overwrite it.
        const int e = errno;
        ::unlink(temp.c_str());
        setOsError(e, Missing::Path);
    }
    ::close(fd);
}

void CsvFile::OPEN()
{
    clearError();
    if (isOpen()) {
        setError(err::FileAlreadyOpen);
        return;
    }
    // Without O_CREAT a missing file fails with ENOENT, which maps to FileNotFound. O_APPEND puts
    // every write at the current end of the file.
    fd_ = ::open(path().c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0) setOsError(errno, Missing::File);
}

void CsvFile::CLOSE()
{
    // CLOSE can be called any number of times, since fd_ goes back to -1.
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

void CsvFile::REMOVE()
{
    clearError();
    if (isOpen()) {
        setError(err::AccessDenied);
        return;
    }
    if (::unlink(path().c_str()) != 0) setOsError(errno, Missing::File);
}

// A comma goes before every written field except the first. A declaration whose rows are all
// skipped gives just CR LF.
std::string CsvFile::line(const std::string& image) const
{
    std::string out;
    bool first = true;
    for (const FieldInfo& f : decl_.fieldRows()) {
        if (f.type == FieldType::Group || f.type == FieldType::Memo || f.overlay) continue;
        if (!first) out.push_back(',');
        first = false;
        out += fieldText(f, image);
    }
    return out + "\r\n";
}

void CsvFile::ADD()
{
    clearError();
    if (!isOpen()) {
        setError(37);
        return;
    }
    const std::string text = line(record());
    std::size_t done = 0;
    // The loop resends after a short write and retries after EINTR. If a later write fails, the
    // part already written stays in the file.
    while (done < text.size()) {
        const ssize_t n = ::write(fd_, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            setOsError(errno, Missing::File);
            return;
        }
        done += std::size_t(n);
    }
}

}  // namespace platform
