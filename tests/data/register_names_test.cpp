// Register codes and the disk names SetRegisterFileNames gives the files of
// a register.
#include "data/register_names.h"

#include "model/asset_master.h"
#include "model/code_tables.h"
#include "model/company.h"
#include "model/control.h"
#include "model/error_list.h"
#include "model/movements.h"
#include "model/register_settings.h"
#include "model/write_offs.h"
#include "model/globals.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

// Tests that a register code is one to eight letters or digits, where trailing blanks are allowed
// and lower case is kept, while dots, separators, spaces, drive colons, a NUL or non-ASCII bytes
// are refused. RegisterDirectory joins a data directory and a code with a backslash after dropping
// trailing blanks from both, and gives a false result for any code isRegisterCode refuses.
// SetRegisterFileNames reads model::GLO_RegisterPath, so that path is set before each call.
TEST(RegisterNames, ACodeIsUpToEightDigitsAndLetters)
{
    struct Row {
        const char* code;
        bool valid;
    } rows[] = {
        {"DEMO", true},      {"DEMO    ", true},  {"A1B2C3D4", true}, {"0", true},
        {"", false},         {"        ", false}, {"demo", true},    {"A1B2C3D4E", false},
        {"..", false},       {"../X", false},     {"..\\X", false},   {"A B", false},
        {"/ETC", false},     {"C:", false},       {"\xC9T\xC9", false},
    };
    for (const Row& r : rows) EXPECT_EQ(isRegisterCode(r.code), r.valid) << '"' << r.code << '"';
    // Built with an explicit length so the NUL stays inside; a plain char pointer would end the
    // code at "A".
    EXPECT_FALSE(isRegisterCode(std::string("A\0B", 3))) << "a NUL inside the code";
}

TEST(RegisterNames, ADirectoryIsBuiltOnlyFromARegisterCode)
{
    EXPECT_EQ(RegisterDirectory("X:\\DATA", "DEMO    "), "X:\\DATA\\DEMO");
    // The separator added is a backslash even after a slash-style directory.
    EXPECT_EQ(RegisterDirectory("/srv/data   ", "R7"), "/srv/data\\R7");
    // A refused code gives no directory at all, not a trimmed or partial path.
    EXPECT_FALSE(RegisterDirectory("X:\\DATA", "..\\.."));
    EXPECT_FALSE(RegisterDirectory("X:\\DATA", ""));
    EXPECT_EQ(RegisterDirectory("X:\\DATA", "demo"), "X:\\DATA\\demo");
    EXPECT_FALSE(RegisterDirectory("X:\\DATA", "de/mo"));
}

TEST(RegisterNames, EveryRegisterFileIsNamedInTheRegisterDirectory)
{
    model::GLO_RegisterPath = "X:\\DATA\\DEMO";
    SetRegisterFileNames();
    struct Row {
        platform::KeyedFile& (*file)();
        const char* name;
    } rows[] = {
        {model::Control, "CNTRL.DAT"},       {model::AssetMaster, "ASS_MAST.DAT"},
        {model::CostCentre, "COSTCNTR.DAT"}, {model::Department, "DEPT.DAT"},
        {model::Group, "GROUP.DAT"},         {model::Sales, "SALES.DAT"},
        {model::Defaults, "DEFAULTS.DAT"},   {model::Transfer, "TRANSFER.DAT"},
        {model::Password, "@VTR686P.VTO"},   {model::Variation, "VAR_WRIT.DAT"},
        {model::TaxVariation, "TXVAR_WR.DAT"}, {model::TaxOverides, "TXOVR_WR.DAT"},
        {model::Errors, "ERRORS.DAT"},
    };
    // Each expected name is the register path, a backslash, then the file's fixed disk name.
    for (const Row& r : rows) EXPECT_EQ(r.file().NAME(), std::string("X:\\DATA\\DEMO\\") + r.name);
    EXPECT_EQ(ExportJournalFileName, "X:\\DATA\\DEMO\\TCASH.DEL");
    EXPECT_EQ(ExportAssetFileName, "X:\\DATA\\DEMO\\EXPORT.TXT");
    EXPECT_EQ(model::Company().NAME(), "COMPANY.DAT") << "data-directory files keep their names";

    // Before any register is opened: the root of the current drive.
    model::GLO_RegisterPath.clear();
    SetRegisterFileNames();
    // With an empty register path, every name starts with a bare backslash.
    EXPECT_EQ(model::AssetMaster().NAME(), "\\ASS_MAST.DAT");
}

}  // namespace
