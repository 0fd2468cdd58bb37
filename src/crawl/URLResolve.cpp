/*
 * Builds the absolute text of a link from the URL of its page. Each resolving entry point ends in
 * the file-local Resolve, which splits the link with SplitURL and appends scheme, authority, path,
 * query and fragment in that order. CLinkResolver keeps the page's split between calls, so Reset
 * must run again when the page changes.
 */
#include "URLResolve.h"

#include "URLSyntax.h"

#include <cstring>

namespace
{
// The base path up to and including its last '/', then the reference's path
// (RFC 3986 section 5.2.3).
std::string MergePaths(const URLSplit& inBase, std::string_view inPath)
{
    if (inBase.mHasAuthority && inBase.mPath.empty())
        return "/" + std::string(inPath);
    // "/a/b.html" merged with "c.html" gives "/a/c.html"; a base path with no '/' contributes
    // nothing.
    const std::size_t slash = inBase.mPath.rfind('/');
    std::string merged(slash == std::string_view::npos ? std::string_view()
                                                       : inBase.mPath.substr(0, slash + 1));
    merged.append(inPath);
    return merged;
}
} // namespace

namespace
{
// The link resolved against a page URL split already.
std::string Resolve(const URLSplit& base, std::string_view inPageURL, std::string_view inLink)
{
    const URLSplit link = SplitURL(inLink);

    std::string result;
    result.reserve(inPageURL.size() + inLink.size() + 8);
    if (link.mHasScheme)
    {
        result.append(link.mScheme).append(":");
        if (link.mHasAuthority)
            result.append("//").append(link.mAuthority);
        result.append(RemoveDotSegments(link.mPath));
        if (link.mHasQuery)
            result.append("?").append(link.mQuery);
    }
    else
    {
        if (base.mHasScheme && base.mHasAuthority && IsKnownScheme(base.mScheme))
        {
            for (char c : base.mScheme)
                result.push_back(c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c);
            result.append(":");
        }
        result.append("//");
        if (link.mHasAuthority)
        {
            result.append(link.mAuthority).append(RemoveDotSegments(link.mPath));
            if (link.mHasQuery)
                result.append("?").append(link.mQuery);
        }
        else
        {
            result.append(base.mAuthority);
            if (link.mPath.empty())
            {
                result.append(base.mPath);
                if (link.mHasQuery)
                    result.append("?").append(link.mQuery);
                else if (base.mHasQuery)
                    result.append("?").append(base.mQuery);
            }
            else
            {
                result.append(RemoveDotSegments(link.mPath.starts_with('/') ? std::string(link.mPath)
                                                                            : MergePaths(base, link.mPath)));
                if (link.mHasQuery)
                    result.append("?").append(link.mQuery);
            }
        }
    }
    // The page's own fragment is never carried over.
    if (link.mHasFragment)
        result.append("#").append(link.mFragment);
    return result;
}
} // namespace

std::string ResolveRelativeURL(std::string_view inPageURL, std::string_view inLink)
{
    return Resolve(SplitURL(inPageURL), inPageURL, inLink);
}

void CLinkResolver::Reset(std::string_view inPageURL)
{
    mPageURL.assign(inPageURL);
    // Splits the member, not the argument: the views in mBase must point at text this object owns.
    mBase = SplitURL(mPageURL);
}

std::string CLinkResolver::Resolve(std::string_view inLink) const
{
    return ::Resolve(mBase, mPageURL, inLink);
}

bool ResolveRelativeURL(const char* inPageURL, const char* inLink, CURLString& outURL)
{
    // A null pointer cannot make a string_view, so it becomes "". The result is complete before
    // outURL is touched.
    const std::string resolved = ResolveRelativeURL(std::string_view(inPageURL ? inPageURL : ""),
                                                    std::string_view(inLink ? inLink : ""));
    outURL.Assign("");
    if (resolved.size() > kMaxURLLength)
        return false;
    outURL.AssignBytes(resolved.data(), resolved.size());
    return true;
}

bool IsRelativeURL(const char* inText)
{
    return !inText || !std::strstr(inText, "://");
}
