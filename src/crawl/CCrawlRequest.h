#pragma once
// CCrawlRequest: everything a crawl is asked to do, filled by the window (or the
// terminal grab) that starts it and handed over by value. The crawl works on its
// own copy of the configuration: the one-page and media modes change link depth,
// relinking, off-site grabbing and more there, never in the caller's record, so
// a window that keeps its configuration keeps what the user chose.
//
// The kind names the window class the crawl reports to, so a crawl is never
// told its kind by the order of a constructor's arguments.

#include "CConfiguration.h"
#include "CURL.h"
#include "MacTypes.h"

// The window class a crawl serves. The quick grabber windows (standard, quick,
// media; also the terminal grab) show status lines, a busy indicator and the
// level progress; the second grabber window class ('GRAB') shows a log, a set of
// counters and its start, stop and status captions, and sends the start and
// finish notices.
enum class ECrawlKind : UInt8
{
    kQuickerGrabber,
    kGrabber,
};

// What a quick grabber window crawls. The second class always crawls the site.
enum class ECrawlMode : UInt8
{
    kSite,    // the site within the configuration's limits
    kOnePage, // the start page and what it shows (download-one-page)
    kMedia,   // files of the media kind, to the media levels
};

// The media window's kind popup ('MDIA'); other values take any file.
enum EMediaKind : SInt32
{
    kMediaImages = 1,
    kMediaVideo = 2,
    kMediaPDF = 3,
};

struct CCrawlRequest
{
    CCrawlRequest(ECrawlKind inKind, const CConfiguration& inConfiguration, const CURL& inStartURL)
        : mKind(inKind), mConfiguration(inConfiguration), mStartURL(inStartURL)
    {
    }

    ECrawlKind mKind;
    CConfiguration mConfiguration; // the crawl's own copy
    CURL mStartURL;                // settled: "http://" added, the form's action URL
    ECrawlMode mMode = ECrawlMode::kSite;
    SInt32 mMediaKind = kMediaImages; // media mode: EMediaKind
    SInt32 mMediaLevels = 1;          // media mode: 1, 2 or 3 (link depths 2, 3 and 99)
    bool mFlatten = false;            // every file saved directly in its host's folder ('FLAT')
    bool mStayInFolder = false;       // URLs outside the start URL's folder are skipped ('Stay')
};
