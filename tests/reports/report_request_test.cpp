// The Defaults record of a report family, added on first use.
#include "tests/reports/report_register.h"

#include "reports/report_request.h"

#include <gtest/gtest.h>

using namespace platform;
using namespace reports;
using namespace reports_test;

namespace {

using ReportDefaults = ReportRegister;

TEST_F(ReportDefaults, AMissingRecordIsAddedSelectingEverythingAndAFoundOneIsKept)
{
    onThread([] {
        // Groups and cost centres are added out of code order, and only one department is added.
        group(5, "Vehicles");
        group(2, "Buildings");
        group(9, "Plant");
        costCentre(3, "North");
        costCentre(4, "East");
        department(7, "Works");

        // No Defaults record exists yet for report 2, so this call adds one. The checks that
        // follow read the record it added.
        GetReportDefaults(2);
        auto def = model::DEF();
        EXPECT_EQ(def.REP_NO(), 2);
        EXPECT_EQ(def.FROM_GRP(), 2) << "Buildings";
        EXPECT_EQ(def.TO_GRP(), 5) << "Vehicles";
        EXPECT_EQ(def.FROM_CC(), 4);
        EXPECT_EQ(def.TO_CC(), 3);
        EXPECT_EQ(def.FROM_DEP(), 7);
        EXPECT_EQ(def.TO_DEP(), 7);
        EXPECT_EQ(def.SORT1(), 1);
        EXPECT_EQ(def.SORT2(), 0);
        EXPECT_EQ(def.SORT3(), 0);
        EXPECT_EQ(def.SUB_TOT().str(), "N");
        EXPECT_EQ(def.DET_SUM().str(), "d");
        EXPECT_EQ(CLIP(def.FROM_LOC().str()), "");
        EXPECT_EQ(def.TO_LOC().str(), "ZZZZZZZZZZZZZZZZZZZZ");

        // Sorting is changed and saved, so the second call has to read this record back. RECORDS()
        // staying at 1 shows it did not add another.
        def.SORT1() = 3;
        model::Defaults().PUT();
        ASSERT_EQ(ERRORCODE(), 0);
        GetReportDefaults(2);
        EXPECT_EQ(model::DEF().SORT1(), 3) << "an existing record is read, not added again";
        EXPECT_EQ(model::Defaults().RECORDS(), 1);
    });
}

}  // namespace
