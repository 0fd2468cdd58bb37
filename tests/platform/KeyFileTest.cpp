/*
 * Writes a small key file into a sandbox and reads single groups back from it as maps of key to
 * value. The one input mixes valid lines with ones the reader has to pass over, so the expected
 * map shows both what is kept and what is dropped.
 */
#include "KeyFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

TEST(KeyFile, ReadsTheKeysOfOneGroup)
{
    testing_support::Sandbox sandbox;
    const std::string path = (sandbox.Root() / "entry.desktop").string();
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the first read.
    std::ofstream(path) << "# a comment=not a key\n"
                           "[Desktop Entry]\n"
                           "Type=Application\n"
                           "Exec = \"/opt/a b/prog\" %U\r\n"
                           "Name[de]=Programm\n"
                           "no equals sign here\n"
                           "=no key\n"
                           "Hidden=false\n"
                           "Hidden=true\n"
                           "[Other Group]\n"
                           "Type=Link\n"
                           "[Desktop Entry]\n"
                           "Icon=prog\n";
    const std::optional<KeyFileGroup> entry = ReadKeyFileGroup(path, "Desktop Entry");
    ASSERT_TRUE(entry);
    // The spaces around the equals sign and the carriage return after Exec are gone, and the lines
    // without a sign or without a key left no entry.
    const KeyFileGroup expected = {
        {"Type", "Application"},  {"Exec", "\"/opt/a b/prog\" %U"}, // as written: escapes are the caller's
        {"Name[de]", "Programm"}, {"Hidden", "true"},               // the last value of a key given twice
        {"Icon", "prog"},                                           // a group named again adds to it
    };
    EXPECT_EQ(*entry, expected);

    EXPECT_EQ(ReadKeyFileGroup(path, "Other Group"), (KeyFileGroup{{"Type", "Link"}}));
    // An absent group gives an empty map, while an absent file gives no value at all.
    EXPECT_EQ(ReadKeyFileGroup(path, "Missing Group"), KeyFileGroup{});
    EXPECT_FALSE(ReadKeyFileGroup((sandbox.Root() / "missing").string(), "Desktop Entry"));
}
