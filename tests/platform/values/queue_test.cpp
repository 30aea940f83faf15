// Tests of Queue<Entry>: positions, keyed look-up, ordered ADD, PUT and
// DELETE at the pointer, and the stable multi-key SORT that the export relies
// on when it sorts the same queue three times in a row.
#include "platform/values/queue.h"

#include "platform/values/decimal.h"
#include "platform/values/entry_text.h"
#include "platform/values/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace platform {
namespace {

struct Asset {
    std::string no;
    std::string grp;
    std::string cc;
    long date = 0;
};

struct Rate {
    short year = 0;
    Decimal rate;
};

// A fixed-layout row, as caller-supplied rows of the security code are.
struct Row {
    char name[8];
    int number;
};

std::vector<std::string> numbers(const Queue<Asset>& q)
{
    std::vector<std::string> out;
    for (const auto& e : q.entries()) out.push_back(e.no);
    return out;
}

void add(Queue<Asset>& q, std::string no, std::string grp, std::string cc = "", long date = 0)
{
    q->no = std::move(no);
    q->grp = std::move(grp);
    q->cc = std::move(cc);
    q->date = date;
    q.ADD();
}

TEST(Queue, PositionsAddGetAndPointer)
{
    Queue<Asset> q;
    EXPECT_EQ(q.RECORDS(), 0);
    EXPECT_EQ(q.POINTER(), 0);
    add(q, "B", "");
    add(q, "C", "");
    EXPECT_EQ(q.POINTER(), 2);
    q->no = "A";
    q.ADD(1);  // front
    EXPECT_EQ(q.POINTER(), 1);
    q->no = "Z";
    q.ADD(99);  // past the end appends
    EXPECT_EQ(q.POINTER(), 4);
    EXPECT_EQ(numbers(q), (std::vector<std::string>{"A", "B", "C", "Z"}));

    q.GET(2);
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(q->no, "B");
    EXPECT_EQ(q.POINTER(), 2);

    for (long bad : {0L, -1L, 5L}) {
        q.GET(bad);
        EXPECT_EQ(ERRORCODE(), err::EntryNotFound) << bad;
        EXPECT_EQ(ERROR(), "Entry Not Found");
        EXPECT_EQ(q->no, "B") << "a miss leaves the buffer";
        EXPECT_EQ(q.POINTER(), 2) << "a miss leaves the pointer";
    }
}

TEST(Queue, PutAndDeleteWorkAtThePointer)
{
    Queue<Asset> q;
    for (const char* no : {"1", "2", "3"}) add(q, no, "");
    q.GET(2);
    q->no = "two";
    q.PUT();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(numbers(q), (std::vector<std::string>{"1", "two", "3"}));

    q.DELETE();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(numbers(q), (std::vector<std::string>{"1", "3"}));

    // The first entry removed one at a time, as a work list is emptied.
    while (q.RECORDS() > 0) {
        q.GET(1);
        q.DELETE();
        ASSERT_EQ(ERRORCODE(), 0);
    }
    // No entry at the pointer: PUT and DELETE fail without touching anything.
    add(q, "x", "");
    q.FREE();
    EXPECT_EQ(q.POINTER(), 0);
    EXPECT_EQ(q->no, "x") << "FREE keeps the buffer";
    q.PUT();
    EXPECT_EQ(ERRORCODE(), err::EntryNotFound);
    q.DELETE();
    EXPECT_EQ(ERRORCODE(), err::EntryNotFound);
    EXPECT_EQ(q.RECORDS(), 0);

    q.CLEAR();
    EXPECT_EQ(q->no, "");
    EXPECT_EQ(q->date, 0);
}

TEST(Queue, GetByKeyFindsTheFirstEqualEntryIgnoringTrailingBlanks)
{
    Queue<Asset> q;
    add(q, "A1", "Plant   ");
    add(q, "A2", "Office");
    add(q, "A3", "Office");
    add(q, "A4", "plant");

    q.CLEAR();
    q->grp = "Office";
    q.GET(by(&Asset::grp));
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(q->no, "A2");
    EXPECT_EQ(q.POINTER(), 2);

    q.CLEAR();
    q->grp = "Plant";
    q.GETKey(by(&Asset::grp));
    EXPECT_EQ(q->no, "A1") << "trailing blanks do not matter";

    q.CLEAR();
    q->grp = "PLANT";
    q.GET(by(&Asset::grp));
    EXPECT_EQ(ERRORCODE(), err::EntryNotFound);
    EXPECT_EQ(q.POINTER(), 1) << "a miss leaves the pointer";
    EXPECT_EQ(q->grp, "PLANT") << "a miss leaves the buffer";
    q.GET(by(&Asset::grp).noCase());
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(q->no, "A1");

    q.CLEAR();
    q->grp = "Office";
    q->no = "A3";
    q.GET(by(&Asset::grp), by(&Asset::no));
    EXPECT_EQ(q.POINTER(), 3) << "every key field must match";
}

TEST(Queue, AddInKeyOrderKeepsArrivalOrderAmongEquals)
{
    Queue<Asset> q;
    const struct {
        const char* no;
        const char* grp;
        long expectedPosition;
    } adds[] = {
        {"1", "M", 1}, {"2", "C", 1}, {"3", "X", 3}, {"4", "M", 3}, {"5", "C  ", 2}, {"6", "A", 1},
    };
    for (const auto& a : adds) {
        q->no = a.no;
        q->grp = a.grp;
        q.ADD(by(&Asset::grp));
        EXPECT_EQ(q.POINTER(), a.expectedPosition) << a.no;
    }
    EXPECT_EQ(numbers(q), (std::vector<std::string>{"6", "2", "5", "1", "4", "3"}));
}

TEST(Queue, SortIsStableAcrossRepeatedSortsAndMultipleKeys)
{
    auto filled = [] {
        Queue<Asset> q;
        add(q, "10", "PLANT", "NORTH");
        add(q, "9", "OFFICE", "SOUTH");
        add(q, "2", "PLANT", "SOUTH");
        add(q, "7", "OFFICE", "NORTH");
        add(q, "1", "PLANT", "NORTH ");
        add(q, "3", "OFFICE", "NORTH");
        return q;
    };
    // Sorting by asset number, then by the third level, the second and the
    // first in turn must equal one sort by all of them at once.
    Queue<Asset> a = filled();
    a.SORT(by(&Asset::no));
    a.SORT(by(&Asset::cc));
    a.SORT(by(&Asset::grp));
    Queue<Asset> b = filled();
    b.SORT(by(&Asset::grp), by(&Asset::cc), by(&Asset::no));
    const std::vector<std::string> expected{"3", "7", "9", "1", "10", "2"};
    EXPECT_EQ(numbers(a), expected);
    EXPECT_EQ(numbers(b), expected);

    // Descending on one key, ascending on the next; text numbers sort as text.
    Queue<Asset> c = filled();
    c.SORT(by(&Asset::cc).descending(), by(&Asset::no));
    EXPECT_EQ(numbers(c), (std::vector<std::string>{"2", "9", "1", "10", "3", "7"}));
}

TEST(Queue, NumericAndFixedRowFieldsCompareByValue)
{
    Queue<Rate> rates;
    for (auto [year, rate] : {std::pair{3, "2.5"}, {1, "10"}, {2, "2.50"}}) {
        rates->year = static_cast<short>(year);
        rates->rate = *Decimal::parse(rate);
        rates.ADD();
    }
    rates.SORT(by(&Rate::rate).descending(), by(&Rate::year));
    std::vector<short> years;
    for (const auto& e : rates.entries()) years.push_back(e.year);
    EXPECT_EQ(years, (std::vector<short>{1, 2, 3}));

    Queue<Row> rows;
    const char* names[] = {"QLN", "TPS", "qln"};
    for (int i = 0; i < 3; ++i) {
        rows.CLEAR();
        std::snprintf(rows->name, sizeof rows->name, "%s", names[i]);
        rows->number = i + 1;
        rows.ADD();
    }
    rows.CLEAR();
    std::snprintf(rows->name, sizeof rows->name, "%s", "tps    ");
    rows.GET(by(&Row::name).noCase());
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(rows->number, 2);
}

TEST(Queue, AShareKeepsItsEntriesWhileTheQueueChanges)
{
    Queue<Asset> q;
    add(q, "1", "PLANT", "NORTH");
    add(q, "2", "OFFICE", "SOUTH");
    const auto shared = q.share();
    const std::vector<std::string> before{"1", "2"};

    // Every verb that changes the entries leaves the share as it was.
    add(q, "3", "PLANT", "SOUTH");
    q.GET(1);
    q->no = "9";
    q.PUT();
    q.SORT(by(&Asset::no).descending());
    q.GET(1);
    q.DELETE();
    EXPECT_EQ(numbers(q), (std::vector<std::string>{"3", "2"}));
    std::vector<std::string> held;
    for (const auto& e : *shared) held.push_back(e.no);
    EXPECT_EQ(held, before);

    // A copy of a queue is a queue of its own.
    Queue<Asset> copy = q;
    add(copy, "4", "PLANT", "NORTH");
    EXPECT_EQ(numbers(q), (std::vector<std::string>{"3", "2"}));
    EXPECT_EQ(numbers(copy), (std::vector<std::string>{"3", "2", "4"}));

    // FREE drops the entries the share still holds; the queue starts empty.
    const auto second = q.share();
    q.FREE();
    EXPECT_EQ(q.RECORDS(), 0);
    EXPECT_EQ(second->size(), 2u);
}

TEST(Queue, SortMovesEveryEntryToItsPlaceAsAStableSortDoes)
{
    // Many entries with few distinct keys: long cycles of places and many
    // equal keys whose arrival order must be kept.
    std::mt19937 random(7);
    Queue<Asset> q;
    std::vector<Asset> reference;
    for (int i = 0; i < 2000; ++i) {
        const char* groups[] = {"G0", "G1", "G2", "G3", "G4", "G5", "G6"};
        const char* centres[] = {"C0", "C1", "C2"};
        Asset a{std::to_string(i), groups[random() % 7], centres[random() % 3], 0};
        q.buffer() = a;
        q.ADD();
        reference.push_back(a);
    }
    q.SORT(by(&Asset::grp).descending(), by(&Asset::cc));
    std::stable_sort(reference.begin(), reference.end(), [](const Asset& a, const Asset& b) {
        return a.grp != b.grp ? a.grp > b.grp : a.cc < b.cc;
    });
    ASSERT_EQ(q.RECORDS(), 2000);
    for (std::size_t i = 0; i < reference.size(); ++i) ASSERT_EQ(q.entries()[i].no, reference[i].no) << i;
}

// An entry kept compactly, as the large queues keep theirs.
struct Compact {
    ShortText<8> no;
    SharedText grp;
};

TEST(Queue, CompactTextMembersSortAndMatchAsTheRuntimesStrings)
{
    Queue<Compact> q;
    const char* rows[][2] = {{"3", "plant"}, {"1", "OFFICE "}, {"2", "PLANT"}, {"4", "office"}};
    for (auto [no, grp] : rows) {
        q->no = no;
        q->grp = grp;
        q.ADD();
    }
    q.SORT(by(&Compact::grp).noCase(), by(&Compact::no));
    std::vector<std::string> order;
    for (const auto& e : q.entries()) order.push_back(e.no);
    EXPECT_EQ(order, (std::vector<std::string>{"1", "4", "2", "3"}));

    // Trailing blanks are ignored by a key, as for any text member.
    q.CLEAR();
    q->grp = "PLANT   ";
    q.GET(by(&Compact::grp));
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(q->no, "2");
}

}  // namespace
}  // namespace platform
