// The file upgrade converting records: a table of field changes over many
// records, the walk down the stored versions, duplicates and cut values kept
// in a backup, failures that leave the original as it was, and the password
// file's first structure.
#include "upgrade_test_support.h"

#include "model/register_settings.h"
#include "platform/system/command.h"
#include "platform/values/dates.h"
#include "platform/values/errors.h"
#include "platform/values/picture.h"
#include "upgrade/conversion.h"
#include "upgrade/record_conversion.h"
#include "upgrade/upgrade_file.h"

#include <cstring>
#include <set>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

// Tests the file upgrade's record conversion. Each file test writes an old-structure file with raw
// byte helpers, stores structure versions as history through storeHistory, then runs upgradeFile
// or convertFile with a library registered at a later version and checks the outcome, the message
// texts BoxRunner captures, the converted records, the backup of the original and, through
// directory snapshots, which files changed. One table test calls RecordConverter::CopyRec directly
// on single fields and checks the bytes and the count of values that did not fit. The walk test
// sets the command line per case and restores it at its end.
FieldInfo dimmed(FieldInfo f, std::uint16_t n)
{
    f.dims[0] = n;
    return f;
}

// Version 0 and version 1 of one file: every kind of change.
FileDeclaration oldDeclaration()
{
    // Offsets are laid out by hand and must not overlap: the fixed fields end at byte 133, while
    // the memo is written through memo() rather than through the record bytes.
    FileDeclaration d("Convert", "CNV");
    d.create().thread();
    d.fields({row("CNV:ID", FieldType::Long, 4, 0),
              row("CNV:NAME", FieldType::String, 20, 4),
              row("CNV:SHORTEN", FieldType::String, 30, 24),
              row("CNV:GONE", FieldType::String, 10, 54),
              row("CNV:AMOUNT", FieldType::Decimal, 4, 64, 2),          // DECIMAL(7,2)
              row("CNV:WHEN", FieldType::Long, 4, 68),                  // a day number
              row("CNV:COUNT", FieldType::Long, 4, 72),
              row("CNV:PRICE", FieldType::String, 12, 76),
              dimmed(row("CNV:RATES", FieldType::Decimal, 3, 88, 2), 3),  // DECIMAL(5,2) DIM(3)
              dimmed(row("CNV:TAGS", FieldType::String, 4, 97), 4),
              row("CNV:DAY", FieldType::Date, 4, 113),
              row("CNV:BIG", FieldType::Short, 2, 117),
              row("CNV:FULL", FieldType::String, 10, 119),
              row("CNV:STAMP", FieldType::Date, 4, 129),
              row("CNV:NOTES", FieldType::Memo, 100, 0)});
    // The picture lets the converter read the formatted text 1,234.50 as a number when PRICE
    // becomes a DECIMAL; the PRICE check shows it deformatted.
    d.picture("CNV:PRICE", "@n12.2");
    d.key("CNV:ID_KEY", {"CNV:ID"});
    return d;
}

FileDeclaration newDeclaration()
{
    FileDeclaration d("Convert", "CNV");
    d.create().thread();
    // A 16-byte GUID is inserted first, so every carried field moves; GONE has no counterpart, and
    // ADDED and BORN have none in the old record, so the checks expect them to read zero.
    d.fields({row("CNV:GUID", FieldType::String, 16, 0),
              row("CNV:ID", FieldType::Long, 4, 16),
              row("CNV:NAME", FieldType::String, 30, 20),                // widened and moved
              row("CNV:SHORTEN", FieldType::String, 5, 50),              // narrowed
              row("CNV:AMOUNT", FieldType::Decimal, 3, 55, 1),           // DECIMAL(5,1)
              row("CNV:WHEN", FieldType::String, 10, 58),                // a date text
              row("CNV:COUNT", FieldType::String, 5, 68),
              row("CNV:PRICE", FieldType::Decimal, 5, 73, 2),            // DECIMAL(9,2)
              dimmed(row("CNV:RATES", FieldType::Decimal, 3, 78, 2), 5),  // grown
              dimmed(row("CNV:TAGS", FieldType::String, 4, 93), 2),       // shrunk
              row("CNV:DAY", FieldType::Long, 4, 101),
              row("CNV:BIG", FieldType::Byte, 1, 105),
              row("CNV:FULL", FieldType::CString, 10, 106),
              row("CNV:STAMP", FieldType::String, 8, 116),               // a date into text: not carried
              row("CNV:ADDED", FieldType::Long, 4, 124),
              row("CNV:BORN", FieldType::Date, 4, 128),
              row("CNV:NOTES", FieldType::Memo, 200, 0)});
    // WHEN turns from a day number into text, and this picture decides how the day is written.
    d.picture("CNV:WHEN", "@d6");
    d.key("CNV:ID_KEY", {"CNV:ID"});
    return d;
}

// memcpy copies the four bytes in host order and does not depend on the offset's alignment.
void putLong(std::string& r, std::size_t at, std::int32_t v) { std::memcpy(r.data() + at, &v, 4); }
std::int32_t getLong(const std::string& r, std::size_t at)
{
    std::int32_t v;
    std::memcpy(&v, r.data() + at, 4);
    return v;
}
void putText(std::string& r, std::size_t at, std::size_t len, std::string_view t)
{
    r.replace(at, len, padTo(t, len));
}
// The digit count passed is 2*len-1, so 4 bytes give the 7 digits of DECIMAL(7,2) and 3 bytes the
// 5 digits of DECIMAL(5,2).
std::string packed(std::string_view text, std::uint32_t len, int places)
{
    std::string out(len, '\0');
    TextToDecimal(text, reinterpret_cast<std::uint8_t*>(out.data()), len, int(2 * len - 1), places);
    return out;
}
// Reads the same digit count back as text with leading zeros kept, e.g. 0123.4 for five digits
// with one place.
std::string decimalText(const std::string& r, std::size_t at, std::uint32_t len, int places)
{
    return DecimalToText(reinterpret_cast<const std::uint8_t*>(r.data() + at), int(2 * len - 1), places);
}

constexpr int Records = 300;
const DayNumber Jan1st2000 = DATE(1, 1, 2000);

// Odd and even i pick values that fit and values that do not: odd records get a SHORTEN that fits
// five characters and a BIG of 300 that a BYTE cannot hold, even ones a long SHORTEN and a BIG of
// 7. Record 1 alone gets a seven-digit COUNT that five characters cannot hold.
void writeOldRecords(KeyedFile& f)
{
    for (int i = 1; i <= Records; ++i) {
        f.CLEAR();
        std::string& r = f.record();
        putLong(r, 0, i);
        putText(r, 4, 20, "Name " + std::to_string(i));
        putText(r, 24, 30, i % 2 ? "short" : "a text much longer than five");
        putText(r, 54, 10, "gone");
        r.replace(64, 4, packed(i % 2 ? "123.45" : "-12.50", 4, 2));
        putLong(r, 68, Jan1st2000 + i);
        putLong(r, 72, i == 1 ? 1234567 : i);
        putText(r, 76, 12, "1,234.50");
        for (int e = 0; e < 3; ++e) r.replace(88 + 3 * std::size_t(e), 3, packed(std::to_string(e + 1) + ".25", 3, 2));
        for (int e = 0; e < 4; ++e) putText(r, 97 + 4 * std::size_t(e), 4, "T" + std::to_string(e + 1));
        // The DATE fields hold packDate's form of the day, not the day number, so DAY and STAMP
        // both receive the packed value.
        const std::uint32_t day = packDate(Jan1st2000);
        std::memcpy(r.data() + 113, &day, 4);
        const std::int16_t big = i % 2 ? 300 : 7;
        std::memcpy(r.data() + 117, &big, 2);
        putText(r, 119, 10, "ABCDEFGHIJ");
        std::memcpy(r.data() + 129, &day, 4);
        f.memo("CNV:NOTES") = "note " + std::to_string(i);
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
}

// A history holding `versions` of the declarations (0 = old, 1 = new).
void storeHistory(const std::string& dir, const std::vector<std::pair<int, FileDeclaration>>& versions)
{
    for (const auto& [version, decl] : versions) {
        LibraryWithDrivers run;
        run.library.SetUPGPath(dir, false);
        KeyedFile f(decl);
        run.library.UsingFile(f, version, decl.label(), decl.prefix());
    }
}

TEST(RecordConversion, EveryKindOfFieldChangeOverManyRecords)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    setTestClock(DATE(6, 1, 2026), 100);
    const std::string name = dir.path() + "\\CONVERT.DAT";
    {
        KeyedFile old(oldDeclaration(), name);
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        old.STREAM();
        writeOldRecords(old);
        old.CLOSE();
    }
    storeHistory(dir.path(), {{0, oldDeclaration()}, {1, newDeclaration()}});

    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile current(newDeclaration(), name);
    run.library.UsingFile(current, 1, "Convert", "CNV");
    current.OPEN(AccessMode::Shared);
    // Before the upgrade the new structure is refused, proving the file on disk is still old.
    ASSERT_EQ(ERRORCODE(), err::InvalidRecordDeclaration);

    BoxRunner boxes;
    UpgradeOutcome outcome{};
    // BoxRunner collects the texts of message boxes raised inside the call, so their count and
    // wording can be checked.
    const auto texts = boxes.run([&] { outcome = upgradeFile(run.library, current, 0); });
    ASSERT_EQ(outcome, UpgradeOutcome::Converted);
    // Shortened texts, the decimals' cut places, the CSTRING's last character
    // and the too-large SHORT were cut: the original stays as a backup, named.
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("values did not fit"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find("CONVERT.DAT.old"), std::string::npos) << texts[0];
    {
        // The backup must still open under the old structure with every record.
        KeyedFile backup(oldDeclaration(), dir.path() + "\\CONVERT.DAT.old");
        backup.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        EXPECT_EQ(backup.RECORDS(), Records);
    }

    current.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    ASSERT_EQ(current.RECORDS(), Records);
    current.SET(current.KEY("CNV:ID_KEY"));
    std::set<std::string> guids;
    for (int i = 1; i <= Records; ++i) {
        SCOPED_TRACE(i);
        current.NEXT();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        const std::string& r = current.record();
        EXPECT_EQ(getLong(r, 16), i);
        // NAME widened from 20 to 30 bytes and moved from offset 4 to 20, its text padded to the
        // new width.
        EXPECT_EQ(r.substr(20, 30), padTo("Name " + std::to_string(i), 30));
        // Odd records' short fits five characters; even records keep only the first five.
        EXPECT_EQ(r.substr(50, 5), i % 2 ? "short" : "a tex");
        EXPECT_EQ(decimalText(r, 55, 3, 1), i % 2 ? "0123.4" : "-0012.5");   // cut, not rounded
        // WHEN's day number is written under @d6 and padded to the field's 10 characters.
        EXPECT_EQ(r.substr(58, 10), padTo(FORMAT(static_cast<long long>(Jan1st2000 + i), "@d6"), 10));
        // 1234567 as text has seven characters, so record 1 keeps 12345; other records pad, e.g.
        // 42 becomes 42 followed by three blanks.
        EXPECT_EQ(r.substr(68, 5), i == 1 ? "12345" : padTo(std::to_string(i), 5));
        // 1,234.50 becomes 1234.50 and is stored with the 7 integer digits of DECIMAL(9,2).
        EXPECT_EQ(decimalText(r, 73, 5, 2), "0001234.50");                    // deformatted first
        // RATES grows from three elements to five: the first three carry 1.25, 2.25 and 3.25, the
        // two new ones are zero.
        for (int e = 0; e < 5; ++e)
            EXPECT_EQ(decimalText(r, 78 + 3 * std::size_t(e), 3, 2), e < 3 ? "00" + std::to_string(e + 1) + ".25" : "000.00")
                << e;
        // TAGS shrinks from four elements to two, so T3 and T4 are lost.
        EXPECT_EQ(r.substr(93, 8), "T1  T2  ");
        // DAY changes from DATE to LONG and yields the plain day number again.
        EXPECT_EQ(getLong(r, 101), Jan1st2000);
        // 300 does not fit a BYTE and wraps to 44; 7 passes unchanged.
        EXPECT_EQ(std::uint8_t(r[105]), i % 2 ? 300 % 256 : 7);
        // Ten bytes hold nine characters plus the terminator, so J is dropped and counted as cut.
        EXPECT_EQ(r.substr(106, 10), std::string("ABCDEFGHI") + '\0');          // a CSTRING ends in NUL
        EXPECT_EQ(r.substr(116, 8), std::string(8, ' '));                       // a date is no text
        // ADDED and BORN had no old field, so they stay zero.
        EXPECT_EQ(getLong(r, 124), 0);
        EXPECT_EQ(getLong(r, 128), 0);
        EXPECT_EQ(current.memo("CNV:NOTES"), "note " + std::to_string(i));
        // Under this test's setup every generated GUID begins with these four characters; the full
        // sixteen must differ per record, as checked after the loop.
        EXPECT_EQ(r.substr(0, 4), "Qv7C");
        guids.insert(r.substr(0, 16));
    }
    EXPECT_EQ(guids.size(), std::size_t(Records));   // one new value per record
    current.CLOSE();
    // The day number of 1 January 2000 under the date picture.
    EXPECT_EQ(FORMAT(static_cast<long long>(Jan1st2000), "@d6"), " 1/01/2000");
}

// Single conversions the table above does not reach, value by value.
TEST(RecordConversion, PairsOfTypes)
{
    struct Case {
        const char* what;
        FieldInfo from, to;
        const char* fromPicture;
        const char* toPicture;
        std::string in;
        std::string want;
        // The count CopyRec must return of values that did not fit; an empty picture string in a
        // case means no picture is set.
        long lost;
    };
    auto longBytes = [](std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    auto realBytes = [](double v) { return std::string(reinterpret_cast<const char*>(&v), 8); };
    // Worked cases: 123.45 into two bytes keeps three digits, 3.45, and counts one loss; -7.9 as
    // REAL becomes -7; -25 into ULONG gives 25; the PSTRING's first byte, 3, makes 451 its text; a
    // DATE into SHORT gives zero and counts one loss.
    const std::vector<Case> cases{
        {"STRING(10) to CSTRING(20): trimmed, NUL after", row("X:F", FieldType::String, 10, 0),
         row("X:F", FieldType::CString, 20, 0), "", "", "ABC       ", std::string("ABC") + std::string(17, '\0'), 0},
        {"LONG to STRING(10): left-justified", row("X:F", FieldType::Long, 4, 0), row("X:F", FieldType::String, 10, 0),
         "", "", longBytes(-42), "-42       ", 0},
        {"DECIMAL(7,2) 12.5 to STRING(10): leading zeros kept", row("X:F", FieldType::Decimal, 4, 0, 2),
         row("X:F", FieldType::String, 10, 0), "", "", packed("12.5", 4, 2), "00012.50  ", 0},
        {"DECIMAL(7,2) 12.5 to STRING(5): zeros go while too long", row("X:F", FieldType::Decimal, 4, 0, 2),
         row("X:F", FieldType::String, 5, 0), "", "", packed("12.5", 4, 2), "12.50", 0},
        {"DECIMAL(5,2) 123.45 to DECIMAL(3,2): high digits lost", row("X:F", FieldType::Decimal, 3, 0, 2),
         row("X:F", FieldType::Decimal, 2, 0, 2), "", "", packed("123.45", 3, 2), packed("3.45", 2, 2), 1},
        {"REAL to LONG: truncated", row("X:F", FieldType::Real, 8, 0), row("X:F", FieldType::Long, 4, 0), "", "",
         realBytes(-7.9), longBytes(-7), 0},
        {"STRING to ULONG: magnitude", row("X:F", FieldType::String, 6, 0), row("X:F", FieldType::ULong, 4, 0), "", "",
         "-25   ", longBytes(25), 0},
        {"PSTRING reads as its text", row("X:F", FieldType::PString, 6, 0), row("X:F", FieldType::Long, 4, 0), "", "",
         std::string("\x03") + "451  ", longBytes(451), 0},
        {"DATE to SHORT: initial value", row("X:F", FieldType::Date, 4, 0), row("X:F", FieldType::Short, 2, 0), "", "",
         longBytes(std::int32_t(packDate(DATE(1, 1, 2000)))), std::string(2, '\0'), 1},
        {"LONG to DATE: the day", row("X:F", FieldType::Long, 4, 0), row("X:F", FieldType::Date, 4, 0), "", "",
         longBytes(DATE(3, 4, 2001)), longBytes(std::int32_t(packDate(DATE(3, 4, 2001)))), 0},
        {"STRING(300) over 255 by another picture: blanks past 255", row("X:F", FieldType::String, 300, 0),
         row("X:F", FieldType::String, 300, 0), "@s300", "", std::string(300, 'x'),
         std::string(255, 'x') + std::string(45, ' '), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both sides declare a single field named X:F, so the converter pairs it by name across
        // the two declarations.
        FileDeclaration from("T", "X"), to("T", "X");
        from.fields({c.from});
        to.fields({c.to});
        if (*c.fromPicture) from.picture("X:F", c.fromPicture);
        if (*c.toPicture) to.picture("X:F", c.toPicture);
        RecordConverter converter(from, to, "X");
        // Filled with '?' so any byte the converter leaves unwritten shows in the comparison.
        std::string out(c.to.size, '?');
        std::vector<std::string> memos;
        // An empty memo list goes in, since none of these fields is a memo.
        EXPECT_EQ(converter.CopyRec(c.in, {}, out, memos), c.lost);
        EXPECT_EQ(out, c.want);
    }
}

TEST(FileUpgrade, TheWalkTakesTheFirstStoredVersionThatOpens)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\WALK.DAT";
    // Width alone tells the versions apart: 10, 15 and 20 bytes.
    auto version = [](std::uint32_t size) { return plainDeclaration("Walk", "WLK", size); };
    {
        KeyedFile old(version(10), name);
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        for (const char* n : {"one", "two", "three"}) {
            old.CLEAR();
            old.record().replace(0, 10, padTo(n, 10));
            old.ADD();
        }
        old.CLOSE();
    }
    // Versions 1, 3 and 5 stored; 2 and 4 never were. The file is version 1.
    storeHistory(dir.path(), {{1, version(10)}, {3, version(15)}, {5, version(20)}});

    struct Case {
        int registered;
        std::vector<std::string> words;
        UpgradeOutcome want;
        // The version the walk settles on, or -1 when none opens.
        int matched;
    };
    const std::vector<Case> cases{
        {4, {}, UpgradeOutcome::Converted, 1},                 // 4 (unstored), 3 fails, 1 opens
        {0, {}, UpgradeOutcome::NothingFound, -1},             // nothing stored at or below 0
        {0, {"/DOWNGRADE"}, UpgradeOutcome::Converted, 1},     // from 32767 down
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.registered);
        // Keeps the original so each case, whether it converts or not, starts from the same
        // version-1 file, restored at the end of the case.
        std::filesystem::copy_file(dir.path() + "/WALK.DAT", dir.path() + "/WALK.KEEP",
                                   std::filesystem::copy_options::overwrite_existing);
        // tarvel fills the first word of the command line; the case's words follow it.
        std::vector<std::string> words{"tarvel"};
        words.insert(words.end(), c.words.begin(), c.words.end());
        setCommandLine(words);
        LibraryWithDrivers run;
        run.library.SetUPGPath(dir.path(), false);
        // Width 12 matches no stored version, so each case must convert from history rather than
        // open directly.
        KeyedFile current(version(12), name);
        run.library.UsingFile(current, c.registered, "Walk", "WLK");
        ConversionRequest request{run.library, current, name, "WLK", *run.library.registration("WLK"),
                                  {}, false, false, false, 0, 0, 0, {}, -1};
        BoxRunner boxes;
        UpgradeOutcome outcome{};
        const auto texts = boxes.run([&] { outcome = convertFile(request); });
        EXPECT_EQ(outcome, c.want);
        EXPECT_EQ(request.matchedVersion, c.matched);
        EXPECT_EQ(texts.size(), c.words.empty() ? 0u : 1u);   // the downgrade warning, per search step
        if (c.want == UpgradeOutcome::Converted) {
            current.OPEN(AccessMode::Shared);
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            EXPECT_EQ(current.RECORDS(), 3);
            current.CLOSE();
        }
        std::filesystem::rename(dir.path() + "/WALK.KEEP", dir.path() + "/WALK.DAT");
    }
    // Puts the command line back to its first word alone, so /DOWNGRADE does not reach later
    // tests.
    setCommandLine(std::vector<std::string>{"tarvel"});
}

TEST(FileUpgrade, AStructureOfAnUnregisteredDriverIsRefused)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\OTHER.DAT";
    FileDeclaration first = plainDeclaration("Other", "OTH", 10);
    // The file is created under the Xyz driver.
    first.driver("Xyz");
    {
        KeyedFile old(first, name);
        old.CREATE();
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    }
    {
        LibraryWithDrivers run;
        KeyedFile xyz(stubDeclaration("Xyz"));
        // Version 0 is stored while a stub Xyz driver is added; the upgrade run below adds none,
        // so that version cannot be opened.
        run.library.AddDriver(xyz, "Xyz");
        run.library.SetUPGPath(dir.path(), false);
        KeyedFile f(first);
        run.library.UsingFile(f, 0, "Other", "OTH");
    }
    const auto before = dir.snapshot();
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile current(plainDeclaration("Other", "OTH", 12), name);
    run.library.UsingFile(current, 1, "Other", "OTH");
    BoxRunner boxes;
    UpgradeOutcome outcome{};
    const auto texts = boxes.run([&] { outcome = upgradeFile(run.library, current, 0); });
    EXPECT_EQ(outcome, UpgradeOutcome::NothingFound);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("Driver not located"), std::string::npos) << texts[0];
    auto after = dir.snapshot();
    // Files whose path contains Upg are left out of the comparison; every other file must be byte
    // for byte as before.
    for (const auto& [path, bytes] : before)
        if (path.find("Upg") == std::string::npos) {
            EXPECT_EQ(after[path], bytes) << path;
        }
}

TEST(FileUpgrade, DuplicatesOfAUniqueKeyAreCountedAndTheOriginalKept)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\DUPS.DAT";
    auto version = [](std::uint32_t size) { return plainDeclaration("Dups", "DUP", size); };
    {
        KeyedFile old(version(10), name);
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        // Cut to five bytes, ABCDE1 and ABCDE2 both become ABCDE, so the key keeps one of them: 2
        // copied, 1 dropped.
        for (const char* n : {"ABCDE1", "ABCDE2", "XY"}) {
            old.CLEAR();
            old.record().replace(0, 10, padTo(n, 10));
            old.ADD();
        }
        old.CLOSE();
    }
    storeHistory(dir.path(), {{0, version(10)}, {1, version(5)}});
    // Temporary names already taken are passed over.
    for (int n = 1; n <= 3; ++n) {
        // dstmp001 to dstmp003 already exist; the conversion must choose another temporary name
        // and leave their bytes as they were.
        std::ofstream(dir.path() + "/dstmp00" + std::to_string(n) + ".DAT") << "taken";
    }
    const auto taken = dir.snapshot();

    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile current(version(5), name);
    run.library.UsingFile(current, 1, "Dups", "DUP");
    BoxRunner boxes;
    ConversionRequest request{run.library, current, name, "DUP", *run.library.registration("DUP"),
                              {}, false, false, false, 0, 0, 0, {}, -1};
    UpgradeOutcome outcome{};
    const auto texts = boxes.run([&] { outcome = convertFile(request); });
    ASSERT_EQ(outcome, UpgradeOutcome::Converted);
    EXPECT_EQ(request.recordsCopied, 2);
    EXPECT_EQ(request.recordsDropped, 1);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_NE(texts[0].find("1 records were left out"), std::string::npos) << texts[0];
    EXPECT_NE(texts[0].find(request.backupName), std::string::npos);
    const auto after = dir.snapshot();
    for (const auto& [path, bytes] : taken)
        if (path.find("dstmp") != std::string::npos) {
            EXPECT_EQ(after.at(path), bytes);
        }
    // The backup, named in the message, still holds all three records at the old width.
    KeyedFile backup(version(10), request.backupName);
    backup.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(backup.RECORDS(), 3);
}

TEST(FileUpgrade, AFileAnotherProcessHoldsIsLeftAlone)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\HELD.DAT";
    auto version = [](std::uint32_t size) { return plainDeclaration("Held", "HLD", size); };
    {
        KeyedFile old(version(10), name);
        old.CREATE();
    }
    storeHistory(dir.path(), {{0, version(10)}, {1, version(12)}});
    KeyedFile holder(version(10), name);
    // The holder keeps the file open for the rest of the test, so the upgrade must give up.
    holder.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0);
    const auto before = dir.snapshot();

    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile current(version(12), name);
    run.library.UsingFile(current, 1, "Held", "HLD");
    EXPECT_EQ(upgradeFile(run.library, current, 0), UpgradeOutcome::NothingFound);
    // Nothing in the directory may change, neither the data file nor any history or temporary
    // file.
    EXPECT_EQ(dir.snapshot(), before);
}

TEST(FileUpgrade, ThePasswordFilesFirstStructureGainsABlankHash)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    const std::string name = dir.path() + "\\PASSWORD.DAT";
    FileDeclaration v0 = model::passwordDeclaration();
    FileDeclaration first("Password", "PAS");
    first.fields({row("PAS:P_WORD", FieldType::String, 8, 0)});
    // The first structure has only the 8-byte password but the same owner password, encryption and
    // options as the current declaration, so both can open the same file.
    first.owner(v0.ownerPassword()).encrypt().create().thread().oem();
    {
        KeyedFile old(first, name);
        old.CREATE();
        old.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        old.CLEAR();
        old.record().replace(0, 8, "SECRET  ");
        old.ADD();
        old.CLOSE();
    }
    storeHistory(dir.path(), {{0, first}, {1, v0}});
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile current(v0, name);
    run.library.UsingFile(current, 1, "Password", "PAS");
    EXPECT_EQ(upgradeFile(run.library, current, 0), UpgradeOutcome::Converted);
    current.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    current.SET();
    current.NEXT();
    ASSERT_EQ(ERRORCODE(), 0);
    // The 8 carried bytes are followed by 128 blanks, the bytes the current structure adds after
    // them.
    EXPECT_EQ(current.record(), "SECRET  " + std::string(128, ' '));
}

}  // namespace
