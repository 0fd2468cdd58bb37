#include "CrawlOutputText.h"

#include "CTextBuffer.h"
#include "TextEncoding.h"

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
    std::string path(inFolder ? inFolder : "");
    if (path.empty() || path.back() != '/')
        path += '/';
    std::string host(inStartHost ? inStartHost : "");
    std::replace(host.begin(), host.end(), ':', '-');
    return path + host + inSuffix;
}

std::string URLLogLine(std::string_view inURL)
{
    // The bullet in UTF-8, then back to a program text: MacRoman when every
    // character has a MacRoman byte, else UTF-8 as it is.
    return UTF8ToProgramText("\r\xE2\x80\xA2" + ProgramTextToUTF8(inURL));
}
