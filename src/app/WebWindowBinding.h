#pragma once
// The application's binding to the web-view plug-in (libpagelift.so in the
// frameworks folder, see src/pagelift): the one web window, which shows pages,
// previews grabbed pages and is measured and drawn for snapshots. The plug-in is
// loaded and its functions looked up by name on first use; a missing library,
// or a library without InitializePagelift, leaves the binding unloaded and the
// next use tries again. Without it there is no web window: every web feature does
// nothing more. Main thread only.

#include "CFBase.h"
#include "MacTypes.h"
#include "PageliftExports.h"

#include <chrono>
#include <string>
#include <string_view>

// The web window (null until it is first made) and its web view, kept for the run.
extern WindowRef gWebWindow;
extern HIViewRef gWebView;

inline constexpr const char kPageliftLibraryName[] = "libpagelift.so";
inline constexpr const char kWebWindowNibName[] = "WebWindow";
inline constexpr const char kWebWindowName[] = "WebWindow";

// One binding to a plug-in library. The program uses one (PageliftBinding());
// tests bind stand-in libraries of other names.
class CPageliftBinding
{
public:
    explicit CPageliftBinding(std::string inLibraryName = kPageliftLibraryName);

    // True once the library was found and InitializePagelift called.
    bool IsLoaded() const { return mLoaded; }

    // Loads the library when not loaded yet, then makes the window inWindowName of
    // the window file inNibName with a web view in it (see CreateWebWindow).
    // Returns the view, the window in *outWindow; null without the export.
    HIViewRef CreateWebWindow(const char* inNibName, const char* inWindowName, Boolean inShow,
                              WindowRef* outWindow);
    // Shows inWindow (when not null) titled with the text and loads the page the
    // text names (PageURLForText), waiting until it has loaded. The text is program
    // text. kPageliftNotLoaded when the binding is not loaded or lacks the export.
    EPageliftLoad LoadPage(HIViewRef inView, WindowRef inWindow, std::string_view inText);
    // The same without waiting: the load goes on while the program runs.
    EPageliftLoad StartLoad(HIViewRef inView, WindowRef inWindow, std::string_view inText);
    // Adds 20 to the document's width and height (the room a picture of the page
    // gets beyond it); leaves both unchanged when not loaded or lacking the export.
    void GetDocumentSize(HIViewRef inView, SInt32* ioWidth, SInt32* ioHeight) const;
    // Draws the document over white into 0xAARRGGBB pixels (see DrawWebViewImage).
    bool DrawDocument(HIViewRef inView, UInt8* ioPixels, SInt32 inWidth, SInt32 inHeight,
                      SInt32 inRowBytes) const;
    // The page's title (program text) when it is an HTML page with one, else "".
    std::string DocumentTitle(HIViewRef inView) const;
    bool IsWindowVisible(WindowRef inWindow) const;
    // The longest a page load may take before it is stopped.
    void SetLoadTimeout(std::chrono::milliseconds inTimeout);
    // The plug-in's test mail (see SendTestMail); false without the export.
    bool SendTestMail() const;

private:
    void Load();
    void ShowWindow(WindowRef inWindow, std::string_view inText) const;

    std::string mLibraryName;
    bool mLoaded = false;
    void (*mInitializePagelift)() = nullptr;
    void (*mTerminatePagelift)() = nullptr;
    HIViewRef (*mCreateWebWindow)(const char*, const char*, bool, WindowRef*) = nullptr;
    int32_t (*mPagelift)(HIViewRef, const char*) = nullptr;
    void (*mGetDocumentViewSize)(HIViewRef, int32_t*, int32_t*) = nullptr;
    // Further exports, each used when present.
    int32_t (*mStartLoad)(HIViewRef, const char*) = nullptr;
    void (*mSetLoadTimeout)(int32_t) = nullptr;
    bool (*mDrawWebViewImage)(HIViewRef, uint8_t*, int32_t, int32_t, int32_t) = nullptr;
    char* (*mCopyDocumentTitle)(HIViewRef) = nullptr;
    void (*mShowWebWindow)(WindowRef, const char*) = nullptr;
    bool (*mIsWebWindowVisible)(WindowRef) = nullptr;
    void (*mSetHostServices)(const PageliftHostServices*) = nullptr;
    bool (*mSendTestMail)() = nullptr;
    std::chrono::milliseconds mLoadTimeout;
};

// The program's binding.
CPageliftBinding& PageliftBinding();

// The URL a typed or queued text names: the text itself when it begins with
// "http://", "https://" or "file://" (the scheme in any case), else "http://"
// and the text.
std::string PageURLForText(std::string_view inText);

// The web window's title for a text: the text as given, without a login.
std::string WebWindowTitle(std::string_view inText);

// ---- the program's web window, through PageliftBinding()
HIViewRef PluginCreateWebWindow(const char* inNibName, const char* inWindowName, Boolean inShow,
                                WindowRef* outWindow);
// Shows the web window titled with the text (program text) and loads the page,
// returning when it has loaded, failed or timed out.
EPageliftLoad PluginLoadPage(HIViewRef inView, const char* inText);
EPageliftLoad PluginLoadPage(HIViewRef inView, CFStringRef inText);
// The document's size plus 20 in each direction; unchanged without the plug-in.
void PluginGetDocumentSize(HIViewRef inView, SInt32* ioWidth, SInt32* ioHeight);
bool PluginIsLoaded();
// The web view as the commands get it: the web window is made (and shown) when
// there is none yet. Null without the plug-in; the next call tries again.
HIViewRef ObtainWebView();
// A grabbed page for the web window: shown and loading, without waiting for it.
void PluginShowPreview(const char* inURL);
// True when the web window exists and shows.
bool WebWindowIsVisible();
