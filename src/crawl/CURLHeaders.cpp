// Reading a response into the URL record: the header fields the record keeps
// and the cookies that go into the crawl's jar. Two sources: the response head a
// fetch collected (ParseResponse) and raw header text (ParseHeaderText).

#include "CURL.h"

#include "CCrawlSession.h"
#include "CHeaderMap.h"
#include "DateTime.h"
#include "HTTPHeaders.h"

#include <optional>
#include <string>
#include <string_view>

namespace
{
template <std::size_t N> void AssignView(CFixedString<N>& outField, std::string_view inValue)
{
    outField.AssignBytes(inValue.data(), inValue.size());
}

// The fields both parsers fill from the header values (inFind gives a header's
// value by its lower-case name, or nothing when it is absent).
template <typename Find> void ApplyHeaderFields(CURL& ioURL, Find&& inFind)
{
    if (const std::optional<std::string_view> date = inFind("date"))
        AssignView(ioURL.mDate, *date);
    const std::optional<std::string_view> lastModified = inFind("last-modified");
    AssignView(ioURL.mLastModifiedText, lastModified ? *lastModified : std::string_view());
    if (const std::optional<std::string_view> length = inFind("content-length"))
        AssignView(ioURL.mContentLength, *length);
    if (const std::optional<std::string_view> type = inFind("content-type"))
        AssignView(ioURL.mContentType, *type);
    if (const std::optional<std::string_view> location = inFind("location"))
    {
        // A location too long to hold whole is never followed cut.
        if (location->size() <= kMaxURLLength)
            AssignView(ioURL.mLocation, *location);
        else
            ioURL.mLocation.Assign("");
    }
    if (const std::optional<std::string_view> challenge = inFind("www-authenticate"))
    {
        const std::size_t start = challenge->find("realm=\"");
        if (start != std::string_view::npos)
        {
            const std::size_t end = challenge->find('"', start + 7);
            if (end != std::string_view::npos)
                AssignView(ioURL.mRealm, challenge->substr(start + 7, end - start - 7));
        }
    }
    MacTime seconds = 0;
    if (ioURL.mLastModifiedText.IsEmpty() || !DateTextToSeconds(ioURL.mLastModifiedText.c_str(), seconds))
        seconds = CurrentMacTime();
    ioURL.mLastModified = seconds;
}

// One Set-Cookie value into the crawl's jar, as set by this record's URL.
void MergeSetCookie(const CURL& inURL, CCrawlSession* inCrawl, std::string_view inValue)
{
    if (!inCrawl || !inCrawl->mUseCookies)
        return;
    std::string folder("/");
    folder.append(inURL.mFolderPath.c_str());
    CCookieList cookies;
    ParseSetCookie(CTextBuffer(std::string(inValue).c_str(), 256), inURL.mHost.c_str(), folder.c_str(),
                   inURL.mScheme == CURL::kSchemeHTTPS, cookies);
    inCrawl->mCookies.Merge(cookies);
}
} // namespace

void CURL::ParseResponse(const HTTPResponseHead& inResponse, CCrawlSession* inCrawl)
{
    mStatusCode = SInt32(inResponse.mStatusCode);
    if (!inResponse.mStatusLine.empty())
        mStatusLine.AssignBytes(inResponse.mStatusLine.data(), SInt64(inResponse.mStatusLine.size()));
    ApplyHeaderFields(*this,
                      [&](const char* inName) -> std::optional<std::string_view>
                      {
                          if (const std::string* value = FindHTTPHeader(inResponse.mHeaders, inName))
                              return std::string_view(*value);
                          return std::nullopt;
                      });
    for (const HTTPHeader& header : inResponse.mHeaders)
        if (header.mName == "set-cookie")
            MergeSetCookie(*this, inCrawl, header.mValue);
}

void CURL::ParseHeaderText(CCrawlSession* inCrawl)
{
    // Lines end at CR LF; a line's name ends at its first ": " and its value at
    // the next one.
    const std::string_view text = mHeaderText.View();
    CHeaderMap headers;
    CTextBufferList cookies;
    std::size_t start = 0;
    while (start < text.size())
    {
        const std::size_t end = std::min(text.find("\r\n", start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 2;
        if (line.empty())
            continue;
        const std::size_t colon = line.find(": ");
        CFixedString256 name;
        AssignView(name, line.substr(0, std::min(colon, line.size())));
        name.ToLower();
        std::string_view value;
        if (colon != std::string_view::npos)
        {
            value = line.substr(colon + 2);
            value = value.substr(0, std::min(value.find(": "), value.size()));
        }
        CTextBuffer valueText("", 64);
        valueText.AssignBytes(value.data(), SInt64(value.size()));
        if (name == "set-cookie")
            cookies.Append(std::move(valueText));
        else
            headers.AddIfAbsent(name, std::move(valueText));
    }
    ApplyHeaderFields(*this,
                      [&](const char* inName) -> std::optional<std::string_view>
                      {
                          if (const CHeaderMap::Node* node = headers.Find(inName))
                              return node->mValue.View();
                          return std::nullopt;
                      });
    for (const CTextBuffer& cookie : cookies)
        MergeSetCookie(*this, inCrawl, cookie.View());
}
