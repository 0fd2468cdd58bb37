#include "HTMLForms.h"

#include "AsciiText.h"

#include "CCrawlSession.h"
#include "CFetchObserver.h"
#include "CHTTPFetcher.h"
#include "CInputItemList.h"
#include "CTextBuffer.h"
#include "CURL.h"
#include "FileReferences.h"
#include "FileSystem.h"
#include "LaunchServices.h"
#include "URLResolve.h"

#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace
{
constexpr SInt32 kFormTimeout = 60;

// The text between inStart (ignoring case) and the next inEnd after it.
bool Between(std::string_view inText, std::string_view inStart, char inEnd, std::string_view& outInner,
             std::size_t& outSpanBegin, std::size_t& outSpanEnd)
{
    const std::size_t start = FindNoCaseIn(inText, inStart);
    if (start == std::string_view::npos)
        return false;
    const std::size_t innerBegin = start + inStart.size();
    const std::size_t end = inText.find(inEnd, innerBegin);
    if (end == std::string_view::npos)
        return false;
    outInner = inText.substr(innerBegin, end - innerBegin);
    outSpanBegin = start;
    outSpanEnd = end + 1;
    return true;
}

// An attribute's value: "quoted", else unquoted up to the first blank, the
// tag's end or the end of the text. (Reading an unquoted value up to the next
// blank anywhere would run past the tag into the next one: "<form action=/s>
// <input ...>" would lose its action and its first input.) False when absent.
bool AttributeValue(std::string_view inTag, std::string_view inName, std::string_view& outValue,
                    std::size_t* outSpanBegin = nullptr, std::size_t* outSpanEnd = nullptr)
{
    std::size_t begin = 0;
    std::size_t end = 0;
    const std::string quoted = std::string(inName) + "=\"";
    if (!Between(inTag, quoted, '"', outValue, begin, end))
    {
        const std::string plain = std::string(inName) + "=";
        begin = FindNoCaseIn(inTag, plain);
        if (begin == std::string_view::npos)
            return false;
        const std::size_t valueBegin = begin + plain.size();
        end = std::min(inTag.find_first_of(" >", valueBegin), inTag.size());
        outValue = inTag.substr(valueBegin, end - valueBegin);
    }
    if (outSpanBegin)
        *outSpanBegin = begin, *outSpanEnd = end;
    return true;
}

// Every inner text between inStart and inEnd, both ignoring case, in page order.
std::vector<std::string> CutAll(const CTextBuffer& inText, const char* inStart, const char* inEnd)
{
    std::vector<std::string> inners;
    CTextBuffer copy(inText);
    copy.CutAllSpans(inStart, inEnd,
                     [&](std::string_view inInner, std::string_view)
                     {
                         inners.emplace_back(inInner);
                         return true;
                     });
    return inners;
}

// A fixed string from a view, cut to its capacity (names and values of form items).
template <std::size_t N> void AssignView(CFixedString<N>& outText, std::string_view inView)
{
    outText.AssignBytes(inView.data(), SInt64(inView.size() < N ? inView.size() : N - 1));
}

// Lends a session to a submission made outside a crawl, so the cookies a log-in
// response sets go with the redirect that follows it.
class CSubmissionObserver : public CFetchObserver
{
public:
    CSubmissionObserver() { mSession.mUseCookies = true; }
    CCrawlSession* GetCrawlSession() override { return &mSession; }

private:
    CCrawlSession mSession;
};

bool IsRedirect(SInt32 inStatus)
{
    return inStatus == 301 || inStatus == 302 || inStatus == 303 || inStatus == 307 || inStatus == 308;
}

// One request of the submission, filling the record as the fetch front-ends do;
// the record's URL becomes the one that answered.
bool FetchOnce(CURL& ioURL, const CTextBuffer* inPostBody, const char* inUserAgent, SInt32 inTimeout,
               CFetchObserver* inObserver)
{
    CHTTPFetcher fetcher(inTimeout, false, inObserver);
    ioURL.mSucceeded = false;
    if (inPostBody)
        fetcher.Post(ioURL.mURLText.c_str(), inUserAgent, "", "", *inPostBody);
    else
        fetcher.Get(ioURL.mURLText.c_str(), inUserAgent, "", "");
    fetcher.WaitUntilFinished();
    if (!fetcher.mSucceeded)
        return false;
    fetcher.TakeData(ioURL.mData);
    ioURL.ParseResponse(fetcher.mResponse, nullptr);
    if (CCrawlSession* session = inObserver->GetCrawlSession(); session && session->mUseCookies)
        session->mCookies.Merge(fetcher.ReceivedCookies());
    if (fetcher.mFinalURL.View() != ioURL.mURLText.View() && !fetcher.mFinalURL.IsEmpty())
        ioURL.SetText(fetcher.mFinalURL.c_str());
    ioURL.mSucceeded = true;
    return true;
}

std::atomic<CSaveChooser*> sSaveChooser{nullptr};
} // namespace

SInt32 ParseForms(const CTextBuffer& inPage, CInputItemList& ioItems, CURLString& outActionURL)
{
    const std::vector<std::string> forms = CutAll(inPage, "<form", "</form>");
    std::vector<std::string> elements;
    for (std::string form : forms)
    {
        // The action is cut out of the form's text, as the elements are read after it.
        std::string_view action;
        std::size_t begin = 0;
        std::size_t end = 0;
        if (AttributeValue(form, "action", action, &begin, &end))
        {
            outActionURL.AssignBytes(action.data(), SInt64(action.size()));
            form.erase(begin, end - begin);
        }
        else
            outActionURL.Assign("");

        elements.clear();
        CTextBuffer formText;
        formText.AssignBytes(form.data(), SInt64(form.size()));
        for (const char* tag : {"<input", "<select", "<textarea"})
            for (std::string& element : CutAll(formText, tag, ">"))
                elements.push_back(std::move(element));
    }

    // The items are the last form's.
    for (const std::string& element : elements)
    {
        std::string_view name;
        if (!AttributeValue(element, "name", name) || name.empty())
            continue;
        CInputItem item;
        AssignView(item.name, name);
        std::string_view value;
        if (AttributeValue(element, "value", value))
            AssignView(item.value, value);
        ioItems.Append(item);
    }
    return SInt32(forms.size());
}

SInt32 LoadForms(CURLString& ioFormURL, const char* inUserAgent, CInputItemList& outItems,
                 CURLString& outActionURL)
{
    if (!ioFormURL.IsEmpty() && !ioFormURL.BeginsWithNoCase("http://") &&
        !ioFormURL.BeginsWithNoCase("ftp://") && !ioFormURL.BeginsWithNoCase("https://"))
    {
        // A form URL that would pass the URL limit with its scheme is fetched as it is (and fails).
        if (ioFormURL.Length() + 7 <= kMaxURLLength)
        {
            const std::string withScheme = std::string("http://") + ioFormURL.c_str();
            ioFormURL.Assign(withScheme.c_str());
        }
    }

    CHTTPFetcher fetcher(kFormTimeout, false);
    fetcher.Get(ioFormURL.c_str(), inUserAgent, "", "");
    fetcher.WaitUntilFinished();
    CLDynamicBuffer data;
    CTextBuffer page;
    if (!fetcher.TakeData(data) || data.CopyToText(page) != noErr || page.IsEmpty())
        return 0;

    outItems.Clear();
    const SInt32 forms = ParseForms(page, outItems, outActionURL);
    if (!outActionURL.IsEmpty())
    {
        CURLString resolved;
        if (ResolveRelativeURL(ioFormURL.c_str(), outActionURL.c_str(), resolved))
            outActionURL = resolved;
    }
    return forms;
}

void BuildFormQuery(const CInputItemList& inItems, CTextBuffer& ioQuery)
{
    bool first = true;
    for (const CInputItem& item : inItems)
    {
        if (!first)
            ioQuery.AppendChar('&');
        first = false;
        ioQuery.AppendFormEncoded(item.name.c_str());
        ioQuery.AppendChar('=');
        ioQuery.AppendFormEncoded(item.value.c_str());
    }
}

bool SubmitForm(CURL& ioURL, const CTextBuffer& inQuery, const char* inUserAgent, SInt32 inMethod,
                CTextBuffer& ioAnswer, CFetchObserver* inObserver)
{
    if (inMethod != 1 && inMethod != 2)
        return false;
    CSubmissionObserver ownObserver;
    CFetchObserver* observer = inObserver ? inObserver : &ownObserver;

    bool post = inMethod == 1;
    if (!post)
    {
        // A query that would pass the URL limit is refused, never sent cut.
        const std::string url = std::string(ioURL.mURLText.View()) + "?" + std::string(inQuery.View());
        if (url.size() > kMaxURLLength || !ioURL.SetText(url.c_str()))
            return false;
    }
    // A log-in form answers with its cookie and a redirect to the page behind the
    // log-in: that page, fetched with the cookie, is what the crawl goes on with.
    for (int redirects = 0;; ++redirects)
    {
        if (!FetchOnce(ioURL, post ? &inQuery : nullptr, inUserAgent,
                       post ? CHTTPFetcher::kShortTimeout : kFormTimeout, observer))
            return false;
        if (!IsRedirect(ioURL.mStatusCode) || ioURL.mLocation.IsEmpty() ||
            redirects >= CHTTPFetcher::kMaxRedirects)
            break;
        CURLString next;
        if (!ResolveRelativeURL(ioURL.mURLText.c_str(), ioURL.mLocation.c_str(), next) ||
            !ioURL.SetText(next.c_str()))
            return false;
        // 307 and 308 repeat the request as it was; the others go on with a GET.
        post = post && (ioURL.mStatusCode == 307 || ioURL.mStatusCode == 308);
    }

    return ioURL.mData.ForEachBlock(
               [&](const char* inBytes, SInt64 inCount)
               {
                   ioAnswer.AppendBytes(inBytes, inCount);
                   return true;
               }) == noErr;
}

CSaveChooser* SetSaveChooser(CSaveChooser* inChooser)
{
    return sSaveChooser.exchange(inChooser);
}

SInt32 SaveTestSubmission(const CTextBuffer& inAnswer, bool inOpen)
{
    CSaveChooser* chooser = sSaveChooser.load();
    CSaveChooser::Choice choice;
    if (!chooser || !chooser->ChooseSaveFile("Test Submission.html", choice))
        return 1;
    // Whatever is at the name (a file, or a link or FIFO someone planted) is left
    // alone unless the user agreed to replace it; then it is replaced in one step,
    // never written through.
    struct stat existing;
    if (::lstat(JoinPath(choice.mFolder, choice.mName).c_str(), &existing) == 0 && !choice.mReplace)
        return 0;
    // A file of the user's, readable as the umask says (never opened to everyone).
    if (WriteFileInFolder(choice.mFolder, choice.mName, inAnswer.Text(), std::size_t(inAnswer.Length())) !=
        noErr)
        return 0;
    const FSRef file{JoinPath(choice.mFolder, choice.mName)};
    SetFileType(file, FOUR_CHAR_CODE("TEXT"));
    if (inOpen)
        OpenWithLaunchServices(file);
    return 0;
}
