// URLs as pages and servers hand them over: a page's URL read into the URL
// record and a link on it resolved against it. The input is the page URL, a
// newline, then the link; a NUL ends either text, as it would in the program.

#include "CURL.h"
#include "URLResolve.h"
#include "URLSyntax.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <string>
#include <string_view>

namespace
{
// The record of the text, checked against its own rules.
void ReadRecord(const std::string& inText)
{
    CURL record;
    if (!record.SetText(inText.c_str()))
    {
        FUZZ_CHECK(record.mURLText.IsEmpty() && record.mHost.IsEmpty());
        return;
    }
    CURLString composed;
    record.Compose(composed);
    CURLString path;
    record.ComposePath(path);
    CURLString domain;
    record.GetDomain(domain);
    CTextBuffer local;
    record.GetLocalRelativePath(local);
    CURL copy(record);
    FUZZ_CHECK(copy.EqualsIgnoringArguments(record));
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    const std::string_view input(reinterpret_cast<const char*>(inData), inSize);
    const std::size_t newline = input.find('\n');
    const std::string page(input.substr(0, newline).substr(0, input.substr(0, newline).find('\0')));
    std::string link;
    if (newline != std::string_view::npos)
    {
        link = input.substr(newline + 1);
        link.resize(link.find('\0') == std::string::npos ? link.size() : link.find('\0'));
    }

    ReadRecord(page);
    const URLSplit split = SplitURL(link);
    RemoveDotSegments(split.mPath);
    HostOfAuthority(split.mAuthority);

    const std::string whole = ResolveRelativeURL(std::string_view(page), std::string_view(link));
    CURLString bounded;
    const bool fits = ResolveRelativeURL(page.c_str(), link.c_str(), bounded);
    // The bounded form refuses exactly what the unbounded one makes too long.
    FUZZ_CHECK(fits == (whole.size() <= kMaxURLLength));
    if (fits)
    {
        FUZZ_CHECK(whole == bounded.c_str());
        ReadRecord(whole);
    }
    return 0;
}
