/*
 * Looks up a plug-in library's exports by name and routes the program's web-window calls through
 * them. CreateWebWindow is the call that loads the library; the other calls reach the plug-in only
 * when their pointer was found, and otherwise do nothing or return an empty or false result. The
 * free functions apply the program's single binding to gWebWindow and gWebView, which
 * ObtainWebView fills on first need. Page addresses come in as program text and are completed to a
 * URL and converted to UTF-8 before they go to the plug-in.
 */
#include "WebWindowBinding.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CoreFoundation.h"
#include "Frameworks.h"
#include "TestMailHost.h"
#include "TextEncoding.h"
#include "URLLogin.h"

#include <cstdlib>
#include <utility>

WindowRef gWebWindow = nullptr;
HIViewRef gWebView = nullptr;

namespace
{
using namespace std::chrono_literals;

// A page with many pictures may take longer than one request: at least a minute,
// and twice the network time-out when that is longer.
std::chrono::milliseconds DefaultLoadTimeout()
{
    // Missing globals or a time-out of zero count as 0 and give the minute. A network time-out of
    // 45 seconds gives 90, one of 20 still gives 60.
    const std::chrono::milliseconds network = std::chrono::seconds(
        gAppGlobals && gAppGlobals->mNetworkTimeout > 0 ? gAppGlobals->mNetworkTimeout : 0);
    return std::max<std::chrono::milliseconds>(60s, 2 * network);
}

// A name the library lacks leaves the pointer null, which is what the later checks test. The cast
// verifies nothing, so each pointer's declared type must match the export's real signature.
template <typename F> void Bind(CFBundleRef inBundle, const char* inName, F& outFunction)
{
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, inName, kCFStringEncodingUTF8));
    outFunction = reinterpret_cast<F>(CFBundleGetFunctionPointerForName(inBundle, name));
}

// Kept at namespace scope because the plug-in is given its address, which has to stay valid after
// Load returns.
const PageliftHostServices kHostServices = {&SendTestMailForPlugin};
} // namespace

// The default time-out is worked out once, here; a network time-out changed later reaches the
// binding only through SetLoadTimeout.
CPageliftBinding::CPageliftBinding(std::string inLibraryName)
    : mLibraryName(std::move(inLibraryName)), mLoadTimeout(DefaultLoadTimeout())
{
}

void CPageliftBinding::Load()
{
    if (mLoaded)
        return;
    CFRef<CFStringRef> name(CFStringCreateWithCString(nullptr, mLibraryName.c_str(), kCFStringEncodingUTF8));
    CFBundleRef bundle = nullptr;
    // Returning with mLoaded still false is what lets the next CreateWebWindow try again.
    if (LoadFramework(name, &bundle) != noErr || !bundle)
        return;
    Bind(bundle, "InitializePagelift", mInitializePagelift);
    Bind(bundle, "TerminatePagelift", mTerminatePagelift);
    Bind(bundle, "CreateWebWindow", mCreateWebWindow);
    Bind(bundle, "Pagelift", mPagelift);
    Bind(bundle, "GetDocumentViewSize", mGetDocumentViewSize);
    Bind(bundle, "PageliftStartLoad", mStartLoad);
    Bind(bundle, "SetPageliftLoadTimeout", mSetLoadTimeout);
    Bind(bundle, "DrawWebViewImage", mDrawWebViewImage);
    Bind(bundle, "CopyDocumentTitle", mCopyDocumentTitle);
    Bind(bundle, "ShowWebWindow", mShowWebWindow);
    Bind(bundle, "IsWebWindowVisible", mIsWebWindowVisible);
    Bind(bundle, "SetPageliftHostServices", mSetHostServices);
    Bind(bundle, "SendTestMail", mSendTestMail);
    if (!mInitializePagelift)
        return; // not loaded: the next use tries again
    mInitializePagelift();
    mLoaded = true;
    // The time-out may have been set before the library was there, so the stored value is handed
    // over now, in milliseconds: a minute goes as 60000.
    if (mSetLoadTimeout)
        mSetLoadTimeout(int32_t(mLoadTimeout.count()));
    if (mSetHostServices)
        mSetHostServices(&kHostServices);
}

HIViewRef CPageliftBinding::CreateWebWindow(const char* inNibName, const char* inWindowName, Boolean inShow,
                                            WindowRef* outWindow)
{
    // Repeated on each call; once the library is loaded it returns at once.
    Load();
    if (!mCreateWebWindow)
        return nullptr;
    return mCreateWebWindow(inNibName, inWindowName, inShow, outWindow);
}

void CPageliftBinding::ShowWindow(WindowRef inWindow, std::string_view inText) const
{
    // Without this export the window keeps its state and title, and the callers still go on to
    // load the page.
    if (inWindow && mShowWebWindow)
        mShowWebWindow(inWindow, ProgramTextToUTF8(WebWindowTitle(inText)).c_str());
}

EPageliftLoad CPageliftBinding::LoadPage(HIViewRef inView, WindowRef inWindow, std::string_view inText)
{
    if (!mLoaded || !mPagelift)
        return kPageliftNotLoaded;
    const std::string url = ProgramTextToUTF8(PageURLForText(inText));
    // Shown before the load, since the next call returns only when the load has ended; otherwise
    // the window would come up only after the wait.
    ShowWindow(inWindow, inText);
    return EPageliftLoad(mPagelift(inView, url.c_str()));
}

EPageliftLoad CPageliftBinding::StartLoad(HIViewRef inView, WindowRef inWindow, std::string_view inText)
{
    // Tests its own export, so a library that only offers the waiting load gives
    // kPageliftNotLoaded here.
    if (!mLoaded || !mStartLoad)
        return kPageliftNotLoaded;
    const std::string url = ProgramTextToUTF8(PageURLForText(inText));
    ShowWindow(inWindow, inText);
    return EPageliftLoad(mStartLoad(inView, url.c_str()));
}

void CPageliftBinding::GetDocumentSize(HIViewRef inView, SInt32* ioWidth, SInt32* ioHeight) const
{
    if (!mLoaded || !mGetDocumentViewSize || !ioWidth || !ioHeight)
        return;
    // The plug-in writes to locals of its own integer type, and the margin is added on the way
    // back: 800 by 600 is returned as 820 by 620.
    int32_t width = *ioWidth;
    int32_t height = *ioHeight;
    mGetDocumentViewSize(inView, &width, &height);
    *ioWidth = width + 20;
    *ioHeight = height + 20;
}

bool CPageliftBinding::DrawDocument(HIViewRef inView, UInt8* ioPixels, SInt32 inWidth, SInt32 inHeight,
                                    SInt32 inRowBytes) const
{
    return mLoaded && mDrawWebViewImage && mDrawWebViewImage(inView, ioPixels, inWidth, inHeight, inRowBytes);
}

std::string CPageliftBinding::DocumentTitle(HIViewRef inView) const
{
    if (!mLoaded || !mCopyDocumentTitle)
        return {};
    char* title = mCopyDocumentTitle(inView);
    if (!title)
        return {};
    // The title is copied into a string before the buffer is released. The caller owns that
    // buffer, and it is released with free, not delete.
    std::string text = UTF8ToProgramText(title);
    std::free(title);
    return text;
}

bool CPageliftBinding::IsWindowVisible(WindowRef inWindow) const
{
    return mLoaded && inWindow && mIsWebWindowVisible && mIsWebWindowVisible(inWindow);
}

void CPageliftBinding::SetLoadTimeout(std::chrono::milliseconds inTimeout)
{
    // Stored even while the library is not loaded; Load passes it on later.
    mLoadTimeout = inTimeout;
    if (mLoaded && mSetLoadTimeout)
        mSetLoadTimeout(int32_t(inTimeout.count()));
}

bool CPageliftBinding::SendTestMail() const
{
    return mLoaded && mSendTestMail && mSendTestMail();
}

CPageliftBinding& PageliftBinding()
{
    static CPageliftBinding* binding = new CPageliftBinding; // kept for the run, as the library is
    return *binding;
}

std::string PageURLForText(std::string_view inText)
{
    // Scheme names are case-insensitive: "HTTP://host" is a web address already.
    if (BeginsWithNoCase(inText, "http://") || BeginsWithNoCase(inText, "https://") ||
        BeginsWithNoCase(inText, "file://"))
        return std::string(inText);
    return "http://" + std::string(inText);
}

std::string WebWindowTitle(std::string_view inText)
{
    const std::string url = PageURLForText(inText);
    const std::string shown = URLWithoutLogin(url);
    // The "http://" put in front is not shown.
    return url.size() > inText.size() ? shown.substr(url.size() - inText.size()) : shown;
}

HIViewRef PluginCreateWebWindow(const char* inNibName, const char* inWindowName, Boolean inShow,
                                WindowRef* outWindow)
{
    return PageliftBinding().CreateWebWindow(inNibName, inWindowName, inShow, outWindow);
}

EPageliftLoad PluginLoadPage(HIViewRef inView, const char* inText)
{
    // A string_view must not be built from a null pointer, so null is passed on as an empty text.
    return PageliftBinding().LoadPage(inView, gWebWindow, inText ? inText : "");
}

EPageliftLoad PluginLoadPage(HIViewRef inView, CFStringRef inText)
{
    if (!inText)
        return kPageliftNotLoaded;
    // Converted to program text because LoadPage expects that and converts to UTF-8 itself. The
    // temporary string lives until the call has returned.
    return PluginLoadPage(inView, UTF8ToProgramText(static_cast<const CFString*>(inText)->UTF8()).c_str());
}

void PluginGetDocumentSize(HIViewRef inView, SInt32* ioWidth, SInt32* ioHeight)
{
    PageliftBinding().GetDocumentSize(inView, ioWidth, ioHeight);
}

bool PluginIsLoaded()
{
    return PageliftBinding().IsLoaded();
}

HIViewRef ObtainWebView()
{
    // The window is the test for whether to create: a failed attempt leaves it null, so the next
    // call tries again.
    if (!gWebWindow)
        gWebView = PluginCreateWebWindow(kWebWindowNibName, kWebWindowName, true, &gWebWindow);
    return gWebView;
}

void PluginShowPreview(const char* inURL)
{
    // Tested first, so that an empty address does not bring up a web window.
    if (!inURL || !*inURL)
        return;
    if (HIViewRef view = ObtainWebView())
        PageliftBinding().StartLoad(view, gWebWindow, inURL);
}

bool WebWindowIsVisible()
{
    return gWebView && PageliftBinding().IsWindowVisible(gWebWindow);
}
