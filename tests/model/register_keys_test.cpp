// The keys of the declared files at work on real files in a scratch
// directory: exact and case-blind keys, OPT leaving out blank values, unique
// keys refusing duplicates with 40, DUP keys keeping copies; and every
// declared file can be created, opened and written.
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/file_table.h"
#include "model/methods.h"
#include "model/record_buffer.h"

#include "platform/values/errors.h"
#include "platform/files/keyed_file.h"
#include "platform/values/text.h"

#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

using namespace model;
using platform::AccessMode::Shared;
using platform::ERRORCODE;
using platform::KeyedFile;

namespace {

class ScratchDir : public testsupport::ScratchDir {
public:
    ScratchDir() : testsupport::ScratchDir("tarvel-model") {}
};

// A file of the declaration, created and opened shared in the directory.
void createAndOpen(KeyedFile& f)
{
    f.CREATE();
    ASSERT_EQ(ERRORCODE(), 0) << f.declaration().label() << " " << platform::ERROR();
    f.OPEN(Shared);
    ASSERT_EQ(ERRORCODE(), 0) << f.declaration().label() << " " << platform::ERROR();
}

// Reads `f` through `key` from the start; each record's text by `show`.
template <class R, class Show>
std::string readAll(KeyedFile& f, const char* key, Show show)
{
    f.SET(f.KEY(key));
    std::string out;
    R rec;
    for (f.NEXT(); ERRORCODE() == 0; f.NEXT()) {
        loadRecord(f, rec);
        out += (out.empty() ? "" : " ") + show(rec);
    }
    return out;
}

class AssetMasterKeys : public ::testing::Test {
protected:
    void SetUp() override { createAndOpen(file); }

    void add(const char* no, const char* sub, const char* ind, const char* desc, int cc)
    {
        AssetMasterRecord ass;
        ass.ASSETNO() = no;
        ass.SUBCODE() = sub;
        ass.INDICATOR() = ind;
        ass.DESC() = desc;
        ass.COSTCNTRNO() = cc;
        storeRecord(ass, file);
        file.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << no << " " << platform::ERROR();
    }
    static std::string code(const AssetMasterRecord& a)
    {
        return platform::CLIP(a.ASSETNO().str()) + "/" + platform::CLIP(a.SUBCODE().str()) + "/" +
               platform::CLIP(a.INDICATOR().str());
    }
    std::string byKey(const char* key) { return readAll<AssetMasterRecord>(file, key, code); }

    ScratchDir dir;
    KeyedFile file{assetMasterDeclaration(), dir.file("ASS_MAST.DAT")};
};

}  // namespace

TEST_F(AssetMasterKeys, AssetNumberKeyIsExactAndLeavesOutABlankIdentity)
{
    add("a1", "", "", "desk", 2);
    add("A1", "", "", "DESK", 1);
    add("", "", "", "no code yet", 3);   // blank identity: not in ASS_NO
    add("A1", "", "T", "Desk", 1);       // history copies of a transfer
    add("A1", "", "T", "Desk", 1);

    struct Case { const char* key; const char* order; };
    const Case cases[] = {
        // Exact byte order: upper case before lower; two 'T' copies kept.
        {"ASS:ASS_NO", "A1// A1//T A1//T a1//"},
        // Case-blind: "desk", "DESK", "Desk" are one value, ties in record order.
        {"ASS:ASS_NAME", "a1// A1// A1//T A1//T //"},
        // The cost centre makes the blank identity a value: it is there.
        {"ASS:CC_NO", "A1// A1//T A1//T a1// //"},
    };
    for (const Case& c : cases) EXPECT_EQ(byKey(c.key), c.order) << c.key;

    // A keyed read tells the two cases apart only on ASS_NO.
    AssetMasterRecord probe;
    probe.ASSETNO() = "a1";
    storeRecord(probe, file);
    file.GET(file.KEY("ASS:ASS_NO"));
    ASSERT_EQ(ERRORCODE(), 0);
    loadRecord(file, probe);
    EXPECT_EQ(platform::CLIP(probe.DESC().str()), "desk");

    probe.CLEAR();
    probe.COSTCNTRNO() = 1;
    probe.ASSETNO() = "a1";
    storeRecord(probe, file);
    file.GET(file.KEY("ASS:CC_NO"));      // case-blind: finds "A1" of centre 1
    ASSERT_EQ(ERRORCODE(), 0);
    loadRecord(file, probe);
    EXPECT_EQ(platform::CLIP(probe.ASSETNO().str()), "A1");
}

TEST_F(AssetMasterKeys, LocationIndexShowsTheOrderOfItsLastBuild)
{
    auto placed = [&](const char* no, const char* location) {
        AssetMasterRecord ass;
        ass.ASSETNO() = no;
        ass.LOCATION() = location;
        storeRecord(ass, file);
        file.ADD();
        ASSERT_EQ(ERRORCODE(), 0) << no;
    };
    placed("1", "Store");
    placed("2", "attic");
    file.CLOSE();
    file.OPEN(platform::AccessMode::Exclusive);
    ASSERT_EQ(ERRORCODE(), 0);
    file.BUILD(file.KEY("ASS:LOC_SEQ"));
    ASSERT_EQ(ERRORCODE(), 0) << platform::ERROR();
    EXPECT_EQ(byKey("ASS:LOC_SEQ"), "2// 1//");   // case-blind: attic, Store
    placed("3", "Basement");
    EXPECT_EQ(byKey("ASS:LOC_SEQ"), "2// 1//");   // not maintained
    file.BUILD(file.KEY("ASS:LOC_SEQ"));
    EXPECT_EQ(byKey("ASS:LOC_SEQ"), "2// 3// 1//");
}

TEST(CodeTableKeys, DescriptionsAndCodesAreUniqueIgnoringCaseButBlanksMayRepeat)
{
    struct Row { const char* label; const platform::RecordLayout& layout; const char* code; const char* desc; };
    const Row tables[] = {
        {"CostCentre", CostCentreRecord::LAYOUT(), "COS:CC_CODE", "COS:CC_DESC"},
        {"Department", DepartmentRecord::LAYOUT(), "DEP:DP_CODE", "DEP:DP_DESC"},
        {"Group", GroupRecord::LAYOUT(), "GRP:GRP_CODE", "GRP:GRP_DESC"},
    };
    struct Add { int code; const char* desc; int error; };
    const Add adds[] = {
        {1, "Head Office", 0},
        {2, "HEAD OFFICE", platform::err::DuplicateKey},   // description, case ignored
        {1, "Branch", platform::err::DuplicateKey},        // code
        {3, "", 0},                                        // blank descriptions stay out
        {4, "", 0},
        {0, "Unnumbered", 0},                              // code 0 stays out
        {0, "Also unnumbered", 0},
    };
    for (const Row& t : tables) {
        ScratchDir dir;
        const FileEntry* e = findFile(t.label);
        ASSERT_NE(e, nullptr);
        KeyedFile f(e->declaration(), dir.file(e->diskName));
        createAndOpen(f);
        for (const Add& a : adds) {
            platform::Record rec(t.layout);
            rec.field(t.code).set(a.code);
            rec.field(t.desc).set(a.desc);
            storeRecord(rec, f);
            f.ADD();
            EXPECT_EQ(ERRORCODE(), a.error) << t.label << " " << a.code << " " << a.desc;
        }
        EXPECT_EQ(f.RECORDS(), 5) << t.label;
    }
}

TEST(MethodKeys, TaxNamesMayRepeatBookNamesMayNot)
{
    ScratchDir dir;
    KeyedFile dpr(depreciationDeclaration(), dir.file("DPREC.DAT"));
    KeyedFile tax(taxDeclaration(), dir.file("TAX.DAT"));
    createAndOpen(dpr);
    createAndOpen(tax);
    struct Add { KeyedFile& f; int code; const char* name; int error; };
    const Add adds[] = {
        {dpr, 1, "Straight line", 0},
        {dpr, 2, "straight LINE", platform::err::DuplicateKey},
        {dpr, 1, "Reducing balance", platform::err::DuplicateKey},
        {tax, 1, "Straight Line", 0},
        {tax, 2, "Straight Line", 0},
        {tax, 1, "Reducing balance", platform::err::DuplicateKey},
    };
    for (const Add& a : adds) {
        platform::Record rec(&a.f == &dpr ? DepreciationRecord::LAYOUT() : TaxRecord::LAYOUT());
        rec.field(&a.f == &dpr ? "DPR:DEPR_TYPE" : "TAX:TAX_TYPE").set(a.code);
        rec.field(&a.f == &dpr ? "DPR:DEPR_DESC" : "TAX:TAX_DESC").set(a.name);
        storeRecord(rec, a.f);
        a.f.ADD();
        EXPECT_EQ(ERRORCODE(), a.error) << a.f.declaration().label() << " " << a.code << " " << a.name;
    }
}

TEST(CompanyKeys, ARegisterCodeIsFoundInAnyCase)
{
    ScratchDir dir;
    KeyedFile f(companyDeclaration(), dir.file("COMPANY.DAT"));
    createAndOpen(f);
    CompanyRecord com;
    com.COMPANY() = "DEMO";
    storeRecord(com, f);
    f.ADD();
    ASSERT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(std::string(f.record()), "DEMO    ");   // blank-padded to 8

    com.COMPANY() = "demo";
    storeRecord(com, f);
    f.GET(f.KEY("COM:COY_DESC"));
    EXPECT_EQ(ERRORCODE(), 0);
    f.ADD();
    EXPECT_EQ(ERRORCODE(), platform::err::DuplicateKey);
}

TEST(DeclaredFiles, EveryFileCanBeCreatedOpenedAndWritten)
{
    ScratchDir dir;
    for (const FileEntry& e : fileTable()) {
        KeyedFile f(e.declaration(), dir.file(std::string(e.label) + ".DAT"));
        createAndOpen(f);
        f.CLEAR();
        f.ADD();   // all its keys are OPT: a blank record is in none of them
        EXPECT_EQ(ERRORCODE(), 0) << e.label << " " << platform::ERROR();
        EXPECT_EQ(f.RECORDS(), 1) << e.label;
        f.CLOSE();
        // Opened again with the same declaration: the stored one matches.
        KeyedFile again(e.declaration(), dir.file(std::string(e.label) + ".DAT"));
        again.OPEN(Shared);
        EXPECT_EQ(ERRORCODE(), 0) << e.label << " " << platform::ERROR();
    }
}
