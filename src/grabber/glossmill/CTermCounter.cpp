#include "CTermCounter.h"

#include <glib.h>

#include "TextEncoding.h"

namespace
{
bool IsTermCharacter(char32_t inCharacter)
{
    return g_unichar_isalnum(gunichar(inCharacter)) || g_unichar_ismark(gunichar(inCharacter));
}

bool IsApostrophe(char32_t inCharacter)
{
    return inCharacter == U'\'' || inCharacter == U'\u2019';
}
} // namespace

void CTermCounter::AddText(std::string_view inText)
{
    std::size_t termStart = 0;
    std::size_t termEnd = 0; // termStart == termEnd: no term open
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t start = at;
        char32_t character = 0;
        if (!DecodeUTF8(inText, at, character))
        {
            ++at;
            character = kReplacementCharacter;
        }
        if (IsTermCharacter(character))
        {
            if (termStart == termEnd)
                termStart = start;
            termEnd = at;
            continue;
        }
        // An apostrophe stays inside a term when a term character follows it.
        if (termStart != termEnd && termEnd == start && IsApostrophe(character))
        {
            std::size_t next = at;
            char32_t following = 0;
            if (DecodeUTF8(inText, next, following) && IsTermCharacter(following))
            {
                termEnd = next;
                at = next;
                continue;
            }
        }
        if (termStart != termEnd)
            Count(inText.substr(termStart, termEnd - termStart));
        termStart = termEnd = 0;
    }
    if (termStart != termEnd)
        Count(inText.substr(termStart, termEnd - termStart));
}

void CTermCounter::Count(std::string_view inTerm)
{
    if (inTerm.size() <= kMaxTermBytes)
        ++mTerms[std::string(inTerm)];
}
