/*
 * Checks that the throwing macros turn a failed call or a nil pointer into an LException with its
 * details, and that FOUR_CHAR_CODE packs its first letter into the highest byte.
 */
#include "LException.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(LException, CarriesCodeFunctionFileAndLine)
{
    try
    {
        ThrowIfOSErr_(fnfErr);
        FAIL() << "no exception";
    }
    catch (const LException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), fnfErr);
        EXPECT_STREQ(e.GetFunction(), "TestBody");
        EXPECT_NE(std::strstr(e.GetFile(), "LExceptionTest.cpp"), nullptr);
        EXPECT_GT(e.GetLine(), 0);
    }
    EXPECT_NO_THROW(ThrowIfOSErr_(noErr));
}

TEST(LException, AssertionTextNamesTheCondition)
{
    // The expected text quotes this variable's name, so renaming it breaks the comparison.
    int* mWindow = nullptr;
    try
    {
        ThrowIfNil_(mWindow);
        FAIL() << "no exception";
    }
    catch (const LException& e)
    {
        EXPECT_NE(std::strstr(e.what(), "!(mWindow != 0)"), nullptr) << e.what();
    }
}

TEST(FourCharCode, PacksBigEndian)
{
    EXPECT_EQ(FOUR_CHAR_CODE("Vqfn"), 0x5671666EU);
    EXPECT_EQ(FOUR_CHAR_CODE("One "), 0x4F6E6520U);
}
