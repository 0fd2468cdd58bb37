/*
 * Each table row gets a fresh sandbox home, where the setting and folder are put in place before
 * GetDownloadFolder runs and its status and FSSpec are checked.
 */
#include "DownloadFolder.h"

#include "CInternetConfig.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

TEST(DownloadFolder, IsTheXDGDownloadFolderWhenItExists)
{
    // 200 + 1 + 200 = 401 bytes in all, yet each component stays under the usual 255-byte limit
    // for one name, so the folder can be made.
    const std::string longPath = std::string(200, 'd') + "/" + std::string(200, 'e');
    const struct
    {
        const char* name;
        std::string userDirs; // the XDG_DOWNLOAD_DIR value under $HOME; "" for no setting
        std::string made;     // the folder made under the home folder; "" for none
        std::string expected; // the folder's path under the home folder; "" for the error
    } cases[] = {
        {"neither the setting nor ~/Downloads", "", "", ""},
        {"~/Downloads", "", "Downloads", "Downloads"},
        {"the user-dirs setting", "Get Files", "Get Files", "Get Files"},
        {"a path longer than 255 bytes, whole", longPath, longPath, longPath},
        {"a setting naming a missing folder", "Gone", "Downloads", ""},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        testing_support::Sandbox sandbox;
        // The temporary stream closes at the end of this statement, so the setting is on disk
        // before the lookup.
        if (!test.userDirs.empty())
            std::ofstream(sandbox.Home() / ".config/user-dirs.dirs")
                << "# written by the test\nXDG_DOWNLOAD_DIR=\"$HOME/" << test.userDirs << "\"\n";
        if (!test.made.empty())
            fs::create_directories(sandbox.Home() / test.made);

        // A recognisable start value shows whether a failed lookup wrote to its output.
        FSSpec folder{"/untouched", "name"};
        const OSStatus result = GetDownloadFolder(folder);
        // The "Gone" row comes here although Downloads exists: a setting naming a missing folder
        // gets no fallback.
        if (test.expected.empty())
        {
            EXPECT_EQ(result, icPrefNotFoundErr);
            EXPECT_EQ(folder, (FSSpec{"/untouched", "name"}));
            continue;
        }
        EXPECT_EQ(result, noErr);
        EXPECT_EQ(fs::path(SpecPath(folder)), sandbox.Home() / test.expected);
    }
}
