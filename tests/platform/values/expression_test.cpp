// Tests of run-time expressions: one table of texts and results over a small
// bound context, the refusal of bad texts with error 800, and the binding
// rules (live values, case-free names, per-thread tables, re-binding after
// compiling).
#include "platform/values/expression.h"

#include "platform/values/decimal.h"
#include "platform/values/errors.h"
#include "platform/values/logical_thread.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

namespace platform {
namespace {

// A binding keeps a reference, so only variables can be bound: temporaries
// and literals are refused when compiling.
template <class T>
concept Bindable = requires(T&& v) { BIND("X", std::forward<T>(v)); };
// Only a named variable, held by reference, can be bound; a temporary, a literal or a character
// pointer fails to compile.
static_assert(Bindable<std::string&> && Bindable<const Decimal&> && Bindable<short&> && Bindable<long&>);
static_assert(!Bindable<std::string> && !Bindable<Decimal> && !Bindable<int> && !Bindable<const char*>);

// The variables a browse of assets and a group reset bind.
class ExpressionTest : public ::testing::Test {
protected:
    // Bound to the fixture's own fields, so a test that changes a field changes what expressions
    // read; ASS:COST is bound to a function that gives its value on each read.
    void SetUp() override
    {
        BIND("ASS:Indicator", indicator);
        BIND("ASS:QTY", qty);
        BIND("ASS:DESCRIPTION", description);
        BIND("ASS:LOCATION", location);
        BIND("ASS:ASSETNO", assetNo);
        BIND("ASS:GROUP", group);
        BIND("GLO:GrpCode", grpCode);
        BIND("FrmLoc", fromLoc);
        BIND("ToLoc", toLoc);
        BIND("ope:userGroup", userGroup);
        BIND("ASS:COST", [] { return Value(*Decimal::parse("1234.50")); });
    }
    // Bindings are kept per logical thread; clearing this one's keeps the next test from finding
    // names bound here.
    void TearDown() override { clearBindings(THREAD()); }

    std::string indicator = " ";
    Decimal qty = 3;
    std::string description = "asset one                          ";
    std::string location = "Warehouse B         ";
    std::string assetNo = "10      ";
    short group = 7;
    short grpCode = 7;
    std::string fromLoc = "warehouse a";
    std::string toLoc = "WAREHOUSE C";
    long userGroup = -1;
};

// Each text must give its result: the blank indicator equals '' because trailing blanks are
// ignored, the asset number "10" is greater than 9 as a number but less than '9' as text, and ''
// and 'A' are not numbers, so they compare to numbers as text.
TEST_F(ExpressionTest, TableOfExpressionsAndResults)
{
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        // The filters of the system.
        {"ASS:Indicator = ''", "1"},
        {"ASS:Indicator <> 'D'", "1"},
        {"(ASS:Indicator = ' ' and ASS:Qty > 0)", "1"},
        {"UPPER(SUB(ASS:DESCRIPTION,1,1)) = 'A'", "1"},
        {"UPPER(ASS:LOCATION) >= UPPER(FrmLoc) AND UPPER(ASS:LOCATION) <= UPPER(ToLoc) AND (ASS:Indicator = ' ')",
         "1"},
        {"ASS:GROUP = GLO:GrpCode", "1"},
        {"(ope:userGroup <> -1)", "0"},
        {"(ope:userGroup =  -1)", "1"},
        // Names and keywords without regard to case.
        {"ass:indicator = '' AnD NOT ass:qty = 0 oR 0", "1"},
        // Precedence: NOT over a comparison, AND before OR, * before +, & after +.
        {"NOT 1 = 2", "1"},
        {"NOT 1 AND 0", "0"},
        {"1 OR 0 AND 0", "1"},
        {"2 + 3 * 4", "14"},
        {"(2 + 3) * 4", "20"},
        {"-2 * -3", "6"},
        {"10 - 2 - 3", "5"},
        {"'n' & 1 + 2", "n3"},
        // Exact numbers; x / 0 is 0.
        {"1 / 3 * 3 = 1", "1"},
        {"0.1 + 0.2 = .3", "1"},
        {"ASS:COST / 2", "617.25"},
        {"ASS:QTY / 0", "0"},
        // Text: trailing blanks ignored in comparisons, kept by values.
        {"'abc  ' = 'abc'", "1"},
        {"'abc' < 'abd'", "1"},
        {"'it''s'", "it's"},
        {"ASS:Indicator & '|'", " |"},
        {"CLIP(ASS:LOCATION) & '|'", "Warehouse B|"},
        // Text with numbers: numerically when the text is a number.
        {"ASS:ASSETNO = 10", "1"},
        {"ASS:ASSETNO > 9", "1"},
        {"ASS:ASSETNO > '9'", "0"},
        {"'' = 0", "0"},
        {"'A' > 10", "1"},
        {"'12abc' + 1", "13"},
        // The remaining functions.
        {"LOWER('AbC')", "abc"},
        {"LEN(ASS:Indicator)", "1"},
        {"LEFT('  ab', 4) & '|'", "ab  |"},
        {"RIGHT('ab  ', 4)", "  ab"},
        {"INSTRING('ware', LOWER(ASS:LOCATION))", "1"},
        {"INSTRING('b', 'abcb', 1, 3)", "4"},
        {"INSTRING('b', 'abcb', 1, -2000000000)", "2"},
        {"INSTRING('b', 'abcb', -1, 2000000000)", "4"},
        {"INSTRING('b', 'abcb', 0, 1)", "0"},
        {"SUB('abc', -5, 2000000000)", "abc"},
        {"LEN(LEFT('a', 99999999999))", "65535"},
        {"ASS:DESCRIPTION", "asset one                          "},
        {"ASS:Qty", "3"},
    };
    for (const auto& c : cases) {
        // An error left from before must be cleared by a good evaluation.
        setError(99);
        EXPECT_EQ(EVALUATE(c.text), c.result) << c.text;
        EXPECT_EQ(ERRORCODE(), 0) << c.text;
    }
}

// Every bad text, whether empty, unbalanced, unknown, with the wrong number of arguments, or
// nested past the limit, gives an empty result and error 800 from EVALUATE, and compiling it gives
// an invalid Expression that is never true and sets the same error.
TEST_F(ExpressionTest, BadExpressionsGiveError800AndAnEmptyResult)
{
    const std::string bad[] = {
        "",
        "   ",
        "ASS:Indicator =",
        "(1 = 1",
        "1 = 1)",
        "'unclosed",
        "UNKNOWN:NAME = 1",
        "NOSUCHFUNCTION(1)",
        "SUB('abc', 1)",
        "UPPER('a', 'b')",
        "UPPER()",
        "1 2",
        "1..2",
        "a$",
        "\"double\" = 1",
        "AND = 1",
        "1 = NOT",
        "ASS:Qty ; DROP TABLE x",
        "1 ~ 2",
        std::string(200, '(') + "1" + std::string(200, ')'),
        "1" + std::string(100, '-') + "1",
    };
    for (const std::string& text : bad) {
        clearError();
        EXPECT_EQ(EVALUATE(text), "") << text;
        EXPECT_EQ(ERRORCODE(), err::BadExpression) << text;
        EXPECT_EQ(ERROR(), "Bad Expression");
        Expression e = Expression::compile(text);
        EXPECT_FALSE(e.valid()) << text;
        EXPECT_FALSE(e.isTrue());
        EXPECT_EQ(ERRORCODE(), err::BadExpression);
    }
}

TEST_F(ExpressionTest, CompiledFilterReadsTheVariablesOnEveryEvaluation)
{
    // Compiled once; each isTrue call reads the indicator and quantity as they are then, so the
    // empty indicator with quantity 2 passes, its trailing blank not counting.
    Expression filter = Expression::compile("(ASS:Indicator = ' ' and ASS:Qty > 0)");
    ASSERT_TRUE(filter.valid());
    const struct {
        const char* indicator;
        int qty;
        bool passes;
    } records[] = {{" ", 1, true}, {"D", 1, false}, {"T", 5, false}, {"", 0, false}, {"", 2, true}};
    for (const auto& r : records) {
        indicator = r.indicator;
        qty = r.qty;
        EXPECT_EQ(filter.isTrue(), r.passes) << r.indicator << r.qty;
    }

    // Nesting just inside the limit still compiles.
    std::string deep = std::string(20, '(') + "1" + std::string(20, ')');
    EXPECT_EQ(EVALUATE(deep), "1");
}

TEST_F(ExpressionTest, RebindingAndUnbindingAfterCompiling)
{
    Expression e = Expression::compile("GLO:GrpCode + 1");
    ASSERT_TRUE(e.valid());
    EXPECT_EQ(e.evaluate(), "8");

    Decimal other = *Decimal::parse("2.5");
    // The compiled form looks each name up when it runs, so a new binding under any case is found;
    // after UNBIND the name is gone, and the result is empty with error 800.
    BIND("glo:grpcode", other);  // replaces the binding, found again by the compiled form
    EXPECT_EQ(e.evaluate(), "3.5");

    UNBIND("GLO:GRPCODE");
    EXPECT_EQ(e.evaluate(), "");
    EXPECT_EQ(ERRORCODE(), err::BadExpression);

    struct Constant : ValueSource {
        Value get() const override { return Value("x"); }
    };
    // A ValueSource gives the value on each read; the text "x" is not a number, so it counts as 0
    // and 0 + 1 gives 1.
    BIND("GLO:GrpCode", std::make_shared<const Constant>());
    EXPECT_EQ(e.evaluate(), "1") << "text read as a number is 0";
    EXPECT_EQ(ERRORCODE(), 0);
}

TEST_F(ExpressionTest, EachLogicalThreadHasItsOwnBindings)
{
    Expression e = Expression::compile("ASS:Qty * 2");
    ASSERT_TRUE(e.valid());
    // Logical thread 2 starts with no names, so even an expression compiled under thread 1 fails
    // there.
    setCurrentLogicalThread(2);
    EXPECT_EQ(EVALUATE("ASS:Qty"), "");
    EXPECT_EQ(ERRORCODE(), err::BadExpression);
    EXPECT_EQ(e.evaluate(), "") << "a compiled expression uses the running thread's names";

    Decimal threadTwoQty = 21;
    BIND("ASS:Qty", threadTwoQty);
    EXPECT_EQ(e.evaluate(), "42");
    // Clearing thread 2's names leaves thread 1's; its quantity 3 gives 6 again.
    clearBindings(2);
    setCurrentLogicalThread(1);
    EXPECT_EQ(e.evaluate(), "6");
}

}  // namespace
}  // namespace platform
