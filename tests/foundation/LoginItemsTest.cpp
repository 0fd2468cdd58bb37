/*
 * Checks that the program can be started at login through a desktop entry in the autostart folder,
 * which a sandbox keeps away from the real home. Adding writes the program's path into the Exec
 * line, finding compares that path, and removing deletes the file. DesktopExecValue and
 * ProgramOfDesktopExecValue are the two directions of that encoding and must stay inverse to each
 * other.
 */
#include "LoginItems.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using testing_support::Sandbox;

namespace
{
// A file that cannot be opened gives an empty text.
std::string ReadFile(const std::string& inPath)
{
    std::ifstream file(inPath, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}
} // namespace

TEST(LoginItems, AnAutostartEntryIsAddedFoundAndRemoved)
{
    Sandbox sandbox;
    const std::string entry = LoginItemPath();
    EXPECT_EQ(entry, (sandbox.Home() / ".config/autostart/quillfin.desktop").string());
    FSRef application;
    const std::string program = GetApplicationPathAndRef(application);
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(application.mPath, program);

    EXPECT_FALSE(FindLoginItem(program));
    // The results say whether something was changed, not whether the wanted state holds: removing
    // an absent entry and adding a present one both return false.
    EXPECT_FALSE(RemoveFromLoginItems()); // nothing to remove
    EXPECT_TRUE(AddToLoginItems());
    EXPECT_TRUE(FindLoginItem(program));
    const std::string text = ReadFile(entry);
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    EXPECT_NE(text.find("Type=Application\n"), std::string::npos);
    EXPECT_NE(text.find("Exec=\"" + program + "\"\n"), std::string::npos) << text;

    // A second add finds the entry and writes nothing.
    std::filesystem::last_write_time(entry, std::filesystem::file_time_type{});
    EXPECT_FALSE(AddToLoginItems());
    EXPECT_EQ(std::filesystem::last_write_time(entry), std::filesystem::file_time_type{});

    EXPECT_TRUE(RemoveFromLoginItems());
    EXPECT_FALSE(std::filesystem::exists(entry));
    EXPECT_FALSE(FindLoginItem(program));
    EXPECT_FALSE(RemoveFromLoginItems());
}

TEST(LoginItems, AnEntryForAnotherProgramOrHiddenIsNotOurs)
{
    Sandbox sandbox;
    ASSERT_TRUE(AddToLoginItems("/opt/old/quillfin"));
    EXPECT_TRUE(FindLoginItem("/opt/old/quillfin"));
    EXPECT_FALSE(FindLoginItem("/usr/bin/quillfin"));
    // Adding the current program replaces the stale entry.
    EXPECT_TRUE(AddToLoginItems("/usr/bin/quillfin"));
    EXPECT_TRUE(FindLoginItem("/usr/bin/quillfin"));
    EXPECT_FALSE(FindLoginItem("/opt/old/quillfin"));

    // The desktop's way of switching an entry off.
    std::ofstream(LoginItemPath())
        << "[Desktop Entry]\nType=Application\nExec=/usr/bin/quillfin\nHidden=true\n";
    EXPECT_FALSE(FindLoginItem("/usr/bin/quillfin"));
    // A hidden entry counts as absent, so adding writes it anew and it is found again.
    EXPECT_TRUE(AddToLoginItems("/usr/bin/quillfin"));
    EXPECT_TRUE(FindLoginItem("/usr/bin/quillfin"));
}

TEST(LoginItems, ProgramPathsSurviveTheExecLine)
{
    for (const char* path : {"/usr/bin/quillfin", "/home/a b/Quillfin App/quillfin",
                             "/x/\"q\"/$HOME/`cmd`/a\\b/50%/c", "/x/caf\xC3\xA9"})
    {
        SCOPED_TRACE(path);
        const std::optional<std::string> exec = DesktopExecValue(path);
        ASSERT_TRUE(exec);
        EXPECT_EQ(ProgramOfDesktopExecValue(*exec), path);
    }
    // Quoting doubles the backslash and the desktop file's own string escaping doubles it again:
    // one becomes two, then four.
    EXPECT_EQ(DesktopExecValue("/a\\b"), "\"/a\\\\\\\\b\""); // four backslashes for one
    // A single percent sign would start a field code such as %u, so a literal one is doubled.
    EXPECT_EQ(DesktopExecValue("/50%"), "\"/50%%\"");
    EXPECT_EQ(DesktopExecValue("/a\nb"), std::nullopt);
    EXPECT_EQ(DesktopExecValue("/caf\x8E"), std::nullopt); // not UTF-8
    EXPECT_EQ(ProgramOfDesktopExecValue("/usr/bin/quillfin %u"), "/usr/bin/quillfin");
    EXPECT_EQ(ProgramOfDesktopExecValue("\"/unclosed"), std::nullopt);

    // The sandbox is new and holds no entry yet, so a file found afterwards could only come from
    // the refused add.
    Sandbox sandbox;
    EXPECT_FALSE(AddToLoginItems("/a\nb"));
    EXPECT_FALSE(std::filesystem::exists(LoginItemPath()));
}
