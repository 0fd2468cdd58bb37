#pragma once
// CConfiguration: one named crawl configuration, everything a grab needs besides
// its start URL. A plain record copied by value (Assign) between the windows that
// edit it and the windows that crawl with it, and compared (Equals) by the editor.
//
// The text form (Load, Save, WriteText, BuildReport) lives in
// CConfigurationFile.cpp; the files by configuration name in ConfigurationFiles.h.
// Passwords are kept in the secret store, never in the file.

#include "CDelimiterList.h"
#include "CFilterSet.h"
#include "CFixedString.h"
#include "CFixedStringList.h"
#include "CFormSettings.h"
#include "CMiscSettings.h"
#include "CSiteLogin.h"
#include "FSRef.h"
#include "MacTypes.h"

#include <vector>

class CTextBuffer;

// Load: a path or URL value too long to hold was refused (its field left empty).
inline constexpr OSErr kConfigurationValueTooLongErr = errFSNameTooLong;

class CConfiguration
{
public:
    // The defaults. Makes sure the "Grabbed Files" folder exists and takes its path
    // as the download and log folder (empty when it can be neither found nor made).
    CConfiguration();
    // Copies every section; the filter sets rebuild their predicates.
    CConfiguration(const CConfiguration& inOther) = default;
    CConfiguration& operator=(const CConfiguration& inOther) = default;
    ~CConfiguration();

    CConfiguration& Assign(const CConfiguration& inOther) { return *this = inOther; }
    // Every section equal: texts exactly, lists in order.
    bool Equals(const CConfiguration& inOther) const;

    // The offsite hosts as a list, and from one.
    void GetOffsiteHosts(CFixedStringList& outHosts) const;
    void SetOffsiteHosts(const CFixedStringList& inHosts);

    // ---- the text form (CConfigurationFile.cpp)
    // Appends the entries of every section in file order: general, site login, the
    // grab, crawl and save filter sets, misc, form. Passwords are written empty.
    void WriteText(CTextBuffer& ioText) const;
    // Reads the sections from the text into this record, removing what it reads.
    // Keys that are missing take their fixed absent values, except those that keep
    // what the record held (see the file notes). A path or URL too long to hold
    // is refused and sets ioRefused.
    void ReadText(CTextBuffer& ioText, bool& ioRefused);
    // Writes the text as the file's whole contents (atomically), then keeps each
    // password in the secret store under the file's name (an empty one is removed
    // there). Returns the first error: the file's, else the secret store's.
    OSErr Save(const FSRef& inFile) const;
    // Reads the file into this record. An unreadable file reads as an empty text,
    // so every field takes its absent value, and its error is returned. Passwords
    // missing from the file come from the secret store under the file's name.
    OSErr Load(const FSRef& inFile);
    // The printable report: section headings and "\t\tkey : value\r\r" lines.
    void BuildReport(CTextBuffer& ioText) const;

    // ---- general section (the names are the file's keys)
    SInt32 directoryDepth = 99;
    SInt32 linkDepth = 99; // link levels the crawl's level loop runs
    SInt32 saveAction = 1;
    bool useRobotsTxt = false;
    bool allowSecondaryDomains = false;
    bool removeJavaScript = false;
    bool useCookies = true;
    bool checkFileModificationDates = false; // default from the preference
    bool useServerContentType = false;
    bool ignoreDynamicURLs = false;
    bool grabOffsiteURLs = false;
    SInt32 offsiteHostCount = 0;
    std::vector<CFixedString256> offsiteHosts; // offsiteHostCount names
    bool remapURLs = true;
    bool remapAllPHP = true;
    bool relinkURLs = true;
    bool checkForRedirection = true;
    bool remapSecondaryDomains = false;
    bool crawlSecondaryDomains = false;
    bool setExtensionFromContentType = false;
    bool alwaysUseExtension = true;
    SInt32 pauseSeconds = 0;  // pause after each URL
    SInt32 yieldQuantum = 10; // the crawl yields after every this many items (at least 1)
    SInt32 timeout = 30;      // fetch time-out in seconds (at least 1)
    CFixedString256 indexFilename;
    CFixedString256 extension;
    CURLString localPath; // download folder
    CFixedString256 host;
    CURLString remotePath;
    CFixedString256 name;
    CFixedString256 password; // kept in the secret store, never in the file

    // ---- sections
    CDelimiterList delimiterList;
    CSiteLogin siteLogin;
    CFormSettings form;
    CFilterSet grabFilters;
    CFilterSet crawlFilters;
    CFilterSet saveFilters;
    CMiscSettings misc;

private:
    bool GeneralEquals(const CConfiguration& inOther) const;
    void ReadGeneral(CTextBuffer& ioText, bool& ioRefused);
    void WriteGeneral(class CEntrySink& ioSink) const;
};
