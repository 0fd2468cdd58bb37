// The crawl's lists in its log folder (e-mail addresses, failed and refused
// URLs, off-site URLs), its cookie file, and the response record logged for a
// window of the second class.

#include "CSiteIterator.h"

#include "CCrawlWindow.h"
#include "CrawlOutputText.h"
#include "URLLogin.h"

#include <algorithm>
#include <string>

void CSiteIterator::WriteEmailFile(const char* inFolder)
{
    ShowStep("Saving email addresses");
    CTextBuffer text;
    for (const CLinkDictionary::Entry& entry : mEmailAddresses)
    {
        text.Append(entry.mValue);
        text.AppendChar('\t');
        text.Append(entry.mKey);
        text.AppendChar('\r');
    }
    // Written when empty too: the file then says no address was found.
    SaveOutputFile(OutputFilePath(inFolder, mStartHost.c_str(), ".email.txt"), text);
}

// With nothing in either list the method returns before SaveOutputFile, so it writes no file and
// leaves one from an earlier crawl as it is.
void CSiteIterator::WriteErrorsFile(const char* inFolder)
{
    if (mErrorURLs.empty() && mUnauthorizedURLs.IsEmpty())
        return;
    ShowStep("Saving error and unauthorized urls");
    CTextBuffer text;
    if (!mErrorURLs.empty())
    {
        text.Append("Errors: \r");
        // The two lists run in parallel: entry i of mErrorParents is the referrer of entry i of
        // mErrorURLs. The shorter length bounds the loop, so three URLs with two parents give two
        // records and no read past the end.
        const std::size_t pairs = std::min(mErrorURLs.size(), mErrorParents.size());
        for (std::size_t i = 0; i < pairs; ++i)
        {
            text.AppendChar('\r');
            text.Append(mErrorURLs[i]);
            text.Append("\rReferred from: ");
            text.Append(mErrorParents[i]);
            text.Append("\r\r");
        }
    }
    if (!mUnauthorizedURLs.IsEmpty())
    {
        text.Append("\rUnauthorized URLs: \r");
        for (const std::string& url : mUnauthorizedURLs)
        {
            text.AppendChar('\r');
            text.Append(url);
            text.Append("\r\r");
        }
    }
    SaveOutputFile(OutputFilePath(inFolder, mStartHost.c_str(), ".errors.txt"), text);
}

// CrawlLevels adds to this list the links that fail IsOnSite, when misc.offsiteLinks is on. It
// uses AddIfAbsent, so a URL linked from several pages is listed once.
void CSiteIterator::WriteOffsiteFile(const char* inFolder)
{
    if (mOffsiteURLs.IsEmpty())
        return;
    ShowStep("Saving error and unauthorized urls");
    CTextBuffer text("Offsite URLs: \r");
    for (const std::string& url : mOffsiteURLs)
    {
        text.AppendChar('\r');
        text.Append(url);
        text.AppendChar('\r');
    }
    SaveOutputFile(OutputFilePath(inFolder, mStartHost.c_str(), ".offsite.txt"), text);
}

// The session holds the cookies and writes them itself; its error code goes back to the caller
// unchanged.
OSErr CSiteIterator::SaveCookies(const char* inFolder)
{
    ShowStep("Saving this sessions cookies");
    return mSession.SaveCookies(inFolder);
}

void CSiteIterator::LogResponse(const CURL& inURL)
{
    if (!IsClassicGrabber())
        return;
    std::string text = "\rURL: " + URLWithoutLogin(inURL.mURLText.View());
    text += "\rParent URL: " + URLWithoutLogin(inURL.mParentURL.View());
    // An FTP transfer has no HTTP header or status line, so its record ends with the parent URL.
    if (inURL.mScheme != CURL::kSchemeFTP)
    {
        text += "\rHeader:\r";
        text += inURL.mHeaderText.View();
        text += "\rResponse: ";
        text += inURL.mStatusLine.View();
    }
    // Header lines end in "\r\n". The carriage return stays as the log's line break and the
    // newline becomes a tab: "A: 1\r\nB: 2" turns into "A: 1\r\tB: 2", which indents each
    // following header line.
    std::replace(text.begin(), text.end(), '\n', '\t');
    mWindow->Log(text.c_str());
}
