/*
 * Splits queries, folds case and finds whole words in UTF-8 text. Searches compare bytes exactly,
 * so a caller that ignores case has to pass both the text and the word through FoldCase first.
 * Separators are compared as decoded characters, since the no-break space takes two bytes in
 * UTF-8. The one state kept between calls is the locale handle.
 */
#include "SearchTerms.h"

#include "TextEncoding.h"

#include <locale.h>
#include <wctype.h>

namespace search_terms
{
namespace
{
// The separators: 1 to 32, DEL, the no-break space (the platform's 202 in its own
// character set), '"', '<' and '>'.
std::u32string SeparatorCharacters()
{
    std::u32string characters;
    for (char32_t c = 1; c <= 32; ++c)
        characters += c;
    characters += U'\x7F';
    characters += U'\u00A0';
    characters += U'"';
    characters += U'<';
    characters += U'>';
    return characters;
}

// Unicode lower-casing through the C library's UTF-8 locale, which knows every
// script; the program's own locale is left alone.
locale_t UnicodeLocale()
{
    // Made once and kept for the life of the program. The second spelling is tried when the C
    // library does not know the first; the result is null when it knows neither.
    static const locale_t locale = []
    {
        locale_t made = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", locale_t(nullptr));
        return made ? made : ::newlocale(LC_CTYPE_MASK, "C.utf8", locale_t(nullptr));
    }();
    return locale;
}

char32_t Lowered(char32_t inCharacter, locale_t inLocale)
{
    // ASCII needs no locale, so A to Z are folded even when none could be made; other characters
    // then stay as they are.
    if (inCharacter < 0x80)
        return inCharacter >= U'A' && inCharacter <= U'Z' ? inCharacter + 32 : inCharacter;
    if (!inLocale)
        return inCharacter;
    return char32_t(::towlower_l(wint_t(inCharacter), inLocale));
}

// The character that ends just before inEnd (inEnd > 0), or none when the bytes
// there are not UTF-8.
bool CharacterBefore(std::string_view inText, std::size_t inEnd, char32_t& outCharacter)
{
    std::size_t start = inEnd;
    // A UTF-8 character is at most 4 bytes: step back over continuation bytes.
    while (start > 0 && inEnd - start < 4)
    {
        --start;
        if ((static_cast<unsigned char>(inText[start]) & 0xC0) != 0x80)
            break;
    }
    // Decoding must end exactly at inEnd. For "é" (C3 A9) with inEnd 2, the loop passes A9, stops
    // at C3, and the decode ends at 2. A stray continuation byte fails this test.
    std::size_t at = start;
    return DecodeUTF8(inText, at, outCharacter) && at == inEnd;
}
} // namespace

CWordSeparators::CWordSeparators() : mCharacters(SeparatorCharacters())
{
    for (const char32_t c : mCharacters)
        AppendUTF8(mText, c);
}

bool CWordSeparators::Contains(char32_t inCharacter) const
{
    return mCharacters.find(inCharacter) != std::u32string::npos;
}

std::vector<std::string> SplitQuery(std::string_view inQuery)
{
    std::vector<std::string> terms;
    std::size_t at = 0;
    while (at < inQuery.size())
    {
        // Only the space splits: "  a  b " gives "a" and "b", while a tab stays inside its term.
        const std::size_t start = inQuery.find_first_not_of(' ', at);
        if (start == std::string_view::npos)
            break;
        std::size_t end = inQuery.find(' ', start);
        if (end == std::string_view::npos)
            end = inQuery.size();
        terms.emplace_back(inQuery.substr(start, end - start));
        at = end;
    }
    return terms;
}

std::string FoldCase(std::string_view inText)
{
    const locale_t locale = UnicodeLocale();
    std::string folded;
    folded.reserve(inText.size());
    std::size_t at = 0;
    while (at < inText.size())
    {
        const auto byte = static_cast<unsigned char>(inText[at]);
        if (byte < 0x80)
        {
            folded += char(byte >= 'A' && byte <= 'Z' ? byte + 32 : byte);
            ++at;
            continue;
        }
        char32_t character = 0;
        const std::size_t start = at;
        // A byte that does not decode is copied unchanged and reading resumes at the next one, so
        // the loop always advances.
        if (!DecodeUTF8(inText, at, character))
        {
            folded += inText[start];
            at = start + 1;
            continue;
        }
        AppendUTF8(folded, Lowered(character, locale));
    }
    return folded;
}

bool ContainsWholeWord(std::string_view inText, std::string_view inWord, const CWordSeparators& inSeparators)
{
    if (inWord.empty())
        return false;
    // The search resumes one byte further, not behind the match, because matches can overlap. In
    // "xa a a" the word "a a" is refused at 1, after the 'x', but accepted at 3.
    for (std::size_t at = inText.find(inWord); at != std::string_view::npos; at = inText.find(inWord, at + 1))
    {
        char32_t before = 0;
        // A neighbour that is not valid UTF-8 does not count as a separator, so the match is
        // refused.
        if (at > 0 && !(CharacterBefore(inText, at, before) && inSeparators.Contains(before)))
            continue;
        const std::size_t end = at + inWord.size();
        std::size_t next = end;
        char32_t after = 0;
        if (end < inText.size() && !(DecodeUTF8(inText, next, after) && inSeparators.Contains(after)))
            continue;
        return true;
    }
    return false;
}
} // namespace search_terms
