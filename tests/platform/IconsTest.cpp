/*
 * Checks the icon registry, the system icons and icons made straight from files. A registered icon
 * is found by creator and type, and its path tells which file a reference stands for. References
 * are counted, so the order of acquire, register and release calls matters: a reference that must
 * outlive its registration has to be acquired before that is replaced.
 */
#include "Icons.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace
{
constexpr OSType kCreator = FOUR_CHAR_CODE("Tst1");
}

TEST(Icons, RegisteredIconsAreFoundByCreatorAndType)
{
    testing_support::Sandbox sandbox;
    const fs::path first = sandbox.Root() / "first.png", second = sandbox.Root() / "second.png";
    // The content is not a picture, yet registering succeeds, so these checks rest on the file's
    // existence and path alone.
    std::ofstream(first) << "1";
    std::ofstream(second) << "2";

    IconRef registered = nullptr;
    ASSERT_EQ(RegisterIconRefFromPath(kCreator, FOUR_CHAR_CODE("Srch"), first.string(), &registered), noErr);
    IconRef found = nullptr;
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kCreator, FOUR_CHAR_CODE("Srch"), &found), noErr);
    EXPECT_EQ(found, registered);
    EXPECT_EQ(IconRefPath(found), first.string());

    // A reference held past a new registration stays valid until released.
    ASSERT_EQ(AcquireIconRef(registered), noErr);
    // The same creator and type now stand for the second file; the out parameter may be null when
    // the caller wants no reference.
    ASSERT_EQ(RegisterIconRefFromPath(kCreator, FOUR_CHAR_CODE("Srch"), second.string(), nullptr), noErr);
    EXPECT_EQ(IconRefPath(registered), first.string());
    EXPECT_EQ(ReleaseIconRef(registered), noErr);
    ASSERT_EQ(GetIconRef(kOnSystemDisk, kCreator, FOUR_CHAR_CODE("Srch"), &found), noErr);
    EXPECT_EQ(IconRefPath(found), second.string());

    EXPECT_EQ(UnregisterIconRef(kCreator, FOUR_CHAR_CODE("Srch")), noErr);
    EXPECT_EQ(GetIconRef(kOnSystemDisk, kCreator, FOUR_CHAR_CODE("Srch"), &found), noSuchIconErr);
    EXPECT_EQ(UnregisterIconRef(kCreator, FOUR_CHAR_CODE("Srch")), noSuchIconErr);
    // A missing file and, below, a folder are both refused with fnfErr.
    EXPECT_EQ(RegisterIconRefFromPath(kCreator, FOUR_CHAR_CODE("Gone"),
                                      (sandbox.Root() / "gone.png").string(), &found),
              fnfErr);
    EXPECT_EQ(RegisterIconRefFromPath(kCreator, FOUR_CHAR_CODE("Fldr"), sandbox.Root().string(), &found),
              fnfErr);
}

TEST(Icons, SystemIconsComeFromTheShippedPictures)
{
    for (OSType type :
         {kGenericPreferencesIcon, kGenericFolderIcon, kInternetLocationGenericIcon, kGenericDocumentIcon})
    {
        // Names the type in a failure message, as the loop runs the same checks for four of them.
        SCOPED_TRACE(type);
        IconRef icon = nullptr;
        ASSERT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, type, &icon), noErr);
        auto picture = IconRefPicture(icon);
        ASSERT_NE(picture, nullptr) << IconRefPath(icon);
        EXPECT_GT(picture->Width(), 0);
    }
    IconRef icon = nullptr;
    EXPECT_EQ(GetIconRef(kOnSystemDisk, kSystemIconsCreator, FOUR_CHAR_CODE("trsh"), &icon), noSuchIconErr);
    // A failed lookup leaves no reference behind in the variable.
    EXPECT_EQ(icon, nullptr);
}

TEST(Icons, FileIconsBelongToTheirHolder)
{
    testing_support::Sandbox sandbox;
    const fs::path file = sandbox.Root() / "thumb.png";
    // Must run before the file is written: without a file there is no icon.
    EXPECT_EQ(NewIconRefFromFile(file.string()), nullptr);
    std::ofstream(file) << "x";
    IconRef icon = NewIconRefFromFile(file.string());
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(IconRefPicture(icon), nullptr); // not a picture
    // The count goes from 1 at creation to 2 here, then to 1 and 0 with the two releases, after
    // which the reference must not be used.
    EXPECT_EQ(AcquireIconRef(icon), noErr);
    EXPECT_EQ(ReleaseIconRef(icon), noErr);
    EXPECT_EQ(ReleaseIconRef(icon), noErr); // the last holder frees it (checked by the leak checker)
    EXPECT_EQ(ReleaseIconRef(nullptr), invalidIconRefErr);
    EXPECT_EQ(IconRefPath(nullptr), "");
}
