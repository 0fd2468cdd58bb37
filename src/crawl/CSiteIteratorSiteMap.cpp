// The crawl's site map: an HTML page listing the site tree's folders and files,
// written in the log folder when the crawl ends or when a window asks for it.

#include "CSiteIterator.h"

#include "CConfiguration.h"
#include "CrawlOutputText.h"
#include "LaunchServices.h"

#include <string>
#include <string_view>

namespace
{
// Titles, URLs and folder names come from strangers' pages and servers and the
// map is opened in a browser: each is written as text, never as markup.
void AppendEscaped(CTextBuffer& ioText, std::string_view inText)
{
    // Plain text is copied in runs, not byte by byte: plainStart marks the first byte not yet
    // written. For "a<b" the loop stops at i = 1, appends "a" and "&lt;", and sets plainStart to
    // 2; the append after the loop adds "b".
    std::size_t plainStart = 0;
    for (std::size_t i = 0; i < inText.size(); ++i)
    {
        const char* entity = nullptr;
        switch (inText[i])
        {
        case '&':
            entity = "&amp;";
            break;
        case '<':
            entity = "&lt;";
            break;
        case '>':
            entity = "&gt;";
            break;
        case '"':
            entity = "&quot;";
            break;
        default:
            // Goes on with the for loop, so an ordinary byte skips the appends below and stays in
            // the pending run.
            continue;
        }
        ioText.Append(inText.substr(plainStart, i - plainStart));
        ioText.Append(entity);
        plainStart = i + 1;
    }
    // When the text ends in an escaped character, plainStart equals the size and substr gives an
    // empty view rather than throwing.
    ioText.Append(inText.substr(plainStart));
}

// The match is exact, case included, and an empty list matches nothing.
bool SuffixListed(const CFixedStringList& inSuffixes, const CURLString& inSuffix)
{
    for (const CFixedString256& suffix : inSuffixes)
        if (std::string_view(suffix.c_str(), suffix.Length()) ==
            std::string_view(inSuffix.c_str(), inSuffix.Length()))
            return true;
    return false;
}
} // namespace

// The page is built whole in mSiteMapText, which WriteSiteMapFolder also appends to, so it must be
// cleared first and closed only after the tree walk returns.
void CSiteIterator::WriteSiteMap(const CFixedStringList& inSuffixes, const char* inFolder, SInt32 inFormat,
                                 SInt32 inSuffixMode, bool inOpen)
{
    ShowStep("Generating site map");
    mSiteMapText.Clear();
    mSiteMapText.Append("<HTML>\n<HEAD>\n<TITLE>\n");
    AppendEscaped(mSiteMapText, mStartHost);
    mSiteMapText.Append(" Site Map</TITLE>\n</HEAD>\n<BODY BGCOLOR=\"#FFFFFF\">\n<H2>");
    AppendEscaped(mSiteMapText, mStartHost);
    mSiteMapText.Append("</H2>\n");
    SInt32 depth = 0;
    WriteSiteMapFolder(mSiteTree, depth, inSuffixes, inFormat, inSuffixMode);
    mSiteMapText.Append("</BODY>\n</HTML>");

    const std::string path = OutputFilePath(inFolder, mStartHost.c_str(), ".sitemap.html");
    // The map is opened only if it was saved without error.
    if (SaveOutputFile(path, mSiteMapText) == noErr && inOpen)
        OpenWithLaunchServices(FSRef{path});
}

void CSiteIterator::WriteSiteMapFolder(const CSiteTreeNode& inFolder, SInt32& ioDepth,
                                       const CFixedStringList& inSuffixes, SInt32 inFormat,
                                       SInt32 inSuffixMode)
{
    // ioDepth is shared by the whole recursion and sets the indent: the root enters with 0 and
    // writes at 1, its child folders write at 2.
    const SInt32 depthOnEntry = ioDepth++;
    AppendTabs(mSiteMapText, ioDepth);
    mSiteMapText.Append("<UL>\n");

    const bool includeAll = mConfiguration->misc.includeAll;
    CURL parsed; // one record parsed again and again: a folder may hold thousands of files
    for (const CCrawlRecord& file : inFolder.Files())
    {
        if (!includeAll)
        {
            parsed.Parse(file.mURL.c_str());
            // Mode 1 keeps only files whose suffix is listed; any other value keeps only those not
            // listed. With an empty list, mode 1 drops every file and the other modes drop none.
            if (SuffixListed(inSuffixes, parsed.mSuffix) != (inSuffixMode == 1))
                continue;
        }
        AppendTabs(mSiteMapText, ioDepth);
        mSiteMapText.Append("<LI><A HREF=\"");
        AppendEscaped(mSiteMapText, file.mURL);
        mSiteMapText.Append("\">");
        const bool hasTitle = !file.mTitle.empty();
        // The format picks the link text: title, URL, or "title (URL)". Formats 1 and 3 fall back
        // to the URL when the page has no title.
        switch (inFormat)
        {
        case 1:
            AppendEscaped(mSiteMapText, hasTitle ? file.mTitle : file.mURL);
            break;
        case 2:
            AppendEscaped(mSiteMapText, file.mURL);
            break;
        case 3:
            if (hasTitle)
            {
                AppendEscaped(mSiteMapText, file.mTitle);
                mSiteMapText.Append(" (");
                AppendEscaped(mSiteMapText, file.mURL);
                mSiteMapText.Append(")");
            }
            else
                AppendEscaped(mSiteMapText, file.mURL);
            break;
        default:
            break;
        }
        mSiteMapText.Append("</A>\n");
    }

    // Subfolders follow the folder's own files, and each gets its heading even if the suffix
    // filter leaves it no files.
    for (const auto& child : inFolder.GetChildren())
    {
        AppendTabs(mSiteMapText, ioDepth);
        mSiteMapText.Append("<LI><B>");
        AppendEscaped(mSiteMapText, child->GetName());
        mSiteMapText.Append("</B>\n");
        WriteSiteMapFolder(*child, ioDepth, inSuffixes, inFormat, inSuffixMode);
    }

    AppendTabs(mSiteMapText, ioDepth);
    mSiteMapText.Append("</UL>\n");
    // Puts the caller's depth back, so that sibling folders start from the same indent.
    ioDepth = depthOnEntry;
}
