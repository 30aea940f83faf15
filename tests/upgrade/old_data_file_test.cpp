// Old DAT files: the header import's worked examples, damaged headers and
// their messages, and the upgrade leaving such a file as it is.
#include "upgrade_test_support.h"

#include "platform/files/stored_structure.h"
#include "platform/system/command.h"
#include "upgrade/old_data_file.h"
#include "upgrade/upgrade_file.h"

#include "tests/support/watched_pipe.h"

#include <fstream>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

// One field row of the old header. pic and arr are 1-based indexes into the pictures and arrays
// tables, with 0 meaning none: BOUGHT's pic = 1 is traced as "st:picnum = 1" and names the only
// picture. Type 7 is a group whose length is not counted in the record length.
struct OldField {
    int type;
    const char* name;
    int len;
    int dec = 0;
    int arr = 0;
    int pic = 0;
};
// fields holds 1-based field numbers: {1} names ABC:CODE, while {7} in a four-field header names
// nothing and is reported as damage.
struct OldKey {
    const char* name;
    int attr;
    std::vector<int> fields;
};

// Builds an old DAT file in memory from readable tables, so that each test can change one value
// and get the matching bytes.
struct OldHeader {
    std::vector<OldField> fields;
    std::vector<OldKey> keys;
    std::vector<std::string> pictures;        // raw records after their 2 length bytes
    std::vector<std::vector<int>> arrays;     // dimensions
    // With 0, bytes() writes the sum of the non-group field lengths plus 5; for assets() that is 8
    // + 6 + 4 + 1 + 5 = 24.
    int recLen = 0;                           // 0: the fields' lengths + 5
    int memoLen = 0;
    std::string memoName, prefix = "ABC";
    // Written as the file's first attribute word; 0x02 makes the import answer Encrypted.
    int attr = 0;

    // Appends the low n bytes of v, least significant first: v = 2000 with n = 2 appends 0xD0 and
    // then 0x07.
    static void le(std::string& s, unsigned v, int n)
    {
        for (int i = 0; i < n; ++i) s += char((v >> (8 * i)) & 0xFF);
    }
    // Cuts or zero-fills s to exactly n bytes, so names always take their fixed width in the
    // layout.
    static std::string padded(std::string s, std::size_t n)
    {
        s.resize(n, '\0');
        return s;
    }
    // Lays out a fixed 85-byte header, then 27 bytes per field (1+16+2+2+1+1+2+2), then each key
    // with 6 bytes per component, then each picture behind a 2-byte length, then each array with 4
    // bytes per dimension. The damaged-file cases cut or alter this layout at known offsets.
    std::string bytes() const
    {
        int len = 0;
        for (const OldField& f : fields)
            if (f.type != 7) len += f.len;
        std::string s = "Q3";
        le(s, unsigned(attr), 2);
        le(s, unsigned(keys.size()), 1);
        le(s, 0, 8);
        le(s, unsigned(fields.size()), 2);
        le(s, unsigned(pictures.size()), 2);
        le(s, unsigned(arrays.size()), 2);
        le(s, unsigned(recLen ? recLen : len + 5), 2);
        le(s, 0, 16);
        s += padded("", 12) + padded(memoName, 12) + padded(prefix, 3) + padded("", 3);
        le(s, unsigned(memoLen), 2);
        le(s, 0, 16);
        // The damaged cases depend on this size: 85 + 27 + 10 ends ten bytes into field 2.
        EXPECT_EQ(s.size(), 85u);
        for (const OldField& f : fields) {
            le(s, unsigned(f.type), 1);
            s += padded(f.name, 16);
            le(s, 0, 2);
            le(s, unsigned(f.len), 2);
            le(s, 0, 1);
            le(s, unsigned(f.dec), 1);
            le(s, unsigned(f.arr), 2);
            le(s, unsigned(f.pic), 2);
        }
        for (const OldKey& k : keys) {
            le(s, unsigned(k.fields.size()), 1);
            s += padded(k.name, 16);
            le(s, unsigned(k.attr), 1);
            le(s, 0, 1);
            for (int field : k.fields) {
                le(s, 0, 1);
                le(s, unsigned(field), 2);
                le(s, 0, 3);
            }
        }
        for (const std::string& p : pictures) {
            le(s, unsigned(p.size()), 2);
            s += p;
        }
        for (const auto& dims : arrays) {
            le(s, unsigned(dims.size()), 2);
            le(s, 0, 4);
            for (int d : dims) {
                le(s, unsigned(d), 2);
                le(s, 0, 2);
            }
        }
        // The filler keeps the tables from ending exactly at the end of the file.
        return s + std::string(100, 'R');   // a few record bytes after the tables
    }
};

// Field offsets come out as 0, 8, 14 and 18, and the record length as 19;
// TheHeaderBecomesAStructure checks both.
OldHeader assets()
{
    OldHeader h;
    h.fields = {{3, "ABC:CODE", 8}, {8, "ABC:COST", 6, 2}, {1, "ABC:BOUGHT", 4, 0, 0, 1}, {5, "ABC:FLAG", 1}};
    h.keys = {{"ABC:CODEKEY", 0x20, {1}}};
    h.pictures = {"p@d6pb"};
    return h;
}

// The std::ofstream temporary is destroyed at the end of its statement, so the file is flushed and
// closed before the path is returned. Binary mode writes the header bytes unchanged.
std::string write(const TempDir& dir, const char* name, const std::string& bytes)
{
    const std::string path = dir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

// Rewrites OLD.DAT on every call. The structure is parsed into decl only when the import answers
// Sound, so decl stays empty otherwise. The import's problem text and a parse failure share why.
OldDatFile import(const TempDir& dir, const OldHeader& h, FileDeclaration& decl, std::string* structure = nullptr,
                  std::string* problem = nullptr)
{
    std::string s, why;
    const OldDatFile result = ds_ImportQuillon(write(dir, "OLD.DAT", h.bytes()), s, why);
    if (result == OldDatFile::Sound) {
        EXPECT_TRUE(readStoredStructure(s, decl, &why)) << why;
    }
    if (structure) *structure = s;
    if (problem) *problem = why;
    return result;
}

TEST(OldDataFile, TheHeaderBecomesAStructure)
{
    TempDir dir;
    FileDeclaration decl;
    std::string structure;
    ASSERT_EQ(import(dir, assets(), decl, &structure), OldDatFile::Sound);
    // The explicit length keeps the embedded NULs; built from a plain char pointer, the string
    // would stop at the first one.
    EXPECT_EQ(structure.rfind(std::string("Qln\0\0", 5), 0), 0u) << "driver, no options, no owner";
    EXPECT_EQ(decl.fileFlags(), FileFlag::Oem);
    // 19 = 8 + 6 + 4 + 1, the four field lengths without the 5 that bytes() adds to the stored
    // record length.
    EXPECT_EQ(decl.recordLength(), 19u);
    ASSERT_EQ(decl.fieldRows().size(), 4u);
    EXPECT_EQ(decl.fieldRows()[0].type, FieldType::String);
    EXPECT_EQ(decl.fieldRows()[1].type, FieldType::Decimal);
    EXPECT_EQ(decl.fieldRows()[1].places, 2);
    // BOUGHT starts after CODE (8) and COST (6): 8 + 6 = 14.
    EXPECT_EQ(decl.fieldRows()[2].offset, 14u);
    // pictures() is indexed by field row; the header's only picture belongs to the third field.
    EXPECT_EQ(decl.pictures()[2], "p@d6pb") << "from the first p to the next, with the b after it";
    ASSERT_EQ(decl.keys().size(), 1u);
    EXPECT_EQ(decl.keys()[0].label, "ABC:CODEKEY");
    EXPECT_EQ(decl.keys()[0].flags, 0x02u | 0x04u) << "0x40 absent gives 0x02, 0x20 gives 0x04";

    // The memo: size 2000 as 07 D0, labelled with the prefix.
    OldHeader memo = assets();
    memo.memoLen = 2000;
    memo.memoName = "notes";
    FileDeclaration withMemo;
    ASSERT_EQ(import(dir, memo, withMemo, &structure), OldDatFile::Sound);
    // The length of 14 is given for the same reason as above: the text holds NULs.
    EXPECT_NE(structure.find(std::string("\x01\x07\xD0\0ABC:NOTES\0", 14)), std::string::npos);
    ASSERT_EQ(withMemo.memos().size(), 1u);
    EXPECT_EQ(withMemo.memos()[0].size, 2000u);
}

// With "/DEBUGQV7a" the import shows what it reads of the header's tables,
// row by row; without it, nothing.
TEST(OldDataFile, TheTablesAreTracedOnlyWhenAskedFor)
{
    TempDir dir;
    const std::string path = write(dir, "OLD.DAT", assets().bytes());
    // Runs the import with the given command line under BoxRunner, which collects the texts shown.
    // It then puts the command line back to the bare program name, so that the switch does not
    // reach later imports.
    const auto traces = [&](std::vector<std::string> words) {
        setCommandLine(std::move(words));
        BoxRunner boxes;
        std::string structure, problem;
        auto texts = boxes.run([&] { EXPECT_EQ(ds_ImportQuillon(path, structure, problem), OldDatFile::Sound); });
        setCommandLine(std::vector<std::string>{"tarvel"});
        return texts;
    };
    EXPECT_TRUE(traces({"tarvel"}).empty());
    // The texts must match exactly, spacing included, and in this order: the fields, keys,
    // pictures, arrays and CalcGroupData passes.
    EXPECT_EQ(traces({"tarvel", "/DEBUGQV7a"}),
              (std::vector<std::string>{
                  "Testing for DAT - " + path,
                  "Num Fields = 4 Num Keys = 1 Num Pics = 1 Num Arrays = 0 Memo Name =  prefix  = ABC",
                  "reading Dat structure - fields ",
                  "1/4 Field name = ABC:CODE st:ntype = 3 st:nlen = 8st:picnum = 0",
                  "2/4 Field name = ABC:COST st:ntype = 8 st:nlen = 6st:picnum = 0",
                  "3/4 Field name = ABC:BOUGHT st:ntype = 1 st:nlen = 4st:picnum = 1",
                  "4/4 Field name = ABC:FLAG st:ntype = 5 st:nlen = 1st:picnum = 0",
                  "reading Dat structure - keys",
                  "Key name = ABC:CODEKEY attr = 32 numfields = 1",
                  "reading Dat structure - Pics",
                  "Field : ABC:BOUGHTPicture : st:picnum = 1 p:lenpic = 6p:pic = p@d6pb",
                  "reading Dat structure - Arrays",
                  "reading Dat structure - CalcGroupData",
              }));
}

TEST(OldDataFile, GroupsAndArrays)
{
    TempDir dir;
    struct Case {
        int groupLength;
        unsigned members;
    };
    // A group's length decides how many of the following fields it takes in: 8 covers NAME (4) and
    // NUM (4) for 2 members, and 10 also takes SMALL (2) for 3.
    for (Case c : {Case{8, 2}, Case{10, 3}}) {
        OldHeader h;
        h.fields = {{7, "G:WHOLE", c.groupLength}, {3, "G:NAME", 4}, {1, "G:NUM", 4}, {6, "G:SMALL", 2}};
        FileDeclaration decl;
        ASSERT_EQ(import(dir, h, decl), OldDatFile::Sound) << c.groupLength;
        EXPECT_EQ(decl.fieldRows()[0].groupFields, c.members) << c.groupLength;
    }
    OldHeader h;
    // Both fields name array 2, {2, 5}. Array 1 is named by no field and must not be applied to
    // either.
    h.fields = {{1, "A:FIRST", 4, 0, 2}, {1, "A:SECOND", 4, 0, 2}};
    h.arrays = {{3}, {2, 5}};
    FileDeclaration decl;
    ASSERT_EQ(import(dir, h, decl), OldDatFile::Sound);
    EXPECT_EQ(decl.fieldRows()[0].dims[0], 2);
    EXPECT_EQ(decl.fieldRows()[0].dims[1], 5);
    EXPECT_EQ(decl.fieldRows()[1].dims[0], 0) << "the second field of the same array keeps no dimensions";
}

TEST(OldDataFile, DamagedEncryptedAndForeignFiles)
{
    TempDir dir;
    struct Case {
        const char* what;
        std::function<std::string()> bytes;
        OldDatFile want;
        const char* said;
    };
    // Each case builds its bytes, gives the outcome expected and a piece of text that the problem
    // must contain. "key of 40 components" and "array of five dimensions" check limits on the key
    // and array tables.
    const Case cases[] = {
        {"no signature", [] { return std::string(200, 'x'); }, OldDatFile::NotOld, ""},
        {"header cut short", [] { return assets().bytes().substr(0, 50); }, OldDatFile::Damaged, "header is cut short"},
        {"fields cut short", [] { return assets().bytes().substr(0, 85 + 27 + 10); }, OldDatFile::Damaged,
         "field 2 is cut short"},
        {"unknown type", [] { OldHeader h = assets(); h.fields[3].type = 9; return h.bytes(); }, OldDatFile::Damaged,
         "unknown type 9"},
        {"key naming no field", [] { OldHeader h = assets(); h.keys[0].fields = {7}; return h.bytes(); },
         OldDatFile::Damaged, "names field 7"},
        {"key of 40 components",
         [] { OldHeader h = assets(); h.keys[0].fields = std::vector<int>(40, 1); return h.bytes(); },
         OldDatFile::Damaged, "40 components"},
        {"picture without end", [] { OldHeader h = assets(); h.pictures = {"@n9.2"}; return h.bytes(); },
         OldDatFile::Damaged, "picture 1 has no end"},
        {"array of five dimensions",
         [] { OldHeader h = assets(); h.fields[0].arr = 1; h.arrays = {{1, 1, 1, 1, 1}}; return h.bytes(); },
         OldDatFile::Damaged, "5 dimensions"},
        {"a decimal with too many places",
         [] { OldHeader h = assets(); h.fields[1].dec = 12; return h.bytes(); }, OldDatFile::Damaged, "12 places"},
        {"encrypted", [] { OldHeader h = assets(); h.attr = 0x02; return h.bytes(); }, OldDatFile::Encrypted,
         "encrypted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The "stale" text lets the check below prove that a failed import empties the structure
        // rather than leaving it as it was.
        std::string structure = "stale", problem;
        // Each case overwrites the same CASE.DAT.
        EXPECT_EQ(ds_ImportQuillon(write(dir, "CASE.DAT", c.bytes()), structure, problem), c.want);
        EXPECT_NE(problem.find(c.said), std::string::npos) << "[" << problem << "]";
        if (c.want != OldDatFile::Sound) {
            EXPECT_TRUE(structure.empty()) << "never a structure";
        }
    }
    std::string structure, problem;
    // A file that is not there is NotOld, not Damaged, so the caller simply goes on.
    EXPECT_EQ(ds_ImportQuillon(dir.path() + "/MISSING.DAT", structure, problem), OldDatFile::NotOld);
    // A named pipe in its place is never opened: it would block the probe.
    testsupport::WatchedPipe pipe(dir.path() + "/PIPE.DAT");
    ASSERT_TRUE(pipe.made());
    EXPECT_EQ(ds_ImportQuillon(pipe.path(), structure, problem), OldDatFile::NotOld);
    // WatchedPipe records whether anything opened it, which shows that the probe only looked at
    // the pipe.
    EXPECT_FALSE(pipe.opened());
}

TEST(OldDataFile, TheUpgradeTellsWhyAnOldFileStaysAsItIs)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    // The registered file is ASSETS.TPS, but only the old ASSETS.Dat exists, so the upgrade meets
    // the old file.
    const std::string name = dir.path() + "/ASSETS.TPS";
    write(dir, "ASSETS.Dat", assets().bytes());
    LibraryWithDrivers run;
    run.library.SetUPGPath(dir.path(), false);
    KeyedFile current(plainDeclaration("Assets", "ABC"), name);
    run.library.UsingFile(current, 1, "Assets", "ABC");
    // The snapshot is taken after registration, so the comparison at the end covers only what the
    // upgrade did: nothing created, changed or removed.
    const auto before = dir.snapshot();
    BoxRunner boxes;
    UpgradeOutcome outcome{};
    const auto texts = boxes.run([&] { outcome = upgradeFile(run.library, current, 0); });
    EXPECT_EQ(outcome, UpgradeOutcome::Failed);
    ASSERT_EQ(texts.size(), 1u);
    // The box must give the name as it lies on disk, ASSETS.Dat, and not the registered
    // ASSETS.TPS.
    EXPECT_NE(texts[0].find("The file " + dir.path() + "/ASSETS.Dat was written by an old version"),
              std::string::npos)
        << "the file as it lies on disk: " << texts[0];
    EXPECT_EQ(dir.snapshot(), before);
}

}  // namespace
