#pragma once
// A web site written from a table and served by the project's test server on
// 127.0.0.1 (see http_test_server.py): each row names a path (with a query when
// the page is a dynamic one), a status, header fields and a body. The rows become
// files in a folder the server serves, with a "<file>.headers" sidecar for the
// status and fields, so a test states the pages as data:
//
//   TestSite site(sandbox.Root() / "site", {
//       {"/", "<a href=\"a.html\">a</a>"},
//       {"/a.html", "<p>a</p>", 200, {{"Last-Modified", HTTPDate(784111777)}}},
//       {"/list.php?page=2", "page two"},
//       SitePage::Redirect("/old.html", "/a.html"),
//       SitePage::Refresh("/wait.html", "a.html"),
//   });
//   site.URL("/a.html");   site.Requests();   // "GET /a.html", ...
//
// The server's own routes (/echo, /slow, /redirect/..., /cookies/..., listed in
// the script) stay available beside the pages.

#include "HttpTestServer.h"

#include <algorithm>
#include <cstdio> // snprintf
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testing_support
{
// An HTTP date (RFC 1123) of a Unix time, for Last-Modified and Expires fields.
inline std::string HTTPDate(std::time_t inTime)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm parts = {};
    ::gmtime_r(&inTime, &parts);
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[parts.tm_wday],
                  parts.tm_mday, kMonths[parts.tm_mon], parts.tm_year + 1900, parts.tm_hour, parts.tm_min,
                  parts.tm_sec);
    return text;
}

struct SitePage
{
    using Fields = std::vector<std::pair<std::string, std::string>>;

    SitePage(std::string inPath, std::string inBody = {}, int inStatus = 200, Fields inHeaders = {})
        : mPath(std::move(inPath)), mBody(std::move(inBody)), mStatus(inStatus),
          mHeaders(std::move(inHeaders))
    {
    }

    // "/a/b.html", "/a/" (the folder's index.html) or "/list.php?page=2" (served
    // for exactly that query).
    std::string mPath;
    std::string mBody;
    int mStatus = 200;
    // Fields as sent ("Content-Type", "Last-Modified", "Location", "Set-Cookie",
    // "Refresh", ...). Without a Content-Type the server names one from the extension.
    Fields mHeaders;

    // A redirect (301, 302, 303, 307 or 308) to inTarget, as written.
    static SitePage Redirect(std::string inPath, std::string inTarget, int inStatus = 301)
    {
        return {std::move(inPath), "", inStatus, {{"Location", std::move(inTarget)}}};
    }
    // An HTML page whose META refresh leads to inTarget after inSeconds.
    static SitePage Refresh(std::string inPath, const std::string& inTarget, int inSeconds = 0)
    {
        return {std::move(inPath),
                "<html><head><meta http-equiv=\"refresh\" content=\"" + std::to_string(inSeconds) +
                    "; url=" + inTarget + "\"></head><body></body></html>",
                200,
                {{"Content-Type", "text/html"}}};
    }
};

class TestSite
{
public:
    // Writes inPages under inFolder (made when missing) and starts a server on it.
    // inServerArguments: further options of the script ("--tls-cert", file, ...).
    explicit TestSite(std::filesystem::path inFolder, const std::vector<SitePage>& inPages = {},
                      const std::vector<std::string>& inServerArguments = {})
        : mRoot(std::move(inFolder))
    {
        std::filesystem::create_directories(mRoot);
        Add(inPages);
        mServer = std::make_unique<HttpTestServer>(mRoot, inServerArguments);
    }

    // Adds or replaces pages; the server serves them from its next request on.
    void Add(const std::vector<SitePage>& inPages)
    {
        for (const SitePage& page : inPages)
            Write(page);
    }
    void Add(const SitePage& inPage) { Write(inPage); }

    const std::filesystem::path& Root() const { return mRoot; }
    HttpTestServer& Server() const { return *mServer; }
    std::uint16_t Port() const { return mServer->Port(); }
    std::string BaseURL() const { return mServer->BaseURL(); }
    // inPath begins with "/".
    std::string URL(std::string_view inPath) const { return mServer->URL(inPath); }

    // The requests the server answered since it started or the last ClearRequests,
    // in order: "GET /a.html", "HEAD /b.png?x=1", ...
    std::vector<std::string> Requests() const
    {
        std::vector<std::string> lines;
        const std::string log = mServer->RequestLog();
        std::size_t start = 0;
        while (start < log.size())
        {
            const std::size_t end = std::min(log.find('\n', start), log.size());
            if (end > start)
                lines.push_back(log.substr(start, end - start));
            start = end + 1;
        }
        return lines;
    }
    void ClearRequests() const { mServer->ResetStats(); }

private:
    void Write(const SitePage& inPage)
    {
        const std::size_t mark = inPage.mPath.find('?');
        std::string path = inPage.mPath.substr(0, mark);
        if (path.empty() || path.front() != '/' || path.find("/../") != std::string::npos ||
            path.ends_with("/.."))
            throw std::invalid_argument("TestSite: a page path begins with \"/\" and stays in the site: " +
                                        inPage.mPath);
        if (path.back() == '/')
            path += "index.html";
        std::string name = path.substr(1);
        if (mark != std::string::npos)
            name += inPage.mPath.substr(mark); // "list.php?page=2": served for that query only
        const std::filesystem::path file = mRoot / name;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary | std::ios::trunc) << inPage.mBody;
        std::filesystem::path sidecar = file;
        sidecar += ".headers";
        if (inPage.mStatus == 200 && inPage.mHeaders.empty())
        {
            std::filesystem::remove(sidecar);
            return;
        }
        std::ofstream fields(sidecar, std::ios::binary | std::ios::trunc);
        if (inPage.mStatus != 200)
            fields << "Status: " << inPage.mStatus << "\n";
        for (const auto& [name, value] : inPage.mHeaders)
            fields << name << ": " << value << "\n";
    }

    std::filesystem::path mRoot;
    std::unique_ptr<HttpTestServer> mServer;
};
} // namespace testing_support
