/*
 * Builds a response head line by line and looks up fields by name. Names are stored in lower case
 * and compared exactly, so a lookup for "Location" finds nothing. Lines must be added in the order
 * received, because a continuation line extends the field before it.
 */
#include "HTTPHeaders.h"

#include <cstdlib>

#include "AsciiText.h"

// The first of several equal names wins. The pointer refers into inHeaders and must not be used
// after that list changes.
const std::string* FindHTTPHeader(const HTTPHeaderList& inHeaders, std::string_view inLowerName)
{
    for (const HTTPHeader& header : inHeaders)
        if (header.mName == inLowerName)
            return &header.mValue;
    return nullptr;
}

void HTTPResponseHead::Clear()
{
    mStatusCode = 0;
    mStatusLine.clear();
    mHeaders.clear();
    mRawText.clear();
}

void HTTPResponseHead::AddLine(std::string_view inLine)
{
    if (inLine.size() >= 5 && inLine.substr(0, 5) == "HTTP/")
    {
        Clear();
        mStatusLine = std::string(Trim(inLine));
        const std::size_t space = mStatusLine.find(' ');
        // In "HTTP/1.1 404 Not Found" the space is at index 8; strtol starts at 9 and stops at the
        // next blank, giving 404.
        if (space != std::string::npos)
            mStatusCode = std::strtol(mStatusLine.c_str() + space + 1, nullptr, 10);
        mRawText.append(inLine);
        return;
    }
    mRawText.append(inLine);
    const std::string_view line = Trim(inLine);
    if (line.empty())
        return;
    // The untrimmed inLine is tested because Trim has removed the leading blank from line.
    if ((inLine.front() == ' ' || inLine.front() == '\t') && !mHeaders.empty())
    {
        std::string& value = mHeaders.back().mValue;
        if (!value.empty())
            value.push_back(' ');
        value.append(line);
        return;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return;
    HTTPHeader header;
    for (char c : Trim(line.substr(0, colon)))
        header.mName.push_back(AsciiToLower(c));
    header.mValue = std::string(Trim(line.substr(colon + 1)));
    mHeaders.push_back(std::move(header));
}
