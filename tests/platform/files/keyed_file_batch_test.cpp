// Many records read by id at once: the rows come in the order asked, an id
// without a record gives none, batches larger than one statement's share
// are whole, and inside a transaction the transaction's own writes are read.
#include "keyed_test_support.h"
#include "platform/files/transaction.h"
#include "platform/values/text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace platform;
using namespace keyedtest;

namespace {

class FetchByIds : public ::testing::Test {
protected:
    void SetUp() override
    {
        file.CREATE();
        file.OPEN(AccessMode::Shared);
        ASSERT_EQ(ERRORCODE(), 0) << ERROR();
        LOGOUT(1, {&file});
        for (int i = 0; i < 150; ++i) {
            fill(file, "A" + std::to_string(i), "", "asset " + std::to_string(i), i % 7);
            file.memo("TST:NOTES") = i % 10 == 0 ? "note " + std::to_string(i) : "";
            file.ADD();
            ASSERT_EQ(ERRORCODE(), 0) << ERROR();
            ids.push_back(file.buffer().current);
        }
        COMMIT();
    }
    std::string codeOf(const StoredRow& row) { return CLIP(getText(row.image, 0, 8)); }

    TempDir dir;
    KeyedFile file{testDeclaration(), dir.file("BATCH.DAT")};
    std::vector<std::int64_t> ids;
};

TEST_F(FetchByIds, RowsInTheOrderAskedMissingLeftOutAcrossStatements)
{
    // Every record backwards, with an id that has no record in the middle.
    std::vector<std::int64_t> asked(ids.rbegin(), ids.rend());
    asked.insert(asked.begin() + 70, ids.back() + 1000);
    std::vector<StoredRow> rows;
    ASSERT_TRUE(file.fetchByIds(asked, rows)) << ERROR();
    ASSERT_EQ(rows.size(), ids.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int n = int(ids.size() - 1 - i);
        EXPECT_EQ(rows[i].id, ids[std::size_t(n)]);
        EXPECT_EQ(codeOf(rows[i]), "A" + std::to_string(n));
        ASSERT_EQ(rows[i].memos.size(), 1u);
        EXPECT_EQ(CLIP(rows[i].memos[0]), n % 10 == 0 ? "note " + std::to_string(n) : "");
    }

    // The rows are the records as GET reads them, and nothing is taken.
    file.CLEAR();
    const std::string cleared = file.record();
    file.GET("F" + std::to_string(ids[3]));
    ASSERT_EQ(ERRORCODE(), 0);
    const std::string got = file.record();
    file.CLEAR();
    ASSERT_TRUE(file.fetchByIds({ids[3]}, rows));
    ASSERT_EQ(rows.size(), 1u);
    std::string image = rows[0].image;
    image.resize(got.size(), '\0');
    EXPECT_EQ(image, got);
    EXPECT_EQ(file.record(), cleared);

    ASSERT_TRUE(file.fetchByIds({}, rows));
    EXPECT_TRUE(rows.empty());
}

TEST_F(FetchByIds, InsideATransactionItsOwnWritesAreRead)
{
    LOGOUT(1, {&file});
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    file.GET("F" + std::to_string(ids[5]));
    putText(file.record(), 13, 20, "changed");
    file.PUT();
    ASSERT_EQ(ERRORCODE(), 0) << ERROR();
    file.GET("F" + std::to_string(ids[6]));
    file.DELETE();
    std::vector<StoredRow> rows;
    ASSERT_TRUE(file.fetchByIds({ids[4], ids[5], ids[6]}, rows)) << ERROR();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(CLIP(getText(rows[1].image, 13, 20)), "changed");
    ROLLBACK();

    ASSERT_TRUE(file.fetchByIds({ids[5], ids[6]}, rows));
    ASSERT_EQ(rows.size(), 2u) << "rolled back";
    EXPECT_EQ(CLIP(getText(rows[0].image, 13, 20)), "asset 5");
}

TEST(FetchByIdsClosed, AnswersNotOpen)
{
    TempDir dir;
    KeyedFile file{testDeclaration(), dir.file("NONE.DAT")};
    std::vector<StoredRow> rows;
    EXPECT_FALSE(file.fetchByIds({1}, rows));
    EXPECT_EQ(ERRORCODE(), 37);
}

}  // namespace
