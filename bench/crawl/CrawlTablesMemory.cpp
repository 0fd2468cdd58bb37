// The heap a crawl keeps for each URL it meets, in the tables it keeps for the
// whole crawl: the site tree (with the page's title), the level queue the URL
// waited in, the place it claimed in the mirror, and for a third of the URLs a
// remap-table entry (a suffix-less page named by its type) and for another
// third a generated name (a query page), as the generated bench site has them.
//
//     crawl_tables_memory [N ...]      (default: 2000 20000 100000)
//
// Prints, for each N, the heap in use for the tables over N, and the same less
// the URL's own text (the figure to keep small).

#include "CLevelQueue.h"
#include "CLinkDictionary.h"
#include "CRemapTable.h"
#include "CSiteTreeNode.h"
#include "MirrorClaims.h"

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct SiteURL
{
    std::string mURL;
    std::string mParent;
    std::string mTitle;
    std::vector<std::string> mFolders;
    std::string mFile;
};

// URLs shaped as the bench site's: sections of ten topics, topics of sixteen
// pages of three kinds.
SiteURL MakeURL(std::size_t inIndex)
{
    SiteURL url;
    url.mFolders = {"s" + std::to_string(inIndex / 160), "t" + std::to_string(inIndex / 16)};
    const std::string folder = "http://127.0.0.1:8080/" + url.mFolders[0] + "/" + url.mFolders[1] + "/";
    switch (inIndex % 3)
    {
    case 0:
        url.mFile = "p" + std::to_string(inIndex) + ".html";
        break;
    case 1:
        url.mFile = "article-" + std::to_string(inIndex);
        break;
    default:
        url.mFile = "view?id=" + std::to_string(inIndex);
        break;
    }
    url.mURL = folder + url.mFile;
    url.mParent = folder + "index.html";
    url.mTitle = "Topic " + std::to_string(inIndex / 16) + ", page " + std::to_string(inIndex);
    return url;
}

// Large blocks are mapped on their own, outside the heap's count of bytes in use.
std::size_t HeapInUse()
{
    const struct mallinfo2 info = ::mallinfo2();
    return info.uordblks + info.hblkhd;
}

void Measure(std::size_t inCount)
{
    std::vector<SiteURL> urls;
    urls.reserve(inCount);
    std::size_t textBytes = 0;
    for (std::size_t i = 0; i < inCount; ++i)
    {
        urls.push_back(MakeURL(i));
        textBytes += urls.back().mURL.size();
    }

    const std::size_t before = HeapInUse();
    {
        // The site tree and the level queue keep their URLs in one arena, as the crawl's do.
        const auto texts = std::make_shared<CTextArena>();
        CSiteTreeNode tree(texts);
        CLevelQueue queue(texts);
        CRemapTable remap;
        CLinkDictionary generatedNames;
        CMirrorClaims claims;
        for (const SiteURL& url : urls)
        {
            CCrawlRecord record;
            record.mURL = url.mURL;
            record.mParentURL = url.mParent;
            queue.AddIfAbsent(record);
            std::vector<std::string> diskFolders = {"127.0.0.1", "8080"};
            diskFolders.insert(diskFolders.end(), url.mFolders.begin(), url.mFolders.end());
            claims.Claim(diskFolders, url.mFile);
            if (url.mFile.starts_with("article-"))
                remap.FindOrInsert(url.mURL).Set(url.mURL + ".html", url.mParent);
            else if (url.mFile.starts_with("view?"))
                generatedNames.AddIfAbsent(url.mFile, "0f8fad5b-d9cb-469f-a165-70867728950e.html");
            record.mTitle = url.mTitle;
            tree.AddGrabbed(url.mFolders, record);
        }
        const std::size_t used = HeapInUse() - before;
        std::printf("%8zu URLs: %8.1f bytes a URL, %6.1f beyond its text (%zu bytes of text)\n", inCount,
                    double(used) / double(inCount), double(used - textBytes) / double(inCount), textBytes);
    }
}
} // namespace

int main(int argc, char** argv)
{
    std::vector<std::size_t> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::size_t(std::strtoull(argv[i], nullptr, 10)));
    if (counts.empty())
        counts = {2000, 20000, 100000};
    for (const std::size_t count : counts)
        Measure(count);
    return 0;
}
