/*
 * Builds the texts a crawl reports with, such as durations, file paths, error reasons and log
 * lines, and hands finished output to the file layer. The functions keep no state, so they can be
 * called in any order.
 */
#include "CrawlOutputText.h"

#include "CTextBuffer.h"
#include "FileSystem.h"
#include "TextEncoding.h"
#include "URLLogin.h"

#include <algorithm>

void AppendTabs(CTextBuffer& ioText, SInt32 inCount)
{
    for (SInt32 i = 0; i < inCount; ++i)
        ioText.AppendChar('\t');
}

namespace
{
void AppendUnit(UInt64 inCount, const char* inOne, const char* inMany, CTextBuffer& ioText)
{
    ioText.Append(std::to_string(inCount));
    ioText.Append(inCount == 1 ? inOne : inMany);
}
} // namespace

// Each unit takes what the larger ones leave: 7260 seconds give 2 hours, then 7260 % 3600 / 60 = 1
// minute and no seconds, so "2 hrs 1 min ". Hours are the largest unit, so 90000 seconds read "25
// hrs ".
void AppendDuration(UInt64 inSeconds, CTextBuffer& ioText)
{
    if (inSeconds >= 3600)
        AppendUnit(inSeconds / 3600, " hr ", " hrs ", ioText);
    if (const UInt64 minutes = inSeconds % 3600 / 60; minutes != 0)
        AppendUnit(minutes, " min ", " mins ", ioText);
    if (const UInt64 seconds = inSeconds % 60; seconds != 0)
        AppendUnit(seconds, " sec ", " secs ", ioText);
}

std::string OutputFilePath(const char* inFolder, const char* inStartHost, const char* inSuffix)
{
    // A null or empty folder becomes "/", and a null host adds nothing. Host "localhost:8080"
    // becomes "localhost-8080"; colons in the folder are left alone.
    std::string path(inFolder ? inFolder : "");
    if (path.empty() || path.back() != '/')
        path += '/';
    std::string host(inStartHost ? inStartHost : "");
    std::replace(host.begin(), host.end(), ':', '-');
    return path + host + inSuffix;
}

OSErr SaveOutputFile(const std::string& inPath, const CTextBuffer& inText)
{
    return WriteFileBeside(inPath, inText.Text(), std::size_t(inText.Length()));
}

std::string SaveErrorText(OSErr inError)
{
    switch (inError)
    {
    case dskFulErr:
        return "the disk is full";
    case afpAccessDenied:
    case permErr:
        return "permission denied";
    case wPrErr:
    case vLckdErr:
        return "the disk is read-only";
    case errFSNotAFolder:
        return "a file, link or other item is in the way of a folder";
    case notAFileErr:
        return "a folder is in the way of the file";
    case errFSNameTooLong:
        return "the name is too long";
    case bdNamErr:
        return "the name cannot be used";
    case fnfErr:
    case dirNFErr:
        return "the folder is missing";
    case tmfoErr:
        return "too many files are open";
    case memFullErr:
        return "out of memory";
    case ioErr:
        return "the disk reported an input/output error";
    default:
        // A code without words of its own is still reported by its number.
        return "error " + std::to_string(inError);
    }
}

std::string FailureLine(const char* inVerb, std::string_view inURL, std::string_view inReason)
{
    std::string reason(inReason);
    // A second capital marks an abbreviation, which keeps its case: "Timed out" becomes "timed
    // out", but "HTTP error" stays.
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z' &&
        !(reason.size() > 1 && reason[1] >= 'A' && reason[1] <= 'Z'))
        reason[0] = char(reason[0] - 'A' + 'a');
    // Must come before the period check, because back() needs a non-empty string.
    if (reason.empty())
        reason = "it failed";
    if (reason.back() != '.')
        reason += '.';
    return std::string("Could not ") + inVerb + " " + URLWithoutLogin(inURL) + ": " + reason;
}

std::string FailedURLsText(SInt64 inCount)
{
    return std::to_string(inCount) + (inCount == 1 ? " URL failed" : " URLs failed");
}

std::string URLLogLine(std::string_view inURL)
{
    // The bullet in UTF-8, then back to a program text: MacRoman when every
    // character has a MacRoman byte, else UTF-8 as it is.
    return UTF8ToProgramText("\r\xE2\x80\xA2" + ProgramTextToUTF8(inURL));
}
