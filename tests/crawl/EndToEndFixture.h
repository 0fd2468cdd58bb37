#pragma once
// The fixture of the crawl's end-to-end scenarios: whole crawls run on the test
// thread against the crawl fixture's site, with a configuration, a recording
// window and the application's services as a test scripts them. A scenario is
// a table of cases: the pages served, the configuration's choices, then the
// requests the server saw, the files saved and their links checked on disk.
//
//   class FiltersTest : public testing_support::EndToEndFixture {};
//   TEST_F(FiltersTest, ...)
//   {
//       Serve({{"/", "<a href=\"a.html\">a</a>"}, {"/a.html", "a"}});
//       auto crawl = CrawlFrom("/");
//       EXPECT_EQ(Gets(), (std::vector<std::string>{"/", "/a.html"}));
//       EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"Index.html", "a.html"}));
//       ExpectLinksResolve();
//   }

#include "CSiteIterator.h"

#include "CConfiguration.h"

#include "CheckLinks.h"
#include "CrawlFixture.h"
#include "FileText.h"
#include "GeneratedNames.h"
#include "RecordingCrawlServices.h"
#include "RecordingCrawlWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support
{
class EndToEndFixture : public CrawlFixture
{
protected:
    EndToEndFixture()
    {
        mConfiguration.localPath.Assign(DownloadFolder().c_str());
        mConfiguration.misc.logFolder.Assign(DownloadFolder().c_str());
        mConfiguration.useCookies = false;
        mSettings->mMessageRetries = 0;
        mSettings->mMessageRetriesInterval = 0;
    }

    // A whole crawl from inPath (a path on the site, or a whole URL), run to its
    // end on this thread after the server's request log is cleared. The crawl
    // object comes back for its counts; its outputs are written when it goes.
    std::unique_ptr<CSiteIterator> CrawlFrom(const std::string& inPath, bool inClearRequests = true)
    {
        const std::string url = inPath.find("://") == std::string::npos ? URL(inPath) : inPath;
        auto crawl =
            std::make_unique<CSiteIterator>(mWindow, mWindow.Request(mConfiguration, CURL(url.c_str())));
        if (inClearRequests)
            Site().ClearRequests();
        crawl->Crawl();
        return crawl;
    }

    // The targets of the server's requests of one method ("GET", "HEAD", "POST"), in order.
    std::vector<std::string> Requests(const std::string& inMethod)
    {
        std::vector<std::string> found;
        const std::string prefix = inMethod + " ";
        for (const std::string& request : Site().Requests())
            if (request.rfind(prefix, 0) == 0)
                found.push_back(request.substr(prefix.size()));
        return found;
    }
    std::vector<std::string> Gets() { return Requests("GET"); }
    std::vector<std::string> Heads() { return Requests("HEAD"); }

    // The folder the site's files are saved in: the host's, then the port's.
    std::filesystem::path SiteFolder()
    {
        return DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port());
    }
    // The files saved for the site, relative to its folder, sorted, with every
    // generated name (a UUID) written "UUID".
    std::vector<std::string> SavedFiles()
    {
        std::vector<std::string> names = FilesUnder(SiteFolder());
        for (std::string& name : names)
            name = WithoutUUIDs(name);
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string SavedText(const std::string& inName) { return FileText(SiteFolder() / inName); }

    // Every link of the saved pages leads to a file on disk.
    void ExpectLinksResolve()
    {
        const std::filesystem::path report = mSandbox.Root() / "check_links.txt";
        std::string text;
        EXPECT_EQ(CheckSavedLinks(QUILLFIN_CHECK_LINKS, DownloadFolder(), report, &text), 0) << text;
    }

    // The links of the saved pages that lead to no file on disk, as written in
    // the pages (the LINK of the checker's "FILE: LINK -> TARGET (REASON)"),
    // sorted; "checker failed" when the checker could not run.
    std::vector<std::string> BrokenLinks()
    {
        const std::filesystem::path report = mSandbox.Root() / "check_links.txt";
        std::string text;
        const int status = CheckSavedLinks(QUILLFIN_CHECK_LINKS, DownloadFolder(), report, &text);
        if (status != 0 && status != 1)
            return {"checker failed: " + text};
        std::vector<std::string> links;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);)
        {
            const std::size_t colon = line.find(": ");
            const std::size_t arrow = line.find(" -> ");
            if (colon != std::string::npos && arrow != std::string::npos && colon < arrow)
                links.push_back(line.substr(colon + 2, arrow - colon - 2));
        }
        std::sort(links.begin(), links.end());
        return links;
    }

    // The window's calls that begin with inPrefix, with the prefix taken off.
    std::vector<std::string> Calls(const std::string& inPrefix) const
    {
        std::vector<std::string> found;
        for (const std::string& call : mWindow.CallsStartingWith(inPrefix))
            found.push_back(call.substr(inPrefix.size()));
        return found;
    }

    CConfiguration mConfiguration; // after the fixture's sandbox: it makes its folders there
    RecordingCrawlWindow mWindow;
    RecordingCrawlServices mServices;
};
} // namespace testing_support
