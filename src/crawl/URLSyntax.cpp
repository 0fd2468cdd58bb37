/*
 * Cuts URL text into its parts and works on those parts. SplitURL walks the text once from left to
 * right, with "at" marking where the next part begins, and URLArgumentsStart builds on its result.
 * The parts are views, so the text passed in must outlive the URLSplit. RemoveDotSegments returns
 * a string of its own.
 */
#include "URLSyntax.h"

#include "AsciiText.h"
#include "TextConversions.h"

#include <algorithm>

namespace
{
bool IsSchemeChar(char c, bool inFirst)
{
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (inFirst)
        return letter;
    return letter || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
}

} // namespace

URLSplit SplitURL(std::string_view inText)
{
    URLSplit split;
    std::size_t at = 0;

    // The first delimiter decides: only a ':' with text before it can end a scheme.
    // "localhost:8080/x" therefore splits into scheme "localhost" and path "8080/x".
    const std::size_t colon = FindAnyOf(inText, ":/?#");
    if (colon != std::string_view::npos && colon > 0 && inText[colon] == ':')
    {
        bool valid = true;
        for (std::size_t i = 0; i < colon && valid; ++i)
            valid = IsSchemeChar(inText[i], i == 0);
        if (valid)
        {
            split.mHasScheme = true;
            split.mScheme = inText.substr(0, colon);
            at = colon + 1;
        }
    }

    if (inText.substr(at, 2) == "//")
    {
        const std::size_t begin = at + 2;
        // The min turns "not found" into the end of the text, here and for the parts below.
        const std::size_t end = std::min(FindAnyOf(inText, "/?#", begin), inText.size());
        split.mHasAuthority = true;
        split.mAuthority = inText.substr(begin, end - begin);
        at = end;
    }

    const std::size_t pathEnd = std::min(FindAnyOf(inText, "?#", at), inText.size());
    // Set even when the path is empty, since URLArgumentsStart adds to it.
    split.mPathStart = at;
    split.mPath = inText.substr(at, pathEnd - at);
    at = pathEnd;

    if (at < inText.size() && inText[at] == '?')
    {
        const std::size_t end = std::min(inText.find('#', at + 1), inText.size());
        // The flag tells "a?" (an empty query) from "a" (none); the resolver treats them
        // differently.
        split.mHasQuery = true;
        split.mQuery = inText.substr(at + 1, end - at - 1);
        at = end;
    }
    if (at < inText.size() && inText[at] == '#')
    {
        split.mHasFragment = true;
        split.mFragment = inText.substr(at + 1);
    }
    return split;
}

std::string_view HostOfAuthority(std::string_view inAuthority)
{
    const std::size_t at = inAuthority.rfind('@');
    return at == std::string_view::npos ? inAuthority : inAuthority.substr(at + 1);
}

std::size_t URLArgumentsStart(std::string_view inText)
{
    const URLSplit split = SplitURL(inText);
    const std::size_t dollar = split.mPath.rfind('$');
    if (dollar != std::string_view::npos)
        return split.mPathStart + dollar;
    return split.mPathStart + split.mPath.size();
}

std::string RemoveDotSegments(std::string_view inPath)
{
    std::string out;
    out.reserve(inPath.size());
    // Drops the last segment of the output and the '/' before it.
    auto popSegment = [&out]
    {
        // With no '/' left the output is emptied, so surplus ".." segments vanish: "/../x" gives
        // "/x".
        const std::size_t slash = out.rfind('/');
        out.erase(slash == std::string::npos ? 0 : slash);
    };
    std::string_view in = inPath;
    // Every turn shortens the input, which ends the loop. "/a/b/../c" puts out "/a" and "/b",
    // drops "/b" at "/../", then adds "/c": "/a/c".
    while (!in.empty())
    {
        if (in.starts_with("../"))
            in.remove_prefix(3);
        else if (in.starts_with("./"))
            in.remove_prefix(2); // NOLINT(bugprone-branch-clone): the RFC's steps, apart as it writes them
        else if (in.starts_with("/./"))
            in.remove_prefix(2);
        else if (in == "/.")
            in = "/";
        else if (in.starts_with("/../"))
        {
            in.remove_prefix(3);
            popSegment();
        }
        else if (in == "/..")
        {
            in = "/";
            popSegment();
        }
        else if (in == "." || in == "..")
            in = {};
        else
        {
            // Searching from 1 keeps a leading '/' with its segment and takes at least one
            // character.
            const std::size_t next = std::min(in.find('/', 1), in.size());
            out.append(in.substr(0, next));
            in.remove_prefix(next);
        }
    }
    return out;
}

bool IsKnownScheme(std::string_view inScheme)
{
    return EqualsNoCase(inScheme, "http") || EqualsNoCase(inScheme, "https") || EqualsNoCase(inScheme, "ftp");
}
