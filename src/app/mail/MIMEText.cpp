/*
 * Turns program text, bytes and times into the pieces of a mail message. EncodeHeaderValue gathers
 * words outside ASCII into runs, and AppendEncodedWords cuts each run into base64 words through
 * EncodeBase64; AppendHeaderLine then folds a value at its white space, which also separates those
 * words. CheckHeaderValue is a step of its own, since AppendHeaderLine does not look for line
 * breaks in the value. For bodies, ContentTypeCharset gives the lower-case name that
 * ProgramTextInCharset compares against.
 */
#include "MIMEText.h"

#include "AsciiText.h"
#include "LException.h"
#include "TextEncoding.h"

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace
{
constexpr char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Packs one to three bytes into 24 bits and writes them as four 6-bit digits, with "=" for a digit
// that no input byte reaches. The single byte "M" (0x4D) gives the digits 19 and 16, so "TQ==".
void AppendBase64Group(std::string& ioText, const unsigned char* inBytes, std::size_t inCount)
{
    const unsigned value = (unsigned(inBytes[0]) << 16) | (inCount > 1 ? unsigned(inBytes[1]) << 8 : 0u) |
                           (inCount > 2 ? unsigned(inBytes[2]) : 0u);
    ioText.push_back(kBase64Alphabet[(value >> 18) & 63]);
    ioText.push_back(kBase64Alphabet[(value >> 12) & 63]);
    ioText.push_back(inCount > 1 ? kBase64Alphabet[(value >> 6) & 63] : '=');
    ioText.push_back(inCount > 2 ? kBase64Alphabet[value & 63] : '=');
}

bool IsWhite(char inChar)
{
    return inChar == ' ' || inChar == '\t';
}

std::string_view TrimTrailingWhite(std::string_view inText)
{
    while (!inText.empty() && IsWhite(inText.back()))
        inText.remove_suffix(1);
    return inText;
}

// The longest stretch of UTF-8 text per encoded word: 45 bytes make 60 base64
// characters, and with "=?UTF-8?B?" and "?=" the word stays within 75.
constexpr std::size_t kEncodedWordBytes = 45;

void AppendEncodedWords(std::string& ioText, std::string_view inUTF8)
{
    bool first = true;
    while (!inUTF8.empty())
    {
        // Cut at a character boundary so that each word decodes on its own.
        std::size_t take = inUTF8.size() <= kEncodedWordBytes ? inUTF8.size() : kEncodedWordBytes;
        // A byte of the form 10xxxxxx continues a character, so the cut moves back to where that
        // character starts. With 23 two-byte characters (46 bytes), byte 45 is the second half of
        // the last one and take drops to 44.
        while (take < inUTF8.size() && take > 0 && (static_cast<unsigned char>(inUTF8[take]) & 0xC0) == 0x80)
            --take;
        // No character start was found to step back to. A full chunk is taken then, because a take
        // of 0 would keep the loop running forever.
        if (take == 0)
            take = inUTF8.size() < kEncodedWordBytes ? inUTF8.size() : kEncodedWordBytes;
        if (!first)
            ioText.push_back(' '); // white space between encoded words is dropped by readers
        ioText += "=?UTF-8?B?";
        ioText += EncodeBase64(inUTF8.substr(0, take));
        ioText += "?=";
        inUTF8.remove_prefix(take);
        first = false;
    }
}

const char* const kDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const kMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
} // namespace

std::string EncodeBase64(std::string_view inBytes, std::size_t inBytesPerLine)
{
    std::string text;
    const auto* bytes = reinterpret_cast<const unsigned char*>(inBytes.data());
    const std::size_t count = inBytes.size();
    // Rounded down to a multiple of 3, but at least 3, so that "=" padding can appear only at the
    // very end of the data: 50 becomes 48, and 2 becomes 3.
    const std::size_t perLine = inBytesPerLine == 0  ? 0
                                : inBytesPerLine < 3 ? 3
                                                     : inBytesPerLine - inBytesPerLine % 3;
    // For 100 bytes at 48 a line this reserves 136 + 6 = 142 characters, just what 34 groups and
    // three line ends take.
    text.reserve(count / 3 * 4 + 4 + (perLine ? count / perLine * 2 + 2 : 0));
    for (std::size_t line = 0; line < count; line += perLine ? perLine : count)
    {
        const std::size_t end = perLine && line + perLine < count ? line + perLine : count;
        for (std::size_t i = line; i < end; i += 3)
            AppendBase64Group(text, bytes + i, end - i < 3 ? end - i : 3);
        if (inBytesPerLine > 0)
            text += "\r\n";
        if (perLine == 0)
            break;
    }
    return text;
}

bool HasLineBreakOrNul(std::string_view inText)
{
    // The explicit length keeps the NUL in the set; built from the literal alone, the view would
    // end before it.
    return inText.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

void CheckHeaderValue(std::string_view inName, std::string_view inValue)
{
    // The message names the header but leaves the value out.
    if (HasLineBreakOrNul(inValue))
        throw LException(paramErr, __func__, __FILE__, __LINE__,
                         "the " + std::string(inName) + " header holds a line break or a NUL");
}

void AppendHeaderLine(std::string& ioText, std::string_view inName, std::string_view inValue)
{
    std::string line;
    line.reserve(inName.size() + 2 + inValue.size());
    line.append(inName).append(": ").append(inValue);
    // What remains to be written lives in a string of its own: each continuation
    // is built from it into a new string, never from a view into itself.
    std::string rest(TrimTrailingWhite(line));
    bool first = true;
    while (rest.size() > kFoldWidth)
    {
        // On a continuation line the five leading spaces are not a place to break.
        const std::size_t lowest = first ? 1 : 6;
        std::size_t breakAt = 0;
        // Searches backwards from index 179, so the last white space in reach wins. The index is
        // unsigned; lowest is at least 1, which ends the loop before it could wrap below 0.
        for (std::size_t i = kFoldWidth - 1; i >= lowest; --i)
        {
            if (IsWhite(rest[i]))
            {
                breakAt = i;
                break;
            }
        }
        // Index 0 is never a candidate, so it can stand for "no white space found"; the rest then
        // goes out whole after the loop.
        if (breakAt == 0)
            break;
        const std::string_view remaining(rest);
        ioText.append(TrimTrailingWhite(remaining.substr(0, breakAt))).append("\r\n");
        // These five spaces replace the white space at the break. A break on a continuation line
        // is at index 6 or later, so it takes away at least 7 characters and adds 5: the rest
        // keeps shrinking and the loop ends.
        std::string continuation = "     ";
        continuation.append(TrimTrailingWhite(remaining.substr(breakAt + 1)));
        rest = std::move(continuation);
        first = false;
    }
    ioText.append(rest).append("\r\n");
}

std::string EncodeHeaderValue(std::string_view inProgramText)
{
    if (IsASCII(inProgramText))
        return std::string(inProgramText);
    const std::string utf8 = ProgramTextToUTF8(inProgramText);

    // Words are separated by single spaces, kept as they are; consecutive words
    // that need encoding go into one run, so the space between them survives.
    std::vector<std::string_view> words;
    std::string_view rest = utf8;
    for (;;)
    {
        const std::size_t space = rest.find(' ');
        words.push_back(rest.substr(0, space));
        if (space == std::string_view::npos)
            break;
        rest.remove_prefix(space + 1);
    }
    auto needsEncoding = [](std::string_view inWord)
    { return !IsASCII(inWord) && inWord.find('@') == std::string_view::npos; };

    std::string value;
    std::string run;
    bool inRun = false;
    for (std::size_t i = 0; i < words.size(); ++i)
    {
        // An empty word (two spaces) inside a run stays in it, so its spaces survive too.
        if (needsEncoding(words[i]) || (inRun && words[i].empty()))
        {
            if (inRun)
                run.push_back(' ');
            run.append(words[i]);
            inRun = true;
            continue;
        }
        if (inRun)
        {
            // A plain word ends the run. The space before that word was not put into the run, so
            // it is written here: "Grüße an Jörg" gives an encoded word, " an " and a second
            // encoded word.
            AppendEncodedWords(value, run);
            value.push_back(' ');
            run.clear();
            inRun = false;
        }
        value.append(words[i]);
        if (i + 1 < words.size())
            value.push_back(' ');
    }
    if (inRun)
        AppendEncodedWords(value, run);
    return value;
}

MailDate MailDateFromTime(std::time_t inTime)
{
    std::tm local = {};
    MailDate date;
    // When the time cannot be converted, the default date is returned: Thursday, 1 January 1970,
    // 00:00:00 at offset 0.
    if (!::localtime_r(&inTime, &local))
        return date;
    // std::tm counts years from 1900 and months and weekdays from 0, while MailDate holds the full
    // year and counts both from 1. The zone offset comes in seconds: 3600 becomes 60 minutes.
    date.mYear = local.tm_year + 1900;
    date.mMonth = local.tm_mon + 1;
    date.mDay = local.tm_mday;
    date.mHour = local.tm_hour;
    date.mMinute = local.tm_min;
    date.mSecond = local.tm_sec;
    date.mDayOfWeek = local.tm_wday + 1;
    date.mZoneMinutes = int(local.tm_gmtoff / 60);
    return date;
}

std::string FormatMailDate(const MailDate& inDate)
{
    // A day or month out of range falls back to the first name, so the tables are never read
    // outside their bounds.
    const int dayIndex = inDate.mDayOfWeek >= 1 && inDate.mDayOfWeek <= 7 ? inDate.mDayOfWeek - 1 : 0;
    const int monthIndex = inDate.mMonth >= 1 && inDate.mMonth <= 12 ? inDate.mMonth - 1 : 0;
    // The sign is printed separately, so hours and minutes are taken from the absolute value: -210
    // gives "-0330", and -30 keeps its minus although its hours are 0.
    const int zone = std::abs(inDate.mZoneMinutes);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %d %s %04d %02d:%02d:%02d %c%02d%02d", kDayNames[dayIndex],
                  inDate.mDay, kMonthNames[monthIndex], inDate.mYear, inDate.mHour, inDate.mMinute,
                  inDate.mSecond, inDate.mZoneMinutes < 0 ? '-' : '+', zone / 60, zone % 60);
    return text;
}

std::string ContentTypeCharset(std::string_view inContentType)
{
    std::string lower(inContentType);
    for (char& c : lower)
        c = AsciiToLower(c);
    const std::size_t at = lower.find("charset=");
    if (at == std::string::npos)
        return {};
    // Skips the 8 characters of "charset=". The value ends at the next ";" and then loses quotes
    // and white space at both ends: Charset="UTF-8"; format=flowed gives utf-8.
    std::string_view value = std::string_view(lower).substr(at + 8);
    value = value.substr(0, value.find(';'));
    while (!value.empty() && (IsWhite(value.back()) || value.back() == '"'))
        value.remove_suffix(1);
    while (!value.empty() && (IsWhite(value.front()) || value.front() == '"'))
        value.remove_prefix(1);
    return std::string(value);
}

std::string ProgramTextInCharset(std::string_view inProgramText, std::string_view inCharset, bool inHTML)
{
    const bool utf8 = inCharset == "utf-8" || inCharset == "utf8";
    const bool latin1 = inCharset == "iso-8859-1" || inCharset == "iso8859-1" || inCharset == "iso_8859-1" ||
                        inCharset == "latin1" || inCharset == "l1";
    const bool ascii = inCharset == "us-ascii" || inCharset == "ascii";
    if (!utf8 && !latin1 && !ascii)
        return std::string(inProgramText);
    // ASCII text has the same bytes in all three charsets, so it needs no conversion.
    if (IsASCII(inProgramText))
        return std::string(inProgramText);
    const std::string text = ProgramTextToUTF8(inProgramText);
    if (utf8)
        return text;

    // ISO-8859-1 codes equal the first 256 Unicode code points, so a character up to the limit is
    // written as its own number in one byte. "é" (U+00E9) becomes the byte 0xE9 there; for
    // us-ascii it becomes "&#233;" in HTML and "?" elsewhere.
    const char32_t highest = latin1 ? 0xFF : 0x7F;
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();)
    {
        char32_t c = 0;
        if (!DecodeUTF8(text, pos, c))
        {
            c = kReplacementCharacter; // cannot happen: the text was made valid above
            ++pos;
        }
        if (c <= highest)
            converted.push_back(char(static_cast<unsigned char>(c)));
        else if (inHTML)
            converted.append("&#").append(std::to_string(unsigned(c))).append(";");
        else
            converted.push_back('?');
    }
    return converted;
}
