#pragma once
// A crawl object over the crawl fixture's site, for the tests of its output
// files, progress and forms: the window records the crawl's calls, the services
// record its notices, and the log folder lies in the sandbox.

#include "CConfiguration.h"
#include "CSiteIterator.h"

#include "CrawlFixture.h"
#include "RecordingCrawlServices.h"
#include "RecordingCrawlWindow.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support
{
class CrawlOutputFixture : public CrawlFixture
{
protected:
    // The crawl of the site's root, built on first use.
    CSiteIterator& Crawl()
    {
        if (!mCrawl)
            mCrawl = std::make_unique<CSiteIterator>(mWindow,
                                                     mWindow.Request(mConfiguration, CURL(URL("/").c_str())));
        return *mCrawl;
    }
    std::filesystem::path LogFolder()
    {
        const std::filesystem::path folder = mSandbox.Root() / "logs";
        std::filesystem::create_directories(folder);
        return folder;
    }

    CConfiguration mConfiguration; // after the fixture's sandbox: it makes its folders there
    RecordingCrawlWindow mWindow;
    RecordingCrawlServices mServices;
    std::unique_ptr<CSiteIterator> mCrawl;
};
} // namespace testing_support
