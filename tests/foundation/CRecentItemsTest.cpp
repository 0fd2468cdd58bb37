// The recent start URLs: their order and room, their preference, and the
// popup menu built from them.

#include "CRecentItems.h"

#include "CFPreferences.h"
#include "CMenuController.h"
#include "RecordingMenu.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using testing_support::RecordingMenu;

// Indexes run from 0, and the first GetItem that answers false ends the loop, so no count is
// needed.
std::vector<std::string> Entries(const CRecentItems& inItems)
{
    std::vector<std::string> entries;
    std::string text;
    for (CFIndex i = 0; inItems.GetItem(i, text); ++i)
        entries.push_back(text);
    return entries;
}

std::string URL(int inNumber)
{
    return "http://example.com/" + std::to_string(inNumber);
}

class CRecentItemsTest : public ::testing::Test
{
protected:
    // Set up anew for each test, before any list is made, since the lists read and write a stored
    // preference.
    testing_support::Sandbox mSandbox;
};
} // namespace

TEST_F(CRecentItemsTest, NewestFirstAKnownURLKeepsItsPlaceAndTheOldestLeavesAtTheRoom)
{
    {
        CRecentItems items(CFSTR("Recent Items"), 10);
        for (int i = 1; i <= 3; ++i)
            items.AddProgramText(URL(i));
        EXPECT_EQ(Entries(items), (std::vector<std::string>{URL(3), URL(2), URL(1)}));

        items.AddProgramText(URL(1)); // already third: nothing moves
        items.AddProgramText("");
        // Empty and null input are ignored and take up no place.
        items.Add(nullptr);
        EXPECT_EQ(Entries(items), (std::vector<std::string>{URL(3), URL(2), URL(1)}));

        // Eight more URLs make eleven for ten places, so URL(1) falls off the end and URL(2)
        // becomes the last.
        for (int i = 4; i <= 11; ++i)
            items.AddProgramText(URL(i));
        ASSERT_EQ(items.Count(), 10);
        EXPECT_EQ(Entries(items).front(), URL(11));
        EXPECT_EQ(Entries(items).back(), URL(2)) << "the eleventh drops the oldest";
    }
    // The list was written after each change: a new list reads it back.
    CRecentItems reread(CFSTR("Recent Items"), 10);
    ASSERT_EQ(reread.Count(), 10);
    EXPECT_EQ(Entries(reread).front(), URL(11));

    std::string untouched = "kept";
    // Ten items have indexes 0 to 9, so 10 is the first one outside. A failed GetItem leaves the
    // caller's string alone.
    EXPECT_FALSE(reread.GetItem(10, untouched));
    EXPECT_FALSE(reread.GetItem(-1, untouched));
    EXPECT_EQ(untouched, "kept");
}

TEST_F(CRecentItemsTest, LongAndNonASCIIURLsComeBackWhole)
{
    const std::string longURL = "http://example.com/" + std::string(3000, 'a');
    const std::string macRoman = "http://example.com/caf\x8E"; // é in the program's text
    CRecentItems items(CFSTR("Recent Items"), 10);
    items.AddProgramText(longURL);
    items.AddProgramText(macRoman);
    // A second list made from the preference is compared, not items itself, so both texts have
    // gone through storage and back. The byte 8E must return as the same byte.
    EXPECT_EQ(Entries(CRecentItems(CFSTR("Recent Items"), 10)),
              (std::vector<std::string>{macRoman, longURL}));
}

TEST_F(CRecentItemsTest, ClearEmptiesTheListAndRemovesThePreference)
{
    CRecentItems items(CFSTR("Recent Items"), 10);
    items.AddProgramText(URL(1));
    items.Clear();
    EXPECT_EQ(items.Count(), 0);
    // Synchronizing first makes the lookup below reflect what is stored.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFPropertyListRef stored =
        CFPreferencesCopyAppValue(CFSTR("Recent Items"), kCFPreferencesCurrentApplication);
    EXPECT_EQ(stored, nullptr);
    // The Copy function hands over a reference, so a value that should not be there is still
    // released.
    if (stored)
        CFRelease(stored);
}

TEST_F(CRecentItemsTest, TheMenuOffersClearingAndTheURLsWithNoneChosen)
{
    CRecentItems items(CFSTR("Recent Items"), 10);
    RecordingMenu menu;
    items.BuildMenu(&menu);
    EXPECT_EQ(menu.mItems, (std::vector<std::string>{"meta:(No Recent Items"})) << "one disabled item";

    items.AddProgramText(URL(1));
    items.AddProgramText(URL(2));
    items.BuildMenu(&menu);
    // The second build holds no trace of the "no items" line, and the URLs come newest first.
    EXPECT_EQ(menu.mItems, (std::vector<std::string>{"Clear Menu", "meta:-", URL(2), URL(1)}));
    // Menu items count from 1: "Clear Menu" is 1 and the separator 2. Making the separator current
    // keeps any URL from looking chosen.
    EXPECT_EQ(menu.mCurrent, 2) << "the separator";

    items.BuildMenu(nullptr); // nothing to fill
}
