#include "HTMLText.h"

#include <cstddef> // size_t

#include "AsciiText.h"
#include "TextEncoding.h"

namespace
{
// The end of the tag that starts at inStart ('<'), just past its '>'; quoted
// attribute values may hold '>'. The end of the text when the tag is not closed.
std::size_t TagEnd(std::string_view inText, std::size_t inStart)
{
    char quote = 0;
    for (std::size_t at = inStart + 1; at < inText.size(); ++at)
    {
        const char c = inText[at];
        if (quote)
        {
            if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '>')
            return at + 1;
    }
    return inText.size();
}

// Decodes the reference at inStart ('&') into ioText; the position after it, or
// inStart when there is no valid reference there (the '&' is then plain text).
std::size_t DecodeReference(std::string_view inText, std::size_t inStart, std::string& ioText)
{
    const std::size_t semicolon = inText.find(';', inStart + 1);
    // Named references are short; a far-off ';' belongs to something else.
    if (semicolon == std::string_view::npos || semicolon - inStart > 32)
        return inStart;
    const std::string_view body = inText.substr(inStart + 1, semicolon - inStart - 1);
    char32_t character = 0;
    if (body.size() >= 2 && body[0] == '#')
    {
        const bool hex = body[1] == 'x' || body[1] == 'X';
        const std::string_view digits = body.substr(hex ? 2 : 1);
        if (digits.empty())
            return inStart;
        char32_t value = 0;
        for (const char c : digits)
        {
            int digit = -1;
            if (c >= '0' && c <= '9')
                digit = c - '0';
            else if (hex && IsHexDigit(c))
                digit = HexDigitValue(c);
            if (digit < 0)
                return inStart;
            if (value <= 0x10FFFF)
                value = value * (hex ? 16 : 10) + char32_t(digit);
        }
        // No NUL, surrogate or value past Unicode's end comes out of a page.
        const bool valid = value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
        character = valid ? value : kReplacementCharacter;
    }
    else
    {
        character = FindNamedEntity(body);
        if (!character)
            return inStart;
    }
    AppendUTF8(ioText, character);
    return semicolon + 1;
}
} // namespace

std::string HTMLToText(std::string_view inHTML)
{
    std::string text;
    text.reserve(inHTML.size());
    std::size_t at = 0;
    while (at < inHTML.size())
    {
        const char c = inHTML[at];
        if (c == '&')
        {
            const std::size_t next = DecodeReference(inHTML, at, text);
            if (next != at)
            {
                at = next;
                continue;
            }
            text += c;
            ++at;
            continue;
        }
        const char following = at + 1 < inHTML.size() ? inHTML[at + 1] : '\0';
        if (c != '<' ||
            !(IsAsciiLetter(following) || following == '/' || following == '!' || following == '?'))
        {
            text += c; // a '<' that opens no markup is text
            ++at;
            continue;
        }
        text += ' ';
        if (inHTML.compare(at, 4, "<!--") == 0)
        {
            const std::size_t end = inHTML.find("-->", at + 4);
            at = end == std::string_view::npos ? inHTML.size() : end + 3;
            continue;
        }
        const std::size_t end = TagEnd(inHTML, at);
        // The content of a script or style element is code, not text.
        std::size_t name = at + 1;
        std::size_t nameEnd = name;
        while (nameEnd < end && IsAsciiLetter(inHTML[nameEnd]))
            ++nameEnd;
        std::string element;
        for (std::size_t i = name; i < nameEnd; ++i)
            element += AsciiToLower(inHTML[i]);
        at = end;
        if ((element == "script" || element == "style") && inHTML[end - 1] == '>' &&
            !(end >= 2 && inHTML[end - 2] == '/'))
        {
            const std::size_t close = FindNoCaseIn(inHTML, "</" + element, at);
            at = close == std::string_view::npos ? inHTML.size() : TagEnd(inHTML, close);
        }
    }
    return text;
}
