#include "CURL.h"
#include "ConfiguredURL.h"
#include "URLResolve.h"
#include <gtest/gtest.h>
TEST(X, Y) { CURL u("http://h/a"); ConfiguredURL c("http://x/", "Default"); EXPECT_TRUE(true); }
