// The data dictionary against its tables: every record's size and some
// offsets, every file's label, prefix, version, attributes, home and disk
// name, and every key's components and flags in declaration order.
#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/control.h"
#include "model/declared_only.h"
#include "model/error_list.h"
#include "model/file_table.h"
#include "model/methods.h"
#include "model/movements.h"
#include "model/register_settings.h"
#include "model/suggestions.h"
#include "model/write_offs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace model;
using platform::FileFlag::Create;
using platform::FileFlag::Encrypt;
using platform::FileFlag::Oem;
using platform::FileFlag::Owner;
using platform::FileFlag::Reclaim;
using platform::FileFlag::Thread;

namespace {

// One expected record: the file-table label, the record layout (held by reference, so whatever
// LAYOUT() returns must stay valid while the table is used) and the byte size that both the layout
// and the file's declaration must report.
struct RecordRow {
    const char* label;
    const platform::RecordLayout& layout;
    std::uint32_t bytes;
};

// The 21 labels here must be distinct and each must be found by findFile; the first test counts
// them against the file table, so adding a file means adding a row here.
const RecordRow recordRows[] = {
    {"AssetMaster", AssetMasterRecord::LAYOUT(), 376},
    {"Control", ControlRecord::LAYOUT(), 101},
    {"CostCentre", CostCentreRecord::LAYOUT(), 27},
    {"Department", DepartmentRecord::LAYOUT(), 27},
    {"Group", GroupRecord::LAYOUT(), 80},
    {"Sales", SalesRecord::LAYOUT(), 220},
    {"Transfer", TransferRecord::LAYOUT(), 39},
    {"Defaults", DefaultsRecord::LAYOUT(), 58},
    {"Password", PasswordRecord::LAYOUT(), 136},
    {"Variation", VariationRecord::LAYOUT(), 74},
    {"TaxVariation", TaxVariationRecord::LAYOUT(), 74},
    {"TaxOverides", TaxOveridesRecord::LAYOUT(), 49},
    {"Errors", ErrorsRecord::LAYOUT(), 15},
    {"Company", CompanyRecord::LAYOUT(), 8},
    {"Depreciation", DepreciationRecord::LAYOUT(), 22},
    {"Tax", TaxRecord::LAYOUT(), 22},
    {"Suggest", SuggestRecord::LAYOUT(), 176},
    {"Labels", LabelsRecord::LAYOUT(), 52},
    {"PrintCode", PrintCodeRecord::LAYOUT(), 49},
    {"CFG", CFGRecord::LAYOUT(), 61},
    {"Version", VersionRecord::LAYOUT(), 33},
};

// Turns key flag bits into space-separated names in the fixed order INDEX PRIMARY DUP OPT NOCASE,
// whatever order they were set in; for example Dup|Opt|Nocase gives "DUP OPT NOCASE". Bits other
// than these five are ignored, and no flags give "".
std::string flagText(std::uint32_t f)
{
    std::string s;
    // Only the first name added goes in without a leading space.
    auto add = [&](std::uint32_t bit, const char* name) {
        if (f & bit) s += s.empty() ? name : std::string(" ") + name;
    };
    add(platform::KeyFlag::Index, "INDEX");
    add(platform::KeyFlag::Primary, "PRIMARY");
    add(platform::KeyFlag::Dup, "DUP");
    add(platform::KeyFlag::Opt, "OPT");
    add(platform::KeyFlag::Nocase, "NOCASE");
    return s;
}

// Joins the field names of a key's components with commas, using each component's field number as
// an index into the declaration's field rows; a key with no components gives "", as ASS:OTHERKEY
// expects.
std::string componentText(const platform::FileDeclaration& d, const platform::KeyDecl& k)
{
    std::string s;
    for (const platform::KeyComponent& c : k.components)
        s += (s.empty() ? "" : ",") + d.fieldRows()[std::size_t(c.field)].name;
    return s;
}

}  // namespace

// For each row, the layout size, the declaration's record length and prefix must agree with each
// other and with the table, and problem() must be empty. Equal counts of distinct labels and
// file-table entries tie each file to one row here.
TEST(DataDictionary, RecordSizesMatchTheirFilesAndEveryFileHasARecord)
{
    std::set<std::string> seen;
    for (const RecordRow& r : recordRows) {
        EXPECT_EQ(r.layout.size(), r.bytes) << r.label;
        const FileEntry* e = findFile(r.label);
        // ASSERT rather than EXPECT, because the next line dereferences the entry.
        ASSERT_NE(e, nullptr) << r.label;
        const platform::FileDeclaration d = e->declaration();
        EXPECT_EQ(d.recordLength(), r.bytes) << r.label;
        EXPECT_EQ(d.prefix(), r.layout.prefix()) << r.label;
        EXPECT_EQ(d.problem(), "") << r.label;
        seen.insert(r.label);
    }
    EXPECT_EQ(seen.size(), fileTable().size());
}

// Group fields overlap their members: ASS:ASSETS spans bytes 0–13 and holds ASS:ASSET_NUM (0, 13
// bytes) and ASS:INDICATOR (13, 1 byte), and ASS:ASS_DATA runs from 14 for 362 bytes, ending at
// 376, the record size.
TEST(DataDictionary, FieldOffsetsAndSizes)
{
    struct Row { const platform::RecordLayout& layout; const char* field; std::uint32_t offset, bytes; };
    const Row rows[] = {
        {AssetMasterRecord::LAYOUT(), "ASS:ASSETS", 0, 14},
        {AssetMasterRecord::LAYOUT(), "ASS:ASSET_NUM", 0, 13},
        {AssetMasterRecord::LAYOUT(), "ASS:INDICATOR", 13, 1},
        {AssetMasterRecord::LAYOUT(), "ASS:ASS_DATA", 14, 362},
        {AssetMasterRecord::LAYOUT(), "ASS:DESC", 16, 35},
        {AssetMasterRecord::LAYOUT(), "ASS:LOCATION", 127, 20},
        {AssetMasterRecord::LAYOUT(), "ASS:DEP_RATE", 160, 3},
        {AssetMasterRecord::LAYOUT(), "ASS:QTY", 221, 3},
        {AssetMasterRecord::LAYOUT(), "ASS:DEPREC", 232, 6},
        {AssetMasterRecord::LAYOUT(), "ASS:TAX", 304, 6},
        {ControlRecord::LAYOUT(), "CNT:YEAR_END", 39, 4},
        {ControlRecord::LAYOUT(), "CNT:ENTRY_NO", 97, 4},
        {GroupRecord::LAYOUT(), "GRP:ACC_DEP_AC", 64, 16},
        {SalesRecord::LAYOUT(), "SAL:DATE", 15, 4},
        {SalesRecord::LAYOUT(), "SAL:DEPREC", 76, 6},
        {SalesRecord::LAYOUT(), "SAL:TAX", 148, 6},
        {TransferRecord::LAYOUT(), "TRN:TIME", 14, 4},
        {TransferRecord::LAYOUT(), "TRN:FRM_ASSET", 26, 13},
        {DefaultsRecord::LAYOUT(), "DEF:TO_LOC", 38, 20},
        {VariationRecord::LAYOUT(), "VAR:RATE", 14, 3},
        {TaxVariationRecord::LAYOUT(), "TXV:RATE", 14, 3},
        {TaxOveridesRecord::LAYOUT(), "OVR:DESCRIPTION", 14, 35},
        {ErrorsRecord::LAYOUT(), "ERR:ASSET_NUM", 0, 10},
        {ErrorsRecord::LAYOUT(), "ERR:ERR_NUM", 14, 1},
        {SuggestRecord::LAYOUT(), "SUG:EMAIL", 141, 35},
        {LabelsRecord::LAYOUT(), "LAB:LABELHEIGHT", 48, 4},
        {CFGRecord::LAYOUT(), "CFG:SPARE12", 57, 4},
        {VersionRecord::LAYOUT(), "VER:SERNO", 30, 3},
    };
    // ASSERT stops at a name the layout does not know, since f is dereferenced below.
    for (const Row& r : rows) {
        const platform::FieldInfo* f = r.layout.find(r.field);
        ASSERT_NE(f, nullptr) << r.field;
        EXPECT_EQ(f->offset, r.offset) << r.field;
        EXPECT_EQ(f->size, r.bytes) << r.field;
    }
    // For arrays, size is the size of one element: ASS:DEPREC is 12 elements of 6 bytes from
    // offset 232, ending at 304 where ASS:TAX starts. Likewise VAR:RATE is 20 × 3 bytes from 14,
    // ending at 74, the Variation record size.
    EXPECT_EQ(AssetMasterRecord::LAYOUT().find("ASS:DEPREC")->elements(), 12u);
    EXPECT_EQ(VariationRecord::LAYOUT().find("VAR:RATE")->elements(), 20u);
    // The memo is listed apart from the fields; at 2000 bytes it cannot lie within the 376-byte
    // record.
    ASSERT_EQ(AssetMasterRecord::LAYOUT().memos().size(), 1u);
    EXPECT_EQ(AssetMasterRecord::LAYOUT().memos()[0].name, "ASS:NOTES");
    EXPECT_EQ(AssetMasterRecord::LAYOUT().memos()[0].size, 2000u);
}

// Rows are compared by position with fileTable(), so the table's registration order is part of
// what is tested.
TEST(DataDictionary, FilesByTable)
{
    // Short names keep the rows below on one line each.
    const FileHome R = FileHome::RegisterDirectory, D = FileHome::DataDirectory;
    struct Row {
        const char* label; const char* prefix; int version; std::uint8_t flags;
        FileHome home; const char* disk; const char* memo; std::uint32_t memoSize;
    };
    const Row rows[] = {  // in registration order
        {"AssetMaster", "ASS", 11, Owner | Encrypt | Create | Reclaim | Thread | Oem, R, "ASS_MAST.DAT", "ASS:NOTES", 2000},
        {"CFG", "CFG", 0, Create | Reclaim | Thread | Oem, D, "CFG", "", 0},
        {"Company", "COM", 0, Create | Reclaim | Thread | Oem, D, "COMPANY.DAT", "", 0},
        {"Control", "CNT", 3, Create | Reclaim | Thread | Oem, R, "CNTRL.DAT", "", 0},
        {"CostCentre", "COS", 0, Create | Reclaim | Thread | Oem, R, "COSTCNTR.DAT", "", 0},
        {"Defaults", "DEF", 0, Create | Thread | Oem, R, "DEFAULTS.DAT", "", 0},
        {"Department", "DEP", 0, Create | Reclaim | Thread | Oem, R, "DEPT.DAT", "", 0},
        {"Depreciation", "DPR", 0, Create | Thread | Oem, D, "DPREC.DAT", "", 0},
        {"Errors", "ERR", 0, Create | Reclaim | Thread | Oem, R, "ERRORS.DAT", "", 0},
        {"Group", "GRP", 2, Create | Reclaim | Thread | Oem, R, "GROUP.DAT", "", 0},
        {"Labels", "LAB", 0, Create | Reclaim | Thread, D, "Labels.dat", "", 0},
        {"Password", "PAS", 1, Owner | Encrypt | Create | Thread | Oem, R, "@VTR686P.VTO", "", 0},
        {"PrintCode", "PRI", 0, Create | Thread | Oem, D, "PRINCODE.DAT", "", 0},
        {"Sales", "SAL", 12, Create | Reclaim | Thread | Oem, R, "SALES.DAT", "", 0},
        {"Suggest", "SUG", 2, Create | Reclaim | Thread | Oem, D, "SUGGEST.DAT", "SUG:COMMENTS", 3040},
        {"Tax", "TAX", 0, Create | Thread | Oem, D, "TAX.DAT", "", 0},
        {"TaxOverides", "OVR", 1, Create | Reclaim | Thread, R, "TXOVR_WR.DAT", "", 0},
        {"TaxVariation", "TXV", 0, Create | Reclaim | Thread | Oem, R, "TXVAR_WR.DAT", "", 0},
        {"Transfer", "TRN", 7, Create | Reclaim | Thread | Oem, R, "TRANSFER.DAT", "", 0},
        {"Variation", "VAR", 0, Create | Reclaim | Thread | Oem, R, "VAR_WRIT.DAT", "", 0},
        {"Version", "VER", 0, Owner | Encrypt | Create | Oem, D, "", "", 0},
    };
    // The count is asserted first so that fileTable()[i] stays in range in the loop.
    ASSERT_EQ(fileTable().size(), std::size(rows));
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        const FileEntry& e = fileTable()[i];
        EXPECT_EQ(e.label, r.label);
        const platform::FileDeclaration d = e.declaration();
        EXPECT_EQ(d.label(), r.label);
        EXPECT_EQ(d.prefix(), r.prefix) << r.label;
        EXPECT_EQ(d.structureVersion(), r.version) << r.label;
        EXPECT_EQ(d.fileFlags(), r.flags) << r.label;
        EXPECT_EQ(e.home, r.home) << r.label;
        EXPECT_EQ(e.diskName, r.disk) << r.label;
        // The process-wide object carries the same declaration; a
        // data-directory file already has its fixed name, a register file
        // none until SetRegisterFileNames.
        platform::KeyedFile& f = e.file();
        // Two calls give the same address, so each entry hands out one shared file object, not a
        // fresh one per call.
        EXPECT_EQ(&f, &e.file()) << r.label;
        EXPECT_EQ(f.declaration().label(), r.label);
        // Data-directory files expect their disk name; register-directory files expect an empty
        // name. Version is a data-directory file with an empty disk name, so it expects "" either
        // way.
        EXPECT_EQ(f.NAME(), r.home == D ? std::string(r.disk) : std::string()) << r.label;
        // A non-empty memo text in the row means the declaration must hold exactly one memo with
        // that label and size; only AssetMaster and Suggest have one.
        if (*r.memo) {
            ASSERT_EQ(d.memos().size(), 1u) << r.label;
            EXPECT_EQ(d.memos()[0].label, r.memo);
            EXPECT_EQ(d.memos()[0].size, r.memoSize);
        } else {
            EXPECT_TRUE(d.memos().empty()) << r.label;
        }
    }
    // Suggest's declaration options are compared as the text "002".
    EXPECT_EQ(suggestDeclaration().options(), "002");
    // A file can be found by its former label, and the lookup matches the same entry. The next
    // lines show case does not matter ("assetmaster" finds entry 0), while unknown and empty names
    // give null.
    EXPECT_EQ(findFile("TaxOverwrite"), findFile("TaxOverides"));
    EXPECT_EQ(findFile("TaxOverides")->formerLabel, "TaxOverwrite");
    EXPECT_EQ(findFile("assetmaster"), &fileTable()[0]);
    EXPECT_EQ(findFile("NoSuchFile"), nullptr);
    EXPECT_EQ(findFile(""), nullptr);
}

// Checks each file's keys against the rows below: label, component fields, flags and the index KEY
// reports.
TEST(DataDictionary, KeysInDeclarationOrder)
{
    struct Row { const char* file; const char* key; const char* components; const char* flags; };
    const Row rows[] = {
        {"AssetMaster", "ASS:ASS_NO", "ASS:ASSETS", "DUP OPT"},
        {"AssetMaster", "ASS:ASS_NAME", "ASS:DESC", "DUP OPT NOCASE"},
        {"AssetMaster", "ASS:CC_NO", "ASS:COSTCNTRNO,ASS:ASSETS", "DUP OPT NOCASE"},
        {"AssetMaster", "ASS:GRP_NO", "ASS:GROUP,ASS:ASSETS", "DUP OPT NOCASE"},
        {"AssetMaster", "ASS:DEP_NO", "ASS:DEPTNO,ASS:ASSETS", "DUP OPT NOCASE"},
        {"AssetMaster", "ASS:LOC_SEQ", "ASS:LOCATION,ASS:ASSET_NUM", "INDEX NOCASE"},
        {"AssetMaster", "ASS:OTHERKEY", "", "INDEX OPT NOCASE"},
        {"CostCentre", "COS:CC_NO", "COS:CC_CODE", "OPT NOCASE"},
        {"CostCentre", "COS:CC_NAME", "COS:CC_DESC", "OPT NOCASE"},
        {"Department", "DEP:DEP_NO", "DEP:DP_CODE", "OPT NOCASE"},
        {"Department", "DEP:DEP_NAME", "DEP:DP_DESC", "OPT NOCASE"},
        {"Group", "GRP:GRP_NO", "GRP:GRP_CODE", "OPT NOCASE"},
        {"Group", "GRP:GRP_NAME", "GRP:GRP_DESC", "OPT NOCASE"},
        {"Sales", "SAL:ASSET_KEY", "SAL:ASSET_NUM,SAL:DATE", "DUP OPT NOCASE"},
        {"Sales", "SAL:KEYASSETNUMBER", "SAL:ASSET_NUM", "DUP OPT NOCASE"},
        {"Transfer", "TRN:ASSET_KEY", "TRN:ASSET_NUM,TRN:PERIOD,TRN:TIME", "DUP OPT NOCASE"},
        {"Defaults", "DEF:REP_KEY", "DEF:REP_NO", "OPT NOCASE"},
        {"Variation", "VAR:ASSET_KEY", "VAR:ASSET_NUM", "OPT NOCASE"},
        {"TaxVariation", "TXV:ASSET_KEY", "TXV:ASSET_NUM", "OPT NOCASE"},
        {"TaxOverides", "OVR:ASS_NO", "OVR:ASSETS", "PRIMARY OPT NOCASE"},
        {"TaxOverides", "OVR:NAME", "OVR:DESCRIPTION", "DUP OPT NOCASE"},
        {"Errors", "ERR:ASSET_KEY", "ERR:ASSET_NUM", "DUP OPT NOCASE"},
        {"Company", "COM:COY_DESC", "COM:COMPANY", "OPT NOCASE"},
        {"Depreciation", "DPR:DEPR_NAME", "DPR:DEPR_DESC", "OPT NOCASE"},
        {"Depreciation", "DPR:DEPR_NO", "DPR:DEPR_TYPE", "OPT NOCASE"},
        {"Tax", "TAX:TAX_NAME", "TAX:TAX_DESC", "DUP OPT NOCASE"},
        {"Tax", "TAX:TAX_NO", "TAX:TAX_TYPE", "OPT NOCASE"},
        {"Labels", "LAB:KEYNAME", "LAB:NAME", "OPT NOCASE"},
        {"PrintCode", "PRI:PRIN_NAME", "PRI:PRINTER", "OPT NOCASE"},
        {"CFG", "CFG:K_SYSID", "CFG:SYSID", "PRIMARY OPT NOCASE"},
    };
    // Every file's keys, in order, are exactly the rows naming it.
    for (const FileEntry& e : fileTable()) {
        const platform::FileDeclaration d = e.declaration();
        // k counts the rows matched so far for this file and is also the position the next matched
        // key must occupy.
        std::size_t k = 0;
        for (const Row& r : rows) {
            // Rows for other files are skipped, so a file's rows need not be adjacent but must
            // appear in its key order.
            if (e.label != r.file) continue;
            // Guards d.keys()[k] on the next line when the rows list more keys than the file
            // declares.
            ASSERT_LT(k, d.keys().size()) << r.key;
            const platform::KeyDecl& key = d.keys()[k];
            EXPECT_EQ(key.label, r.key);
            EXPECT_EQ(componentText(d, key), r.components) << r.key;
            EXPECT_EQ(flagText(key.flags), r.flags) << r.key;
            // Looking a key up by its label must give the same position it has in the declaration.
            EXPECT_EQ(e.file().KEY(r.key).index, int(k)) << r.key;
            ++k;
        }
        // After the rows, the declared key count must equal the matches. A file named by no row,
        // such as Control, Password, Suggest or Version, must therefore declare no keys.
        EXPECT_EQ(d.keys().size(), k) << e.label;
    }
}
