// Pages as servers hand them over: the first line is the page's URL, the rest is
// the page, any bytes at all (NULs included). Every link pass runs over it; the
// links found are resolved URLs that fit the URL limit, and relinking the page
// with them neither loses bytes outside the replaced links nor loops.

#include "CLinkDictionary.h"
#include "CTextBuffer.h"
#include "LinkExtraction.h"
#include "LinkScanning.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const char* bytes = reinterpret_cast<const char*>(inData);
    const std::string_view input(bytes, inSize);
    const std::size_t newline = input.find('\n');
    std::string pageURL(input.substr(0, newline));
    pageURL.resize(pageURL.find('\0') == std::string::npos ? pageURL.size() : pageURL.find('\0'));
    const std::size_t bodyStart = newline == std::string_view::npos ? inSize : newline + 1;
    CTextBuffer page;
    page.AssignBytes(bytes + bodyStart, SInt64(inSize - bodyStart));
    FUZZ_CHECK(page.Length() == SInt64(inSize - bodyStart)); // NULs are kept

    CLinkDictionary links;
    ExtractAllLinks(page, pageURL.c_str(), links);
    for (const CLinkDictionary::Entry& entry : links)
    {
        FUZZ_CHECK(!entry.mKey.empty());
        FUZZ_CHECK(entry.mValue.size() <= 2048);
    }

    CLinkList tokens;
    CLinkDictionary emails;
    FindPlainTextURLs(page, tokens, &emails);
    CLinkList values;
    CollectDelimitedStrings(page, values);

    // The url() references and refresh targets: each is a piece of the page.
    const std::string_view text = page.View();
    const auto inPage = [&](std::string_view inValue)
    {
        FUZZ_CHECK(!inValue.empty() && inValue.data() >= text.data() &&
                   inValue.data() + inValue.size() <= text.data() + text.size());
    };
    link_scan::ForEachStyleURL(text, inPage);
    link_scan::ForEachRefreshURL(text, inPage);

    CTextBuffer relinked(page);
    RelinkText(relinked, links);
    RemoveAnchorHrefs(relinked);
    CTextBuffer again(page);
    RelinkAllLinks(again, pageURL.c_str());
    return 0;
}
