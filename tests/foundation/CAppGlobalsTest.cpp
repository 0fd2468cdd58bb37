#include "CAppGlobals.h"

#include <gtest/gtest.h>

TEST(CAppGlobals, StartsEmptyAndIsReachedThroughTheGlobal)
{
    EXPECT_EQ(gAppGlobals, nullptr);
    CAppGlobals globals;
    gAppGlobals = &globals;
    EXPECT_EQ(gAppGlobals->mEntityTable, nullptr);
    EXPECT_TRUE(gAppGlobals->mUserAgent.IsEmpty());
    EXPECT_EQ(gAppGlobals->mExtensionMap.Count(), 0);
    gAppGlobals->mCharCodeMap.AddIfAbsent('&', "&amp;");
    EXPECT_STREQ(gAppGlobals->mCharCodeMap.Find('&')->mValue.c_str(), "&amp;");
    gAppGlobals = nullptr;
}
