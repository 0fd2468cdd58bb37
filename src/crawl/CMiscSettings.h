#pragma once
// The output and notice settings of a configuration: log, site map, e-mail
// address list, user agent and the notice mails.

#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CTextBuffer.h"
#include "MacTypes.h"

class CEntrySink;

class CMiscSettings
{
public:
    // The defaults; logFolder and userAgent are filled by the configuration.
    CMiscSettings();

    CMiscSettings& Assign(const CMiscSettings& inOther) { return *this = inOther; }
    bool Equals(const CMiscSettings& inOther) const;

    // The file form, 18 keys. A log folder too long to hold is refused (left empty)
    // and sets ioRefused.
    void Read(CTextBuffer& ioText, bool& ioRefused);
    void WriteEntries(CEntrySink& ioSink) const;

    CURLString logFolder;
    bool generateSiteMap = false;
    SInt32 siteMapFormat = 1;
    SInt32 siteMapSuffixMode = 1;
    bool extractEmailAddresses = false;
    bool collectPages = false;
    bool generateLog = false;
    bool offsiteLinks = false;
    bool errorLinks = false;
    bool generateEmail = false;
    CFixedStringList siteMapSuffixes;
    bool includeAll = true;
    CFixedString256 userAgent;
    CFixedString256 mailTo;
    CFixedString256 mailServer;
    CFixedString256 replyTo;
    CTextBuffer startMessage;
    CTextBuffer finishMessage;
};
