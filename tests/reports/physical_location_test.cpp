// The physical location report: its order, filters and lines, and a run
// beside another station that holds the asset file and saves an asset.
#include "tests/reports/report_pages.h"
#include "tests/reports/report_register.h"
#include "tests/support/child_process.h"

#include "model/record_buffer.h"
#include "platform/values/text.h"
#include "reports/physical_location.h"

namespace {

using namespace reports_test;

struct PhysicalLocation : ReportRegister {
    std::vector<Row> rows;

    static void located(const std::string& number, const std::string& location, AssetSpec shape = {})
    {
        shape.number = number;
        shape.bought = DATE(3, 5, 2024);
        asset(shape);
        KeyedFile& f = model::AssetMaster();
        f.CLEAR();
        model::ASS().ASSETNO() = number;
        model::ASS().INDICATOR() = shape.indicator;
        f.GET(f.KEY("ASS:ASS_NO"));
        ASSERT_EQ(ERRORCODE(), 0);
        model::ASS().LOCATION() = location;
        model::ASS().SERNO() = "SN-" + number;
        f.PUT();
        ASSERT_EQ(ERRORCODE(), 0);
    }

    void SetUp() override
    {
        ReportRegister::SetUp();
        onThread([] {
            group(1, "Plant");
            group(2, "Vehicles");
            costCentre(1, "Head Office");
            department(1, "Works");
            located("L1", "store b");
            located("L2", "Store A", {.quantity = 3});
            located("L3", "YARD");
            located("L4", "annex");
            located("L5", "STORE A", {.indicator = "T"});       // a history copy
            located("L6", "Store C", {.quantity = 0, .salInd = "S"});   // disposed of whole
            located("L7", "Store C", {.group = 2});
            located("L8", "store c", {.quantity = 1, .salInd = "S"});   // partly disposed of
        });
    }

    LocationRanges ranges(const char* from, const char* to, const char* fromGroup = "Plant",
                          const char* toGroup = "Vehicles")
    {
        return {from, to, fromGroup, toGroup, "Head Office", "Head Office", "Works", "Works"};
    }

    // Builds the index and runs a pass; `between` runs after the first line.
    bool run(const LocationRanges& r, const std::function<void()>& between = {})
    {
        std::vector<Page> pages;
        bool opened = false;
        onThread([&] {
            ASSERT_TRUE(buildLocationIndex());
            ReportSetting setting{"Tarvel Test Company", DATE(2, 28, 2026), DATE(8, 3, 2025), makeTime(9, 30, 0)};
            auto pass = makeLocationPass(r, setting);
            PageQueue queue;
            opened = pass->open(queue);
            if (!opened) return;
            bool first = true;
            while (pass->step())
                if (first && between) between(), first = false;
            EXPECT_FALSE(pass->failed());
            EXPECT_EQ(pass->title(), "Physical Location Report");
            ASSERT_TRUE(pass->finish());
            for (std::size_t i = 1; i <= queue.size(); ++i) {
                Page p;
                std::string error;
                ASSERT_TRUE(readQueuedPage(queue, i, p, error)) << error;
                pages.push_back(p);
            }
            freePageQueue(queue);
        });
        rows = readRows(pages);
        return opened;
    }

    // The asset numbers in print order (the page is laid out from 4 mm).
    std::vector<std::string> numbers() const
    {
        std::vector<std::string> v;
        for (const Row& r : rows) v.push_back(r[7]);
        return v;
    }
};

TEST_F(PhysicalLocation, ActiveAssetsInLocationOrderWithinTheRanges)
{
    ASSERT_TRUE(run(ranges("B", "store z")));
    // Case-free locations: "Store A" < "store b" < "Store C" = "store c";
    // annex and YARD outside; the copy and the asset disposed of whole left out.
    EXPECT_EQ(numbers(), (std::vector<std::string>{"L2", "L1", "L7", "L8"}));
    const Row& l2 = rows[0];
    EXPECT_EQ(l2[25], "Asset L2");
    EXPECT_EQ(l2[67], "3");
    EXPECT_EQ(l2[76], "Store A");
    EXPECT_EQ(l2[101], "Head Office");
    EXPECT_EQ(l2[134], "Works");
    EXPECT_EQ(l2[166], "5/03/2024");
    EXPECT_EQ(l2[176], "SN-L2");
    // A group range of one group.
    ASSERT_TRUE(run(ranges("", "ZZZZ", "Vehicles", "Vehicles")));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"L7"}));
    // Nothing in range: nothing opens.
    EXPECT_FALSE(run(ranges("M", "N")));
}

TEST_F(PhysicalLocation, AnotherStationHoldsTheFileAndSavesWhileTheReportRuns)
{
    const std::string name = model::AssetMaster().NAME();
    testsupport::Child station([&](testsupport::Child& self) {
        KeyedFile f(model::assetMasterDeclaration(), name);
        f.OPEN(AccessMode::ReadWrite | AccessMode::DenyNone);
        self.send(ERRORCODE() == 0 ? 'o' : 'x');
        self.receive();
        model::AssetMasterRecord a;
        f.SET();
        f.NEXT();
        loadRecord(f, a);
        a.DESC() = "Saved by another station";
        storeRecord(a, f);
        f.PUT();
        self.send(ERRORCODE() == 0 ? 'o' : char('0' + ERRORCODE() % 10));
        self.receive();
        return 0;
    });
    ASSERT_EQ(station.receive(), 'o');
    char saved = 0;
    ASSERT_TRUE(run(ranges("", "ZZZZ"), [&] {
        station.send('s');
        saved = station.receive();
    }));
    EXPECT_EQ(saved, 'o');
    EXPECT_EQ(rows.size(), 6u);
    station.send('q');
    EXPECT_EQ(station.wait(), 0);
    // The report's own use of the file is an ordinary shared one.
    onThread([] {
        EXPECT_TRUE(model::AssetMaster().isOpen());
        EXPECT_NE(model::AssetMaster().openMode() & 0xF0, AccessMode::DenyAll);
    });
}

}  // namespace
