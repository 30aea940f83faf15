// The shared cache of code descriptions: read once, kept while the table's
// change stamp stands, read again after a change by this program or by
// another station, and never disturbing the caller's buffer or error state.
#include "data/code_names.h"

#include "tests/reports/report_register.h"

#include "platform/files/keyed_file.h"
#include "platform/values/text.h"
#include "platform/windows/message_box.h"

namespace {

using namespace platform;
using data::CodeTable;
using data::codeName;

using CodeNames = reports_test::ReportRegister;

TEST_F(CodeNames, ReadOnceAndAgainOnlyWhenTheTableChanged)
{
    // Four records over three tables; then five rounds of five look-ups each, with the missing
    // group code 9 among them.
    onThread([] {
        group(1, "Plant");
        group(2, "Vehicles");
        costCentre(1, "Head Office");
        department(1, "Works");
        const long reads = data::codeNameReads();
        {
            const data::NamesPass pass;
            for (int i = 0; i < 5; ++i) {
                EXPECT_EQ(CLIP(codeName(CodeTable::Group, 1)), "Plant");
                EXPECT_EQ(CLIP(codeName(CodeTable::Group, 2)), "Vehicles");
                EXPECT_EQ(CLIP(codeName(CodeTable::CostCentre, 1)), "Head Office");
                EXPECT_EQ(CLIP(codeName(CodeTable::Department, 1)), "Works");
                EXPECT_EQ(codeName(CodeTable::Group, 9), "") << "no record has the code";
            }
        }
        // Twenty-five look-ups under one pass give five reads: one for each distinct table and
        // code pair, the missing code 9 included.
        EXPECT_EQ(data::codeNameReads() - reads, 5) << "each code read once";
        EXPECT_EQ(CLIP(codeName(CodeTable::Group, 1)), "Plant");
        EXPECT_EQ(data::codeNameReads() - reads, 5) << "kept while the table stands";

        // This program changes the table: read again from the next look-up.
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 1;
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        model::GRP().GRP_DESC() = "Plant and Machinery";
        model::Group().PUT();
        // A failed put would leave the old name standing, so a stale cache could not be told from
        // a write that never happened.
        ASSERT_EQ(ERRORCODE(), 0);
        EXPECT_EQ(CLIP(codeName(CodeTable::Group, 1)), "Plant and Machinery");
        EXPECT_EQ(CLIP(codeName(CodeTable::CostCentre, 1)), "Head Office");
        // Only group 1 is read again; cost centre 1 still comes from the cache, since its table's
        // stamp did not change.
        EXPECT_EQ(data::codeNameReads() - reads, 6) << "only the changed table is read again";

        // Code 9 was missing when first looked up; adding it changes the group table, so the next
        // look-up reads it and finds it.
        group(9, "Buildings");
        EXPECT_EQ(CLIP(codeName(CodeTable::Group, 9)), "Buildings") << "a code added later is found";
    });
}

TEST_F(CodeNames, AChangeByAnotherStationShowsFromTheNextPass)
{
    onThread([] {
        group(1, "Plant");
        {
            const data::NamesPass page;
            EXPECT_EQ(CLIP(codeName(CodeTable::Group, 1)), "Plant");
            renamedElsewhere(model::Group(), model::groupDeclaration(), "Machinery");
            // Inside one pass the cached name stands, even after the change by another station.
            EXPECT_EQ(CLIP(codeName(CodeTable::Group, 1)), "Plant") << "one name for the whole page";
        }
        const data::NamesPass next;
        EXPECT_EQ(CLIP(codeName(CodeTable::Group, 1)), "Machinery");
    });
}

TEST_F(CodeNames, ALookUpLeavesTheBufferAndTheErrorAsTheyWere)
{
    onThread([] {
        group(1, "Plant");
        group(2, "Vehicles");
        // The buffer is placed on group 2 and an error is set; a found code (1) and a missing one
        // (7) must leave both untouched.
        model::Group().CLEAR();
        model::GRP().GRP_CODE() = 2;
        model::Group().GET(model::Group().KEY("GRP:GRP_NO"));
        setError(err::RecordNotFound);
        for (int code : {1, 7}) {
            codeName(CodeTable::Group, code);
            EXPECT_EQ(CLIP(model::GRP().GRP_DESC().str()), "Vehicles") << code;
            EXPECT_EQ(ERRORCODE(), err::RecordNotFound) << code;
        }
    });
}

// A pass belongs to its thread: while one thread waits inside its pass,
// another thread's look-up reads the stamp and sees the new name.
TEST_F(CodeNames, APassOfOneThreadDoesNotHoldAnothersNames)
{
    onThread([] { group(1, "Plant"); });
    std::string waiting, other, afterWait;
    runtime.START([&] {
        const data::NamesPass pass;
        waiting = CLIP(codeName(CodeTable::Group, 1));
        MESSAGE("waiting inside the pass");
        afterWait = CLIP(codeName(CodeTable::Group, 1));
    });
    // Runs the first body until it waits on the message, still inside its pass.
    user.run();
    ASSERT_TRUE(user.messageWaiting());
    renamedElsewhere(model::Group(), model::groupDeclaration(), "Machinery");
    // This body has no pass of its own, so its look-up checks the stamp and reads the renamed
    // record.
    runtime.START([&] { other = CLIP(codeName(CodeTable::Group, 1)); });
    user.run();
    // Answering with the message's first button lets the first body leave the wait and look up
    // again.
    user.answer(user.message().buttonValues().front());
    user.run();
    EXPECT_EQ(waiting, "Plant");
    EXPECT_EQ(other, "Machinery");
    EXPECT_EQ(afterWait, "Machinery") << "the other thread's read dropped the old names";
}

}  // namespace
