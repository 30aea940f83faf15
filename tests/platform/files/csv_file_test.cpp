// Comma-delimited files: the export's line format byte for byte, appending,
// replacing on CREATE and the errors of a missing file or directory.
#include "keyed_test_support.h"

#include "platform/files/csv_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>

using namespace platform;
using namespace keyedtest;

namespace {

// The journal record: seven fields, two of them DECIMAL.
FileDeclaration journalDeclaration()
{
    FileDeclaration d("LedgerExportFile", "TCA");
    d.create();
    // Each row gives name, type, byte size, offset and, for DECIMAL, places. The seven fields tile
    // the record from 0 to 73 with no gap. VALUE's 5 bytes at 68 with 2 places print 15050 cents
    // as 150.50.
    d.fields({row("TCA:REFNO", FieldType::String, 8, 0), row("TCA:DATE", FieldType::String, 8, 8),
              row("TCA:DESC", FieldType::String, 35, 16), row("TCA:ACCT", FieldType::String, 8, 51),
              row("TCA:CONTRA", FieldType::String, 8, 59), row("TCA:TAX", FieldType::Decimal, 1, 67, 0),
              row("TCA:VALUE", FieldType::Decimal, 5, 68, 2)});
    return d;
}

std::string contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(CsvFile, JournalLinesAsTheExportWritesThem)
{
    TempDir dir;
    // The name is joined here with a backslash, yet the file's contents are later read through
    // dir.file: both are expected to reach the same TCASH.DEL.
    CsvFile f(journalDeclaration(), dir.path() + "\\TCASH.DEL");
    f.CREATE();
    ASSERT_EQ(ERRORCODE(), 0);
    f.OPEN();
    ASSERT_EQ(ERRORCODE(), 0);
    struct Case {
        const char* desc;
        long long cents;
        const char* expected;
    } cases[] = {
        {"Office furniture", 15050, "\"DEP3\",\"31/03/26\",\"Office furniture\",\"DEPRECIA\",\"ACCUMDEP\",0,150.50\r\n"},
        {"Office furniture", -15050, "\"DEP3\",\"31/03/26\",\"Office furniture\",\"DEPRECIA\",\"ACCUMDEP\",0,-150.50\r\n"},
        {"  Say \"hi\"", 0, "\"DEP3\",\"31/03/26\",\"  Say \"\"hi\"\"\",\"DEPRECIA\",\"ACCUMDEP\",0,0.00\r\n"},
        {"", -5, "\"DEP3\",\"31/03/26\",\"\",\"DEPRECIA\",\"ACCUMDEP\",0,-0.05\r\n"},
        {"Caf\xe9", 999999999, "\"DEP3\",\"31/03/26\",\"Caf\xe9\",\"DEPRECIA\",\"ACCUMDEP\",0,9999999.99\r\n"},
    };
    std::string expected;
    // Each record starts from a CLEAR, so TAX, never set, prints as 0. ACCT and CONTRA keep only 8
    // bytes, which cuts DEPRECIATION to DEPRECIA and ACCUMDEPR to ACCUMDEP. The description loses
    // its trailing blanks but keeps its leading ones, an inner quote is doubled, and a non-ASCII
    // byte passes through as it is.
    for (const auto& c : cases) {
        f.CLEAR();
        std::string& r = f.record();
        putText(r, 0, 8, "DEP3");
        putText(r, 8, 8, "31/03/26");
        putText(r, 16, 35, c.desc);
        putText(r, 51, 8, "DEPRECIATION");
        putText(r, 59, 8, "ACCUMDEPR");
        putDecimal(r, 68, 5, c.cents);
        // line() is checked on its own, and ADD then appends that same line, so the closed file
        // holds the five expected lines in order, each ended by CR LF.
        EXPECT_EQ(f.line(r), c.expected) << c.desc;
        f.ADD();
        ASSERT_EQ(ERRORCODE(), 0);
        expected += c.expected;
    }
    f.CLOSE();
    EXPECT_EQ(contents(dir.file("TCASH.DEL")), expected);

    // OPEN appends; CREATE replaces.
    f.OPEN();
    // Nothing is filled after the reopen, so ADD writes the buffer still holding the last case,
    // and the file grows by exactly that line.
    f.ADD();
    f.CLOSE();
    EXPECT_EQ(contents(dir.file("TCASH.DEL")).size(), expected.size() + std::string(cases[4].expected).size());
    f.CREATE();
    EXPECT_EQ(contents(dir.file("TCASH.DEL")), "");
}

TEST(CsvFile, MissingFileDirectoryAndClosedFile)
{
    TempDir dir;
    CsvFile f(journalDeclaration(), dir.file("NONE.TXT"));
    f.OPEN();
    EXPECT_EQ(ERRORCODE(), err::FileNotFound);
    f.ADD();
    EXPECT_EQ(ERRORCODE(), 37);
    f.setName(dir.file("nodir/EXPORT.TXT"));
    f.CREATE();
    // A missing directory is not made: CREATE fails with PathNotFound.
    EXPECT_EQ(ERRORCODE(), err::PathNotFound);
}

TEST(CsvFile, ALinkPlantedWhereTheExportGoesIsReplacedNeverFollowed)
{
    TempDir dir;
    const std::string victim = dir.file("precious.txt"), missing = dir.file("made-by-link.txt");
    std::ofstream(victim) << "precious";
    for (const std::string& target : {victim, missing}) {
        SCOPED_TRACE(target);
        const std::string name = dir.file("TCASH.DEL");
        // The pass before left a regular file under this name, and create_symlink fails on a name
        // that exists, so the name is cleared first.
        std::filesystem::remove(name);
        std::filesystem::create_symlink(target, name);
        CsvFile f(journalDeclaration(), name);
        f.OPEN();  // appending through the link is refused
        EXPECT_EQ(ERRORCODE(), err::AccessDenied);
        // CREATE puts a regular file in the link's place, so the existing target is not touched
        // and the missing one is not made, as the checks after the loop show.
        f.CREATE();
        ASSERT_EQ(ERRORCODE(), 0);
        f.OPEN();
        ASSERT_EQ(ERRORCODE(), 0);
        f.CLEAR();
        f.ADD();
        f.CLOSE();
        EXPECT_FALSE(std::filesystem::is_symlink(name));
        EXPECT_EQ(contents(name), f.line(f.record()));
    }
    EXPECT_EQ(contents(victim), "precious");
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The export follows the umask, as files of the user's do.
    const mode_t old = ::umask(027);
    CsvFile g(journalDeclaration(), dir.file("UMASK.DEL"));
    g.CREATE();
    ::umask(old);
    struct stat st {};
    ASSERT_EQ(::stat(dir.file("UMASK.DEL").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

}  // namespace
