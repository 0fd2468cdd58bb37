/*
 * Cuts UTF-8 text into terms in one forward pass over byte offsets and tallies them in a hash map.
 * SplitTerms hands its visitor views into the caller's text, so a visitor that keeps a term has to
 * copy it. AddText passes its own object as the context, and the tally adds up over repeated
 * calls, though a term cannot span two of them.
 */
#include "CTermCounter.h"

#include <glib.h>

#include "TextEncoding.h"

namespace
{
bool IsTermCharacter(char32_t inCharacter)
{
    if (inCharacter < 0x80)
        return (inCharacter >= U'a' && inCharacter <= U'z') || (inCharacter >= U'A' && inCharacter <= U'Z') ||
               (inCharacter >= U'0' && inCharacter <= U'9');
    return g_unichar_isalnum(gunichar(inCharacter)) || g_unichar_ismark(gunichar(inCharacter));
}

bool IsApostrophe(char32_t inCharacter)
{
    return inCharacter == U'\'' || inCharacter == U'\u2019';
}

// The character at ioAt, moving ioAt past it; a byte that is not UTF-8 is one
// character that parts terms.
char32_t NextCharacter(std::string_view inText, std::size_t& ioAt)
{
    const auto byte = static_cast<unsigned char>(inText[ioAt]);
    if (byte < 0x80)
    {
        ++ioAt;
        return byte;
    }
    char32_t character = 0;
    if (!DecodeUTF8(inText, ioAt, character))
    {
        ++ioAt;
        character = kReplacementCharacter;
    }
    return character;
}
} // namespace

void CTermCounter::SplitTerms(std::string_view inText, TermVisitor inVisit, void* inContext)
{
    const auto visit = [&](std::string_view inTerm)
    {
        // The limit is in bytes, and a longer run is dropped whole, not cut: 200 Cyrillic letters
        // take 400 bytes and are not visited.
        if (inTerm.size() <= kMaxTermBytes)
            inVisit(inContext, inTerm);
    };
    std::size_t termStart = 0;
    std::size_t termEnd = 0; // termStart == termEnd: no term open
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t start = at;
        const char32_t character = NextCharacter(inText, at);
        if (IsTermCharacter(character))
        {
            if (termStart == termEnd)
                termStart = start;
            termEnd = at;
            continue;
        }
        // An apostrophe stays inside a term when a term character follows it.
        if (termStart != termEnd && termEnd == start && IsApostrophe(character) && at < inText.size())
        {
            // Looks ahead with a second offset. In "don't" it passes the t and the term goes on;
            // in "dogs' tails" it meets a space, so the term ends as "dogs" and the scan resumes
            // just past the apostrophe.
            std::size_t next = at;
            if (IsTermCharacter(NextCharacter(inText, next)))
            {
                termEnd = next;
                at = next;
                continue;
            }
        }
        if (termStart != termEnd)
            visit(inText.substr(termStart, termEnd - termStart));
        termStart = termEnd = 0;
    }
    // A text that ends inside a term has no parting character to close it.
    if (termStart != termEnd)
        visit(inText.substr(termStart, termEnd - termStart));
}

void CTermCounter::AddText(std::string_view inText)
{
    SplitTerms(
        inText,
        [](void* inCounter, std::string_view inTerm)
        { static_cast<CTermCounter*>(inCounter)->Count(inTerm); },
        this);
}

void CTermCounter::Count(std::string_view inTerm)
{
    if (const auto found = mTerms.find(inTerm); found != mTerms.end())
        ++found->second;
    else
        mTerms.emplace(inTerm, 1);
}
