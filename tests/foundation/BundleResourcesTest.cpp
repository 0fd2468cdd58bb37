/*
 * Compares the bundle functions with the project's build settings and the shipped share folder,
 * then checks how version numbers are packed and compared. Output arguments are filled beforehand
 * where it matters, so that a test can tell a value that was written from one left alone.
 */
#include "BundleResources.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

TEST(BundleResources, InformationDictionaryAndResources)
{
    CFixedString256 identifier("unchanged"), name, version, shortVersion;
    GetBundleIdentifierAndName(identifier, name);
    GetBundleVersion(version);
    GetBundleShortVersion(shortVersion);
    EXPECT_STREQ(identifier.c_str(), QUILLFIN_BUNDLE_IDENTIFIER);
    EXPECT_STREQ(name.c_str(), "Quillfin");
    EXPECT_STREQ(version.c_str(), QUILLFIN_TEST_PROJECT_VERSION);
    EXPECT_STREQ(shortVersion.c_str(), QUILLFIN_TEST_PROJECT_VERSION);
    ASSERT_NE(GetBundleIdentifier(), nullptr);
    EXPECT_EQ(static_cast<const CFString*>(GetBundleIdentifier())->UTF8(), QUILLFIN_BUNDLE_IDENTIFIER);

    const char* share = std::getenv("QUILLFIN_SHARE_DIR");
    // The environment variable wins over the folder known at build time, and the expected paths
    // have to follow the same choice.
    const fs::path bundle = share ? share : QUILLFIN_TEST_SHARE_DIR;
    CFixedString256 folder;
    FSRef bundleRef;
    GetBundleFolder(folder, bundleRef);
    // The text gets the folder that contains the bundle, while the ref gets the bundle itself.
    EXPECT_EQ(fs::path(folder.c_str()), bundle.parent_path());
    EXPECT_EQ(fs::path(bundleRef.mPath), bundle);

    FSRef info;
    GetBundleResourceRef("Info", "plist", info);
    EXPECT_EQ(fs::path(info.mPath), bundle / "Info.plist");
    FSSpec spec{"kept", "kept"};
    GetBundleResourceFSSpec("ISO8559", nullptr, spec);
    EXPECT_EQ(fs::path(spec.mParent), bundle);
    EXPECT_EQ(spec.mName, "ISO8559");
    FSRef missing{"kept"};
    // A resource that does not exist and a name that climbs out of the bundle both leave the ref
    // as it was.
    GetBundleResourceRef("NoSuchResource", "plist", missing);
    GetBundleResourceRef("../Info", "plist", missing);
    EXPECT_EQ(missing.mPath, "kept");
}

TEST(BundleResources, SystemVersionsAndChecks)
{
    struct Case
    {
        const char* release;
        UInt32 version;
    };
    // The major number takes two decimal digits, and the minor and patch numbers take one each,
    // capped at 9. So 10.4.9 packs to 0x1049, and 5.15.123 becomes 0x0599. Missing parts count as
    // 0, and text without a leading number gives 0.
    for (const Case& c : {Case{"6.1.0-18-amd64", 0x0610}, Case{"10.4.9", 0x1049}, Case{"5.15.123", 0x0599},
                          Case{"4", 0x0400}, Case{"", 0}, Case{"x", 0}})
    {
        SCOPED_TRACE(c.release);
        EXPECT_EQ(SystemVersionFromRelease(c.release), c.version);
    }
    EXPECT_GT(GetSystemVersion(), 0u);

    EXPECT_TRUE(IsVersion102x(0x1020));
    EXPECT_FALSE(IsVersion102x(0x1030));
    EXPECT_TRUE(IsVersion103x(0x1039));
    EXPECT_FALSE(IsVersion103x(0x1040));
    EXPECT_TRUE(IsVersion1028OrLater(0x1028));
    EXPECT_FALSE(IsVersion1028OrLater(0x1027));
    // The lowest usable version is itself accepted, and the value just below it is not.
    EXPECT_TRUE(IsUsableQuickTimeVersion(0x06408000));
    EXPECT_FALSE(IsUsableQuickTimeVersion(0x06407FFF));
    EXPECT_FALSE(IsUsableQuickTimeVersion(0x063FFFFF));

    // This system answers as a current one.
    EXPECT_TRUE(IsSystem1028OrLater());
    EXPECT_FALSE(IsSystem102x());
    EXPECT_FALSE(IsSystem103x());
    EXPECT_TRUE(QuickTimeAvailable());
    EXPECT_TRUE(MenusHaveAquaLayout());
}
