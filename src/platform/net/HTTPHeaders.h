#pragma once
// The head of an HTTP response as the network layer hands it on: status code,
// status line, header fields with lower-case names in the order received, and
// the raw header text. Plain types only, so that no caller needs libcurl.

#include <string>
#include <string_view>
#include <vector>

struct HTTPHeader
{
    std::string mName;  // lower case
    std::string mValue; // without surrounding white space
};
using HTTPHeaderList = std::vector<HTTPHeader>;

// Whether a status code says the request succeeded (2xx): the answer is the
// resource asked for, not an error page or a redirect.
constexpr bool IsSuccessStatus(long inStatusCode)
{
    return inStatusCode >= 200 && inStatusCode <= 299;
}

// The value of the first field named inLowerName, or null.
const std::string* FindHTTPHeader(const HTTPHeaderList& inHeaders, std::string_view inLowerName);

struct HTTPResponseHead
{
    long mStatusCode = 0;
    std::string mStatusLine; // "HTTP/1.1 200 OK", without the line end
    HTTPHeaderList mHeaders;
    std::string mRawText; // the header lines as received, line ends included

    // Takes one header line as the transfer delivers it (line end included). A
    // status line starts a new head, so after redirects and interim responses
    // (100 Continue) only the last response's fields remain. A line that begins
    // with white space continues the previous field's value.
    void AddLine(std::string_view inLine);
    void Clear();
};
