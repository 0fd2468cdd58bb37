/*
 * Splits a URL text into its parts, composes texts from the parts again and answers questions
 * about them. SetText cuts the fragment, checks the length and hands the stored text to Parse,
 * which clears every part before filling in those the text has. Compose goes the other way by way
 * of ComposePath, and both collect their pieces in a bounded text, so a result that is too long
 * comes out empty instead of cut short. The tests for images, videos and PDFs look at the content
 * type as well as the suffix.
 */
#include "CURL.h"

#include "CAppGlobals.h"
#include "ExtensionIndex.h"
#include "LException.h"
#include "TextConversions.h"
#include "URLSyntax.h"

#include <cstring>
#include <string_view>

namespace
{
void AssignView(CURLString& outText, std::string_view inView)
{
    outText.AssignBytes(inView.data(), inView.size());
}

// The content type begins with the prefix (any case) or the suffix is one of the
// extensions (exact case).
template <std::size_t N>
bool IsKind(const CFixedString256& inContentType, const CURLString& inSuffix, const char* inTypePrefix,
            const char* const (&inSuffixes)[N])
{
    // Either sign is enough: "image/png" is an image though no ".png" is listed, and ".jpg" is one
    // whatever the content type says.
    if (inContentType.BeginsWithNoCase(inTypePrefix))
        return true;
    for (const char* suffix : inSuffixes)
        if (inSuffix == suffix)
            return true;
    return false;
}

// The text up to where a record keeps it: the fragment never belongs to the URL
// text, so it is cut at its first '#'.
std::string_view WithoutFragment(std::string_view inText)
{
    // Without a '#' find gives npos, and the minimum turns that into the whole length.
    return inText.substr(0, std::min(inText.find('#'), inText.size()));
}
} // namespace

CURL::CURL() = default;

CURL::CURL(const char* inURLText)
{
    SetText(inURLText);
}

// The buffer gets its spill size here, at construction; CopyFieldsFrom only appends the bytes.
CURL::CURL(const CURL& inOriginal) : LBroadcaster(inOriginal), mData(inOriginal.mData.GetSpillSize())
{
    CopyFieldsFrom(inOriginal);
}

CURL::~CURL() = default;

CURL& CURL::Assign(const char* inURLText)
{
    // Parsed into a separate object first, so the text may point into this one. All copied fields,
    // such as the status, the body and the headers, then become those of a fresh URL, which
    // SetText alone would not do.
    const CURL parsed(inURLText);
    return Assign(parsed);
}

CURL& CURL::Assign(const CURL& inOther)
{
    if (this != &inOther)
    {
        // CopyFieldsFrom appends to the buffer, so the old bytes must go first. The
        // self-assignment test above keeps this from wiping the only copy.
        mData.Clear();
        CopyFieldsFrom(inOther);
    }
    return *this;
}

// Every field but mLocation, mRealm and mLastModified, and the listeners.
void CURL::CopyFieldsFrom(const CURL& inOther)
{
    mSucceeded = inOther.mSucceeded;
    mDone = inOther.mDone;
    mURLText = inOther.mURLText;
    mPostBody = inOther.mPostBody;
    mScheme = inOther.mScheme;
    mHost = inOther.mHost;
    mFolderPath = inOther.mFolderPath;
    mPathComponents = inOther.mPathComponents;
    mFileNameWithArgs = inOther.mFileNameWithArgs;
    mFileName = inOther.mFileName;
    mSuffix = inOther.mSuffix;
    mQuery = inOther.mQuery;
    mPathArgs = inOther.mPathArgs;
    mFragment = inOther.mFragment;
    mFileType = inOther.mFileType;
    mCreator = inOther.mCreator;
    mStatusLine = inOther.mStatusLine;
    mStatusCode = inOther.mStatusCode;
    mFromDiskFile = inOther.mFromDiskFile;
    if (const OSErr err = mData.ConcatenateBuffer(inOther.mData))
        Throw_(err);
    mHeaderText = inOther.mHeaderText;
    mObserver = inOther.mObserver;
    mDate = inOther.mDate;
    mLastModifiedText = inOther.mLastModifiedText;
    mContentType = inOther.mContentType;
    mContentLength = inOther.mContentLength;
    mPageTitle = inOther.mPageTitle;
    mParentURL = inOther.mParentURL;
    mFetchError = inOther.mFetchError;
    mRefusedLength = inOther.mRefusedLength;
}

// Resets what Parse derives and nothing else: the URL text, the body, the headers and the status
// stay. The scheme falls back to http, which is what a text without a known scheme keeps.
void CURL::ClearParts()
{
    mScheme = kSchemeHTTP;
    mHost.Assign("");
    mFolderPath.Assign("");
    mPathComponents.Clear();
    mFileNameWithArgs.Assign("");
    mFileName.Assign("");
    mSuffix.Assign("");
    mQuery.Assign("");
    mPathArgs.Assign("");
    mFragment.Assign("");
    mFileType = 0;
    mCreator = 0;
}

bool CURL::SetText(const char* inURLText)
{
    mObserver = nullptr;
    // A null or empty text counts as success and leaves the present text and parts alone; only the
    // observer has been dropped by then.
    if (!inURLText || !*inURLText)
        return true;
    // The fragment is cut before measuring, so it does not count towards the limit. It also means
    // mFragment is empty after SetText; only a direct call of Parse can fill it.
    const std::string_view text = WithoutFragment(inURLText);
    if (text.size() > kMaxURLLength)
    {
        // A refused text leaves no trace of the former URL. Its length is kept in mRefusedLength,
        // which the next accepted text sets back to 0.
        mURLText.Assign("");
        ClearParts();
        mRefusedLength = SInt64(text.size());
        return false;
    }
    mRefusedLength = 0;
    AssignView(mURLText, text);
    return Parse(mURLText);
}

// Fills the parts only; mURLText is SetText's business. On false every part is cleared.
bool CURL::Parse(const char* inURLText)
{
    ClearParts();
    const std::string_view text = inURLText ? inURLText : "";
    if (WithoutFragment(text).size() > kMaxURLLength)
        return false;

    const URLSplit split = SplitURL(text);
    // Scheme names are case-insensitive: "HTTPS://h/" is fetched over https.
    if (split.mHasScheme && IsKnownScheme(split.mScheme))
    {
        CFixedString32 scheme(split.mScheme);
        scheme.ToLower();
        mScheme = scheme == "https" ? kSchemeHTTPS : (scheme == "ftp" ? kSchemeFTP : kSchemeHTTP);
    }
    // The host is the authority less its user name and password, so Compose does not write them
    // back.
    if (split.mHasAuthority)
        AssignView(mHost, HostOfAuthority(split.mAuthority));

    // The path's last '$' starts its arguments; the folders and the file name
    // come from what is before it.
    std::string_view path = split.mPath;
    // For the path "/a//b/page.php$x=1" the arguments are "x=1", the folder path is "a//b", the
    // components are "a" and "b", the file name is "page.php" and the suffix is ".php".
    const std::size_t dollar = path.rfind('$');
    if (dollar != std::string_view::npos)
    {
        AssignView(mPathArgs, path.substr(dollar + 1));
        path = path.substr(0, dollar);
    }

    const std::size_t firstSlash = path.find('/');
    if (firstSlash != std::string_view::npos)
    {
        // With a single slash both positions are equal, and the length computed below would wrap
        // around; the test keeps that case out as well.
        const std::size_t lastSlash = path.rfind('/');
        // "//x" has no folder: a folder needs a character between the slashes.
        if (lastSlash > firstSlash + 1)
        {
            const std::string_view folder = path.substr(firstSlash + 1, lastSlash - firstSlash - 1);
            AssignView(mFolderPath, folder);
            for (std::size_t at = 0; at < folder.size();)
            {
                const std::size_t end = std::min(folder.find('/', at), folder.size());
                // Neighbouring slashes give an empty piece, which is skipped here but stays in
                // mFolderPath.
                if (end > at)
                    mPathComponents.Append(CURLString(folder.substr(at, end - at)));
                at = end + 1;
            }
        }
        const std::string_view fileName = path.substr(lastSlash + 1);
        AssignView(mFileName, fileName);
        // The suffix keeps its dot and starts at the last one: "a.tar.gz" gives ".gz". Without a
        // dot it stays empty.
        const std::size_t dot = fileName.rfind('.');
        if (dot != std::string_view::npos)
            AssignView(mSuffix, fileName.substr(dot));
        // The name with its arguments and query runs to the fragment.
        const std::size_t nameStart = split.mPathStart + lastSlash + 1;
        AssignView(mFileNameWithArgs, WithoutFragment(text).substr(nameStart));
    }

    if (split.mHasQuery)
        AssignView(mQuery, split.mQuery);
    if (split.mHasFragment)
        AssignView(mFragment, split.mFragment);

    // Without a suffix, the globals or a matching entry, type and creator stay 0 from ClearParts.
    if (!mSuffix.IsEmpty() && gAppGlobals)
        if (const CExtensionIndex::Codes* codes =
                ExtensionIndexOf(gAppGlobals->mExtensionMap).Find(mSuffix.View()))
        {
            mFileType = codes->mType;
            mCreator = codes->mCreator;
        }
    return true;
}

// Works on the text directly, with no CURL filled. False leaves outArguments untouched; a '$' at
// the path's very end gives true and an empty text.
bool CURL::GetPathArguments(const char* inURLText, CURLString& outArguments)
{
    const std::string_view text = inURLText ? inURLText : "";
    const URLSplit split = SplitURL(text);
    const std::size_t dollar = split.mPath.rfind('$');
    if (dollar == std::string_view::npos)
        return false;
    AssignView(outArguments, split.mPath.substr(dollar + 1));
    return true;
}

bool CURL::GetQuery(const char* inURLText, CURLString& outQuery)
{
    const URLSplit split = SplitURL(inURLText ? inURLText : "");
    if (!split.mHasQuery)
        return false;
    AssignView(outQuery, split.mQuery);
    return true;
}

namespace
{
// Appends the pieces to a text that must not pass the URL limit.
class CBoundedText
{
public:
    CBoundedText& operator<<(std::string_view inPiece)
    {
        // One piece that does not fit spoils the whole text for good. Later, shorter pieces may
        // still be appended, but DeliverTo hands none of it out.
        if (mText.size() + inPiece.size() > kMaxURLLength)
            mFits = false;
        else
            mText.append(inPiece);
        return *this;
    }
    bool DeliverTo(CURLString& outText) const
    {
        outText.Assign("");
        if (!mFits)
            return false;
        outText.AssignBytes(mText.data(), mText.size());
        return true;
    }

private:
    std::string mText;
    bool mFits = true;
};
} // namespace

// The folder "a/b", the file "p.php", the arguments "x" and the query "q" give "/a/b/p.php$x?q".
// An empty part is left out together with its separator.
bool CURL::ComposePath(CURLString& outPath) const
{
    CBoundedText path;
    path << "/";
    if (!mFolderPath.IsEmpty())
        path << mFolderPath.View() << "/";
    path << mFileName.View();
    if (!mPathArgs.IsEmpty())
        path << "$" << mPathArgs.View();
    if (!mQuery.IsEmpty())
        path << "?" << mQuery.View();
    return path.DeliverTo(outPath);
}

bool CURL::Compose(CURLString& outURLText) const
{
    CBoundedText text;
    switch (mScheme)
    {
    case kSchemeHTTP:
        text << "http://";
        break;
    case kSchemeFTP:
        text << "ftp://";
        break;
    case kSchemeHTTPS:
        text << "https://";
        break;
    // Any other scheme value puts nothing before the host.
    default:
        break;
    }
    CURLString path;
    // The path has to fit the limit by itself, and then once more together with scheme, host and
    // fragment.
    if (!ComposePath(path))
    {
        outURLText.Assign("");
        return false;
    }
    text << mHost.View() << path.View();
    if (!mFragment.IsEmpty())
        text << "#" << mFragment.View();
    return text.DeliverTo(outURLText);
}

void CURL::GetLocalRelativePath(CTextBuffer& outPath) const
{
    // Both parts come from one URL text, so together they fit a URL string.
    CURLString path(mFolderPath);
    if (!mFolderPath.IsEmpty())
        path.Append("/");
    path.Append(mFileName);
    // Slashes become colons before decoding, so an encoded slash ends up inside a name and not as
    // a separator: "a/b/c%2Fd" turns into "a:b:c/d".
    path.ReplaceChar('/', ':');
    path.PercentDecode();
    outPath.Assign(path.c_str());
}

bool CURL::EqualsIgnoringArguments(const CURL& inOther) const
{
    const std::string_view mine = mURLText.View(), other = inOther.mURLText.View();
    return mine.substr(0, URLArgumentsStart(mine)) == other.substr(0, URLArgumentsStart(other));
}

void CURL::GetDomain(CURLString& outDomain) const
{
    // An address has no domain labels to pick, so the host is given whole, with its port if it has
    // one.
    if (IsDottedIPv4(mHost))
    {
        outDomain = mHost;
        return;
    }
    // The last two non-empty labels between dots.
    const std::string_view host = mHost.View();
    std::string_view labels[2];
    int found = 0;
    // Walks from the right, so labels[0] is the last label and labels[1] the one before: "a.b.c"
    // gives "b.c". Empty labels are passed over, so "a.b.c." gives the same. The test of end also
    // keeps end - 1 from wrapping.
    for (std::size_t end = host.size(); end > 0 && found < 2;)
    {
        const std::size_t dot = host.rfind('.', end - 1);
        const std::size_t begin = dot == std::string_view::npos ? 0 : dot + 1;
        if (end > begin)
            labels[found++] = host.substr(begin, end - begin);
        if (dot == std::string_view::npos)
            break;
        end = dot;
    }
    // A host of one label or none leaves outDomain as the caller had it.
    if (found < 2)
        return;
    outDomain.Assign("");
    outDomain.AppendBytes(labels[1].data(), labels[1].size());
    outDomain.Append(".");
    outDomain.AppendBytes(labels[0].data(), labels[0].size());
}

bool CURL::IsDynamic() const
{
    // Searches the whole URL text, not the parsed parts, so a '$' or '?' counts wherever it
    // stands.
    return std::strchr(mURLText, '$') != nullptr || std::strchr(mURLText, '?') != nullptr;
}

bool CURL::HasPHPSuffix() const
{
    return std::strcmp(mSuffix.c_str(), ".php") == 0 || std::strcmp(mSuffix.c_str(), ".php3") == 0 ||
           std::strcmp(mSuffix.c_str(), ".phtml") == 0;
}

bool CURL::IsImage() const
{
    static const char* const kSuffixes[] = {".jpg", ".jpeg", ".jp2", ".gif", ".tif"};
    return IsKind(mContentType, mSuffix, "image", kSuffixes);
}

bool CURL::IsVideo() const
{
    static const char* const kSuffixes[] = {".mov",  ".3gp",   ".avi", ".divx", ".m1v",  ".m2p",
                                            ".m4v",  ".movie", ".mp4", ".mp2v", ".mpeg", ".mpg",
                                            ".mpg4", ".qt",    ".vid", ".wmv"};
    return IsKind(mContentType, mSuffix, "video", kSuffixes);
}

bool CURL::IsPDF() const
{
    static const char* const kSuffixes[] = {".pdf"};
    return IsKind(mContentType, mSuffix, "application/pdf", kSuffixes);
}

bool CURL::DataContains(const char* inText) const
{
    return mData.ContainsNoCase(inText);
}

void CURL::DescribeTooLong(const char* inURLText, CFixedString256& outLine)
{
    constexpr std::size_t kShown = 100;
    std::string_view text = inURLText ? inURLText : "";
    // Measured before anything is cut off, so the line reports the length of the whole text as
    // given.
    const std::size_t length = text.size();
    // The user name and password of the authority are never shown.
    const URLSplit split = SplitURL(text);
    std::string shown;
    if (split.mHasAuthority)
    {
        // HostOfAuthority's view must point into text, since the host's position comes from the
        // distance between the two pointers. Only what precedes the authority is shown ahead of
        // the host, which drops the login between them.
        const std::size_t hostStart = std::size_t(HostOfAuthority(split.mAuthority).data() - text.data());
        shown.append(text.substr(0, std::size_t(split.mAuthority.data() - text.data())));
        text.remove_prefix(hostStart);
    }
    shown.append(text.substr(0, kShown));
    outLine.Assign("URL refused: ");
    // Held to the largest SInt32, as a longer length would not survive the conversion.
    outLine.AppendNumber(SInt32(length > 0x7FFFFFFF ? 0x7FFFFFFF : length));
    outLine.Append(" bytes, longer than the limit of ");
    outLine.AppendNumber(SInt32(kMaxURLLength));
    outLine.Append(": ");
    outLine.AppendBytes(shown.data(), shown.size());
    if (text.size() > kShown)
        outLine.Append("...");
}

// A null or empty text has no other character in it and gives true, so a caller that needs a
// number must test for emptiness itself.
bool IsAllDigits(const char* inText)
{
    for (const char* p = inText ? inText : ""; *p; ++p)
        if (*p < '0' || *p > '9')
            return false;
    return true;
}

bool IsDottedIPv4(const char* inHost)
{
    std::string_view host = inHost ? inHost : "";
    const std::size_t colon = host.rfind(':');
    if (colon != std::string_view::npos)
        host = host.substr(0, colon);
    int labels = 0;
    for (std::size_t at = 0; at <= host.size();)
    {
        const std::size_t end = std::min(host.find('.', at), host.size());
        // Only non-empty labels are counted, so a dot at the end does no harm and "1.2.3.4." still
        // has four.
        if (end > at)
        {
            for (std::size_t i = at; i < end; ++i)
                if (host[i] < '0' || host[i] > '9')
                    return false;
            ++labels;
        }
        at = end + 1;
    }
    return labels == 4;
}

void StripURLArguments(char* ioURLText)
{
    if (!ioURLText)
        return;
    const std::string_view text(ioURLText);
    // Shortens the caller's own buffer, which must be writable. The position has to be at most the
    // text's length, so that the write falls no later than the present terminator.
    ioURLText[URLArgumentsStart(text)] = '\0';
}
