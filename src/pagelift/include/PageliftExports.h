#pragma once
// The functions the web-view plug-in (libpagelift.so in the frameworks folder)
// exports under these plain names, and the types both sides pass. The program
// never links the plug-in: it loads it by path and looks each function up by
// name (see src/app/WebWindowBinding.h), so every type here is a plain C type.
//
// Everything runs on the main thread, with GTK started by the program.

#include <stdint.h>

// The plug-in's own build exports these names; every other symbol of it stays hidden.
#if defined(PAGELIFT_BUILD)
#define PAGELIFT_EXPORT __attribute__((visibility("default")))
#else
#define PAGELIFT_EXPORT
#endif

struct OpaqueWindowPtr;
using WindowRef = OpaqueWindowPtr*; // the web window (a GtkWindow inside the plug-in)
struct OpaqueHIViewRef;
using HIViewRef = OpaqueHIViewRef*; // its web view (a WebKitWebView inside the plug-in)

// How a page load ended.
enum EPageliftLoad : int32_t
{
    kPageliftLoaded = 0,     // the page finished loading
    kPageliftLoadFailed = 1, // the load failed (no server, refused, a response the view cannot show)
    kPageliftTimedOut = 2,   // it did not finish in time and was stopped
    kPageliftNotLoaded = 3,  // nothing was loaded: no view, not a URL, or another load is being waited for
};

// One step of the test mail's exchange, reported by the program's mail client.
enum EPageliftMailEvent : int32_t
{
    kPageliftMailConnected = 0,     // the connection to the server is made
    kPageliftMailStartingTLS = 1,   // the server offers STARTTLS and the handshake begins
    kPageliftMailTLSStarted = 2,    // the handshake is done and the server greeted again
    kPageliftMailAuthenticated = 3, // the server took the login
    kPageliftMailAuthFailed = 4,    // the server refused the login
    kPageliftMailSent = 5,          // the server took the message
    kPageliftMailNotSent = 6,       // the server refused the message; the text is its reply
    kPageliftMailClosed = 7,        // the connection is closed (the exchange's last event)
    kPageliftMailTimedOut = 8,      // a step timed out (then kPageliftMailClosed)
    kPageliftMailError = 9,         // another failure: the text names it, the detail gives the reason
};

// inText and inDetail are UTF-8, empty when the event has none.
using PageliftMailReport = void (*)(int32_t inEvent, const char* inText, const char* inDetail,
                                    void* inContext);

// What the program lends the plug-in: its mail client for the test mail, which
// reads the test mail's settings, runs the exchange, reports each step through
// inReport and returns true when the message was sent.
struct PageliftHostServices
{
    bool (*mSendTestMail)(PageliftMailReport inReport, void* inContext);
};

extern "C"
{
    // ---- the web window
    // Once, before any other export. Writes "Pagelift is initialized." to stderr.
    PAGELIFT_EXPORT void InitializePagelift(void);
    PAGELIFT_EXPORT void TerminatePagelift(void);
    // Builds the window inWindowName of the program's window file inNibName (a
    // GtkBuilder file "<inNibName>.ui" of the resource folder) with a web view filling
    // it, shows it when asked, and returns the view (the window in *outWindow). Null
    // when the file or the window is missing. Closing the window only hides it.
    PAGELIFT_EXPORT HIViewRef CreateWebWindow(const char* inNibName, const char* inWindowName, bool inShow,
                                              WindowRef* outWindow);
    // Loads the URL (UTF-8) into the view and waits until the page has loaded, the
    // load failed or the load time-out passed (then the load is stopped). While it
    // waits, the user's input is held back and handed on afterwards, and nothing
    // else of the program runs. Loads never overlap.
    PAGELIFT_EXPORT int32_t Pagelift(HIViewRef inView, const char* inURL);
    // The time a Pagelift load may take (milliseconds, at least 1; 60000 at first).
    PAGELIFT_EXPORT void SetPageliftLoadTimeout(int32_t inMilliseconds);
    // Starts loading the URL and returns at once (grab previews: each replaces the last).
    PAGELIFT_EXPORT int32_t PageliftStartLoad(HIViewRef inView, const char* inURL);
    // The loaded document's width and height in pixels (at least the view's visible
    // size). Leaves both unchanged when the view is not a web view or cannot be measured.
    PAGELIFT_EXPORT void GetDocumentViewSize(HIViewRef inView, int32_t* outWidth, int32_t* outHeight);
    // Draws the whole document, from its top left corner, into a picture of 32-bit
    // premultiplied 0xAARRGGBB pixels over opaque white; what lies beyond the
    // document stays white. True when drawn.
    PAGELIFT_EXPORT bool DrawWebViewImage(HIViewRef inView, uint8_t* ioPixels, int32_t inWidth,
                                          int32_t inHeight, int32_t inRowBytes);
    // The document's title (UTF-8, the caller frees it with free()) when the page is
    // an HTML document with a title; null otherwise.
    PAGELIFT_EXPORT char* CopyDocumentTitle(HIViewRef inView);
    // Shows the window (it is not raised when it shows already) titled inTitle (UTF-8).
    PAGELIFT_EXPORT void ShowWebWindow(WindowRef inWindow, const char* inTitle);
    PAGELIFT_EXPORT bool IsWebWindowVisible(WindowRef inWindow);

    // ---- auxiliaries
    // The text itself, kept by the plug-in for the rest of the run (the caller does not free it).
    PAGELIFT_EXPORT const char* LocalizedStringNS(const char* inUTF8);
    // The MIME type of the file's name extension (the caller frees it with free()),
    // or null when the path has no extension or the extension no known type.
    PAGELIFT_EXPORT char* MimeTypeForPath(const char* inPath);
    // The program's services; the program hands them over after InitializePagelift.
    PAGELIFT_EXPORT void SetPageliftHostServices(const PageliftHostServices* inServices);
    // Sends the test message through the program's mail client with the test mail's
    // settings, reporting each step on stderr; returns when the exchange has ended,
    // true when the message was sent.
    PAGELIFT_EXPORT bool SendTestMail(void);
}
