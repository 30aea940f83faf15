#include "platform/values/errors.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(ErrorState, SetClearAndDriverError)
{
    setError(err::RecordNotFound);
    EXPECT_EQ(ERRORCODE(), 35);
    EXPECT_EQ(ERROR(), "Record Not Found");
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
    setCurrentErrorState(&other);
    EXPECT_EQ(ERRORCODE(), 0);
    setError(err::RecordChanged);
    setCurrentErrorState(nullptr);
    EXPECT_EQ(ERRORCODE(), 2);
    EXPECT_EQ(other.code, 89);
}
