/*
 * Tests of the error state: setError and setFileError set what ERRORCODE, ERROR and the FILE forms
 * read, setCurrentErrorState switches which state those read, and the mark of a given-up wait
 * lasts only for the failure it causes.
 */
#include "platform/values/errors.h"

#include <gtest/gtest.h>

#include <functional>

using namespace platform;

TEST(ErrorState, SetClearAndDriverError)
{
    setError(err::RecordNotFound);
    EXPECT_EQ(ERRORCODE(), 35);
    EXPECT_EQ(ERROR(), "Record Not Found");
    // A driver's error sets code 90 and keeps the driver's own code and text beside it.
    setFileError(13, "database is locked");
    EXPECT_EQ(ERRORCODE(), 90);
    EXPECT_EQ(FILEERRORCODE(), 13);
    EXPECT_EQ(FILEERROR(), "database is locked");
    clearError();
    EXPECT_EQ(ERRORCODE(), 0);
    EXPECT_EQ(FILEERRORCODE(), 0);
}

TEST(ErrorState, EachLogicalThreadHasItsOwn)
{
    ErrorState other;
    setError(err::FileNotFound);
    // The state switched in starts clear; switching back with nullptr shows the first state kept
    // its 2, and the error set meanwhile went to the other.
    setCurrentErrorState(&other);
    EXPECT_EQ(ERRORCODE(), 0);
    setError(err::RecordChanged);
    setCurrentErrorState(nullptr);
    EXPECT_EQ(ERRORCODE(), 2);
    EXPECT_EQ(other.code, 89);
}

// A wait given up marks the failure it causes (the next error set, a 32 or
// a 43) and nothing after it.
TEST(ErrorState, AGivenUpWaitMarksOnlyTheFailureItCauses)
{
    struct Case {
        const char* what;
        std::function<void()> fail;
        bool marked;
    } cases[] = {
        {"file locked", [] { setError(err::FileLocked); }, true},
        {"record held", [] { setError(err::RecordHeld); }, true},
        {"another error", [] { setError(err::RecordNotFound); }, false},
        {"a driver's error", [] { setFileError(5, "database is locked"); }, false},
        {"cleared first", [] { clearError(); setError(err::FileLocked); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearError();
        // The mark is set before the failure; a clearError between them drops it, and any later
        // error set ends it.
        noteWaitGivenUp();
        c.fail();
        EXPECT_EQ(waitGivenUp(), c.marked);
        setError(err::FileLocked);
        EXPECT_FALSE(waitGivenUp()) << "the next failure is the file's";
    }
    clearError();
    setError(err::FileLocked);
    EXPECT_FALSE(waitGivenUp()) << "nothing given up";
    // kept copies the state after the mark and its failure; putting the copy back after clearError
    // brings the mark back with it.
    ErrorState kept = currentErrorState();
    noteWaitGivenUp();
    setError(err::FileLocked);
    kept = currentErrorState();
    clearError();
    EXPECT_FALSE(waitGivenUp());
    currentErrorState() = kept;
    EXPECT_TRUE(waitGivenUp()) << "a copy of the state keeps the mark";
    clearError();
}
