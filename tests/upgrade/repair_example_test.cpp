// The repair example file: its name, its structure, and the answers for a
// file that is not on the multi-table driver or whose driver is unknown.
#include "tests/upgrade/upgrade_test_support.h"

#include "platform/values/errors.h"
#include "upgrade/repair_example.h"
#include "upgrade/upgrade.h"

#include <filesystem>

using namespace platform;
using namespace upgrade;
using namespace upgradetest;

namespace {

// Each pair is an input and the name exampleFileName must return: the name is lowered and its
// ".tps" becomes ".tpe", a "\!table" part keeps its place after the file name (a bare "multi"
// gains ".tpe"), trailing blanks are dropped, and the last case shows that only the file's own
// name is lowered.
TEST(RepairExample, TheExampleNameOfAFile)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\DATA\\ASSETS.TPS", "c:\\data\\assets.tpe"},
        {"c:\\data\\multi.tps\\!assets", "c:\\data\\multi.tpe\\!assets"},
        {"c:\\data\\multi\\!assets", "c:\\data\\multi.tpe\\!assets"},
        {"c:\\data\\assets   ", "c:\\data\\assets.tpe"},
        {"/srv/Data.tps/A.Tps.tps", "/srv/Data.tps/a.tpe.tps"},   // directories keep their case
    };
    // Streaming the input names the failing case in the message.
    for (auto [in, want] : cases) EXPECT_EQ(exampleFileName(in), want) << in;
}

// A file on the "Tps" driver gets an empty example with its keys; one whose declaration sets no
// driver answers "2", one naming the unregistered "Xyz" answers "1", and neither leaves an example
// file.
TEST(RepairExample, OnlyAMultiTableFileGetsAnEmptyExampleOfItsStructure)
{
    TempDir dir;
    WindowsDirectory windir(dir.path());
    KeyedFile qln(stubDeclaration("Qln")), tps(stubDeclaration("Tps"));
    ds_SetUPGPath(dir.path(), false);
    ds_AddDriver(qln, "Qln");
    ds_AddDriver(tps, "Tps");

    FileDeclaration onTps = costCentreDeclaration();
    onTps.driver("Tps");
    KeyedFile assets(onTps, dir.path() + "/ASSETS.TPS");
    BoxRunner boxes;
    std::string answer;
    // Running under BoxRunner collects any stop box; an empty list means ds_MakeTPE showed none.
    EXPECT_TRUE(boxes.run([&] { answer = ds_MakeTPE(assets); }).empty());
    EXPECT_EQ(answer, dir.path() + "/assets.tpe");
    // Opening the example with the data file's own declaration succeeds only if the example has
    // the same structure.
    KeyedFile example(onTps, answer);
    example.OPEN(AccessMode::Shared);
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    EXPECT_EQ(example.RECORDS(), 0);
    EXPECT_EQ(example.declaration().keys().size(), onTps.keys().size());
    example.CLOSE();

    KeyedFile own(costCentreDeclaration(), dir.path() + "/COSTCNTR.DAT");
    EXPECT_EQ(ds_MakeTPE(own), "2");
    FileDeclaration unknown = costCentreDeclaration();
    unknown.driver("Xyz");
    KeyedFile stray(unknown, dir.path() + "/STRAY.TPS");
    EXPECT_EQ(ds_MakeTPE(stray), "1");
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/costcntr.dat.tpe"));
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/stray.tpe"));
}

}  // namespace
