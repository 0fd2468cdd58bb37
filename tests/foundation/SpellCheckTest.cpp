/*
 * Checks spelling through the free functions, which use the system's speller, and through
 * CSpellingBundle objects built with names that cannot work. Tests of the first kind skip
 * themselves where no speller is installed; those of the second kind run everywhere, since they
 * expect empty answers. Ranges are a start and a length in the text, and a length of 0 means
 * nothing was found.
 */
#include "SpellCheck.h"

#include "CTextBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
// The tests that need the system's speller skip without one.
#define REQUIRE_SPELLER()                                                                                    \
    if (!SpellServiceAvailable())                                                                            \
    GTEST_SKIP() << "no Hunspell library or dictionary here (scripts/test.sh installs them)"
} // namespace

// The misspelled word is the very first one, so a search that only starts after a word break would
// miss it. Words with digits or an apostrophe, mp3 and don't, are not reported.
TEST(SpellCheck, MisspelledWordsAreFoundTheFirstIncluded)
{
    REQUIRE_SPELLER();
    CTextBuffer text("Teh quick brown fox jumpd over the lazzy dog; mp3 files and don't.");
    std::vector<std::string> words;
    CollectMisspelledWords(text, words);
    EXPECT_EQ(words, (std::vector<std::string>{"Teh", "jumpd", "lazzy"}));

    const std::string_view line = "good wrods here";
    const CFRange range = CheckSpellingOfString(line, 0, "", false, 0);
    EXPECT_EQ(range.location, 5);
    EXPECT_EQ(range.length, 5);
    // Offset 10 is just past "wrods" (5 + 5), and "here" is spelled correctly, so without wrapping
    // nothing is left to find.
    EXPECT_EQ(CheckSpellingOfString(line, 10, "", false, 0).length, 0);
    EXPECT_EQ(CheckSpellingOfString(line, 10, "", true, 0).location, 5); // wraps to the start

    const std::vector<std::string> guesses = CopyGuessesForWord("wrods");
    // Looks for the word anywhere in the list, because the order of guesses depends on the
    // installed dictionary.
    EXPECT_NE(std::find(guesses.begin(), guesses.end(), "words"), guesses.end());
}

TEST(SpellCheck, IgnoredWordsBelongToTheirDocument)
{
    REQUIRE_SPELLER();
    const SInt32 tag = GetUniqueSpellDocumentTag();
    EXPECT_NE(tag, 0);
    EXPECT_NE(GetUniqueSpellDocumentTag(), tag);
    IgnoreWord("Quillfin", tag);
    EXPECT_EQ(CheckSpellingOfString("Quillfin works", 0, "", false, tag).length, 0);
    // Tag 0 does not share the ignored words of another tag, so all 8 letters of "Quillfin" are
    // reported.
    EXPECT_EQ(CheckSpellingOfString("Quillfin works", 0, "", false, 0).length, 8);
    SetIgnoredWords({"zzyzx", "qwrt"}, tag);
    // The new list replaces the old one, since "Quillfin" is gone, and it comes back sorted rather
    // than in the order given.
    EXPECT_EQ(CopyIgnoredWordsInSpellDocumentWithTag(tag), (std::vector<std::string>{"qwrt", "zzyzx"}));
    CloseSpellDocumentWithTag(tag);
    EXPECT_TRUE(CopyIgnoredWordsInSpellDocumentWithTag(tag).empty());
}

TEST(SpellCheck, WithoutTheLibraryEveryAnswerIsNeutral)
{
    // The library name is what fails here, so the dictionary folder makes no difference.
    CSpellingBundle none({"libquillfin-no-such-speller.so.0"}, {"/usr/share/hunspell"});
    EXPECT_FALSE(none.IsAvailable());
    const CFRange range = none.CheckSpellingOfString("Teh wrods", 0, "", true, 0);
    EXPECT_EQ(range.location, 0);
    EXPECT_EQ(range.length, 0);
    EXPECT_TRUE(none.CopyGuessesForWord("wrods").empty());
    EXPECT_EQ(none.GetUniqueSpellDocumentTag(), 0);
    none.IgnoreWord("x", 1);
    EXPECT_TRUE(none.CopyIgnoredWordsInSpellDocumentWithTag(1).empty());
    std::vector<std::string> words;
    CollectMisspelledWords(none, "Teh wrods", words);
    EXPECT_TRUE(words.empty());
}

TEST(SpellCheck, WithoutADictionaryEveryAnswerIsNeutral)
{
    // The reverse case: the library may well load, but the folder with the dictionaries does not
    // exist.
    CSpellingBundle noDictionary({"libhunspell-1.7.so.0", "libhunspell.so"}, {"/nonexistent"});
    EXPECT_FALSE(noDictionary.IsAvailable());
    EXPECT_EQ(noDictionary.CheckSpellingOfString("Teh wrods", 0, "", false, 0).length, 0);
    EXPECT_TRUE(noDictionary.CopyGuessesForWord("wrods").empty());
}
