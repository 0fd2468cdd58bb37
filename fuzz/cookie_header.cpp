// Set-Cookie header values as a server sends them: parsed for a setting host,
// merged into a jar, and sent back. The first byte picks the host (and https),
// the second the page's folder; the rest is the header value.

#include "CCookie.h"
#include "CCookieJar.h"
#include "CTextBuffer.h"

#include "FuzzCheck.h"

#include <cstddef> // size_t
#include <cstdint>
#include <iterator>

namespace
{
constexpr const char* kHosts[] = {"www.example.com",     "example.com:8080",     "user:pw@shop.example.co.uk",
                                  "127.0.0.1",           "[::1]:8443",           "localhost",
                                  "a.b.c.d.example.org", "xn--bcher-kva.example"};
constexpr const char* kFolders[] = {"/", "/docs", "/a/b/c", ""};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* inData, std::size_t inSize)
{
    if (inSize < 2)
        return 0;
    const char* host = kHosts[inData[0] % std::size(kHosts)];
    const bool secure = (inData[0] & 0x80) != 0;
    const char* folder = kFolders[inData[1] % std::size(kFolders)];
    CTextBuffer value("");
    value.AssignBytes(inData + 2, SInt64(inSize - 2));

    CCookieList cookies;
    if (ParseSetCookie(value, host, folder, secure, cookies))
    {
        // Whatever was taken is a cookie the setting host may set.
        for (const CCookie& cookie : cookies)
        {
            FUZZ_CHECK(DomainMatches(host, cookie.mDomain.c_str()));
            FUZZ_CHECK(!cookie.mSecure || secure);
        }
    }
    CCookieJar jar;
    jar.Merge(cookies);
    CTextBuffer header;
    jar.BuildCookieHeader(host, folder, secure, header);
    CFRef<CFMutableArrayRef> array(jar.ToArray());
    CCookieJar reloaded;
    reloaded.LoadArray(array);
    return 0;
}
