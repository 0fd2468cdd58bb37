/*
 * Loads a small test library by name from the frameworks folder, calls a function found in it, and
 * checks that a second load gives the same bundle and that bad names give none.
 */
#include "Frameworks.h"

#include <gtest/gtest.h>

TEST(Frameworks, LoadsOnceFromTheFrameworksFolderAndFindsFunctions)
{
    EXPECT_EQ(FrameworksFolder(), QUILLFIN_TEST_FRAMEWORKS_DIR);
    CFBundleRef bundle = nullptr, again = nullptr;
    ASSERT_EQ(LoadFramework(CFSTR("libquillfin_test_framework.so"), &bundle), noErr);
    ASSERT_NE(bundle, nullptr);
    auto answer = reinterpret_cast<int (*)()>(
        CFBundleGetFunctionPointerForName(bundle, CFSTR("QuillfinTestFrameworkAnswer")));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(CFBundleGetFunctionPointerForName(bundle, CFSTR("NoSuchFunction")), nullptr);
    EXPECT_EQ(LoadFramework(CFSTR("libquillfin_test_framework.so"), &again), noErr);
    EXPECT_EQ(again, bundle);
}

TEST(Frameworks, MissingOrEscapingNamesGiveNoBundle)
{
    for (const char* name : {"NoSuch.framework", "../../../../lib/x86_64-linux-gnu/libc.so.6", "", ".."})
    {
        SCOPED_TRACE(name);
        // Starts as a non-null value that is never used, so the last check shows that a failed
        // load clears the result.
        CFBundleRef bundle = reinterpret_cast<CFBundleRef>(1);
        CFRef<CFStringRef> text(CFStringCreateWithCString(nullptr, name, kCFStringEncodingUTF8));
        EXPECT_EQ(LoadFramework(text, &bundle), kFrameworkLoadErr);
        EXPECT_EQ(bundle, nullptr);
    }
}
