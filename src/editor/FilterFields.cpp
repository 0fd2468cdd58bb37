/*
 * Converts the fields of a filter set to editable text and back. Both list readers, SplitWords and
 * FileTypesFromText, empty their list and let ForEachWord find the words, differing in their
 * separators and in what a word becomes.
 */
#include "FilterFields.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

namespace filter_fields
{
namespace
{
// Skips runs of separators, so inVisit never gets an empty word: "a, b" split at space and comma
// gives a and b.
template <typename F> void ForEachWord(const std::string& inText, const char* inSeparators, F&& inVisit)
{
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t from = inText.find_first_not_of(inSeparators, at);
        if (from == std::string::npos)
            break;
        std::size_t to = inText.find_first_of(inSeparators, from);
        if (to == std::string::npos)
            to = inText.size();
        inVisit(inText.substr(from, to - from));
        at = to;
    }
}
} // namespace

std::string JoinWords(const CFixedStringList& inWords)
{
    std::string text;
    for (const CFixedString256& word : inWords)
    {
        if (!text.empty())
            text += ' ';
        text += word.c_str();
    }
    return text;
}

void SplitWords(const std::string& inText, CFixedStringList& outWords)
{
    outWords.Clear();
    ForEachWord(inText, " ,", [&](const std::string& inWord) { outWords.Append(inWord.c_str()); });
}

std::string SizeText(SInt64 inBytes)
{
    if (inBytes < 0)
        return {};
    // Reading the text back does not restore the remainder: 1999 shows as "1", which SizeFromText
    // turns into 1000.
    return std::to_string(inBytes / 1000);
}

SInt64 SizeFromText(const std::string& inText)
{
    // Blank text needs its own test, because strtoll would give 0 for it, a bound of zero instead
    // of none.
    if (inText.find_first_not_of(" \t") == std::string::npos)
        return -1;
    // strtoll sets errno only on failure, so an older ERANGE must be cleared first.
    errno = 0;
    const long long number = std::strtoll(inText.c_str(), nullptr, 10);
    if (number < 0)
        return -1;
    // The limit is compared before multiplying, so the product cannot overflow. Larger numbers
    // give 9223372036854775000.
    constexpr SInt64 kLargest = std::numeric_limits<SInt64>::max() / 1000;
    if (errno == ERANGE || number > kLargest)
        return kLargest * 1000;
    return SInt64(number) * 1000;
}

std::string FileTypesText(const COSTypeList& inTypes)
{
    std::string text;
    for (const OSType code : inTypes)
    {
        if (!text.empty())
            text += ' ';
        // The highest byte is the first character.
        for (int shift = 24; shift >= 0; shift -= 8)
            if (const char c = char((code >> shift) & 0xFF))
                text += c;
    }
    return text;
}

void FileTypesFromText(const std::string& inText, COSTypeList& outTypes)
{
    outTypes.Clear();
    ForEachWord(inText, " ",
                [&](const std::string& inWord)
                {
                    OSType code = 0;
                    // "PDF" becomes 0x50444600, and a fifth character is ignored. The cast to
                    // UInt8 keeps bytes from 0x80 up from sign-extending over the characters
                    // already shifted in.
                    for (std::size_t i = 0; i < 4; ++i)
                        code = (code << 8) | (i < inWord.size() ? OSType(UInt8(inWord[i])) : 0u);
                    outTypes.Append(code);
                });
}
} // namespace filter_fields
