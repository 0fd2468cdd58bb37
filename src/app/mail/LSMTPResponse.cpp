/*
 * Splits a stored server reply into its lines and looks for extension keywords in them.
 * HasExtension works on what GetLines returns, so the code and its separator are already gone when
 * words are compared.
 */
#include "LSMTPResponse.h"

#include "SMTPText.h"

#include <cctype>

// mCode is declared before mText, so the code is read before inText is moved away.
LSMTPResponse::LSMTPResponse(std::string inText) : mCode(ReplyCode(inText)), mText(std::move(inText)) {}

std::vector<std::string> LSMTPResponse::GetLines() const
{
    std::vector<std::string> lines;
    std::string_view rest = mText;
    while (!rest.empty())
    {
        const std::size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // A bare "250" gives an empty entry, so the entries still match the reply's lines one to
        // one.
        lines.emplace_back(line.size() > 4 ? line.substr(4) : std::string_view());
    }
    return lines;
}

bool LSMTPResponse::HasExtension(std::string_view inKeyword) const
{
    for (const std::string& line : GetLines())
    {
        const std::string_view word = std::string_view(line).substr(0, line.find(' '));
        if (word.size() != inKeyword.size())
            continue;
        bool same = true;
        for (std::size_t i = 0; i < word.size() && same; ++i)
            same = std::toupper(static_cast<unsigned char>(word[i])) ==
                   std::toupper(static_cast<unsigned char>(inKeyword[i]));
        if (same)
            return true;
    }
    return false;
}
