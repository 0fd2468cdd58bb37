// The web window and its web view: the window from the program's window file,
// page loads waited for with a time-out, the document's size and picture.

#include "ImageURL.h"
#include "NestedWait.h"
#include "PageliftExports.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <dlfcn.h>
#include <webkit2/webkit2.h>

namespace
{
using namespace std::chrono_literals;

bool gInitialized = false;
std::chrono::milliseconds gLoadTimeout = 60s;
// Measuring and drawing wait for the web process too, never longer than this.
constexpr std::chrono::milliseconds kMeasureTimeout = 20s;
// How long a stopped load may take to say so.
constexpr std::chrono::milliseconds kSettleTimeout = 2s;

WebKitWebView* AsWebView(HIViewRef inView)
{
    auto* object = reinterpret_cast<GObject*>(inView);
    return object && WEBKIT_IS_WEB_VIEW(object) ? WEBKIT_WEB_VIEW(object) : nullptr;
}

GtkWindow* AsWindow(WindowRef inWindow)
{
    auto* object = reinterpret_cast<GObject*>(inWindow);
    return object && GTK_IS_WINDOW(object) ? GTK_WINDOW(object) : nullptr;
}

std::string ParentFolder(const std::string& inPath)
{
    const std::size_t slash = inPath.find_last_of('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : inPath.substr(0, slash);
}

// The program's resource folder: $QUILLFIN_SHARE_DIR, else share/quillfin beside
// the lib/quillfin folder this library lies in (so in the build tree and where
// it is installed).
std::string ResourceFolder()
{
    if (const char* folder = std::getenv("QUILLFIN_SHARE_DIR"); folder && *folder)
        return folder;
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&CreateWebWindow), &info) || !info.dli_fname)
        return {};
    char* real = ::realpath(info.dli_fname, nullptr);
    if (!real)
        return {};
    const std::string library(real);
    std::free(real);
    return ParentFolder(ParentFolder(ParentFolder(library))) + "/share/quillfin";
}

bool IsPlainName(const char* inName)
{
    return inName && *inName && std::strcmp(inName, ".") != 0 && std::strcmp(inName, "..") != 0 &&
           !std::strchr(inName, '/');
}

// WindowClosed: the close box hides the window and never destroys it; the next
// page load shows it again.
gboolean WindowClosed(GtkWidget* inWindow, GdkEvent*, gpointer)
{
    gtk_widget_hide(inWindow);
    return TRUE;
}

// What the view cannot show is not loaded (never saved as a download); when that
// is the page itself, its load fails.
gboolean DecidePolicy(WebKitWebView* inView, WebKitPolicyDecision* inDecision,
                      WebKitPolicyDecisionType inType, gpointer)
{
    if (inType != WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return FALSE;
    auto* response = WEBKIT_RESPONSE_POLICY_DECISION(inDecision);
    if (webkit_response_policy_decision_is_mime_type_supported(response))
        return FALSE;
    const bool page = webkit_response_policy_decision_is_main_frame_main_resource(response);
    webkit_policy_decision_ignore(inDecision);
    if (page)
        ImageURL::ResponseRefused(inView);
    return TRUE;
}

// The URL as it may be written to stderr: without a login.
std::string LoggableURL(const char* inURL)
{
    GUri* uri = g_uri_parse(inURL, G_URI_FLAGS_PARSE_RELAXED, nullptr);
    if (!uri)
        return "(not a URL)";
    gchar* text = g_uri_to_string_partial(uri, G_URI_HIDE_USERINFO);
    std::string loggable(text ? text : "");
    g_free(text);
    g_uri_unref(uri);
    return loggable;
}

// Ends a load still under way (a preview, or one stopped at its time-out) and
// lets its last signals pass, so that none of them is taken for the next load's.
void SettleView(WebKitWebView* inView)
{
    if (!webkit_web_view_is_loading(inView))
        return;
    webkit_web_view_stop_loading(inView);
    WaitHoldingInput([inView] { return !webkit_web_view_is_loading(inView); }, kSettleTimeout);
}

// A URL WebKit can be asked for: an absolute URI with a scheme.
bool IsLoadableURL(const char* inURL)
{
    if (!inURL || !*inURL)
        return false;
    char* scheme = g_uri_parse_scheme(inURL);
    if (!scheme)
        return false;
    g_free(scheme);
    return g_uri_is_valid(inURL, G_URI_FLAGS_PARSE_RELAXED, nullptr);
}

// One asynchronous WebKit call (a script's value, a snapshot). The waiter owns it
// until its answer comes; a waiter that gives up cancels the call and leaves it
// to the callback, which always comes and then frees it and what it brought.
struct PendingCall
{
    explicit PendingCall(GDestroyNotify inFreeValue) : mFreeValue(inFreeValue) {}
    ~PendingCall() { g_object_unref(mCancellable); }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;

    GCancellable* mCancellable = g_cancellable_new();
    GDestroyNotify mFreeValue;
    gpointer mValue = nullptr;
    bool mDone = false;
    bool mAbandoned = false;
};

// The callback's end of a call: hands the value (null on failure) over.
void FinishCall(PendingCall* inCall, gpointer inValue)
{
    if (inCall->mAbandoned)
    {
        if (inValue)
            inCall->mFreeValue(inValue);
        delete inCall;
        return;
    }
    inCall->mValue = inValue;
    inCall->mDone = true;
}

// The waiter's end: the value (the caller frees it) or null when the call failed
// or did not answer in time.
gpointer WaitForCall(PendingCall* inCall, std::chrono::milliseconds inTimeout)
{
    if (!WaitHoldingInput([inCall] { return inCall->mDone; }, inTimeout))
    {
        inCall->mAbandoned = true;
        g_cancellable_cancel(inCall->mCancellable);
        return nullptr;
    }
    gpointer value = inCall->mValue;
    delete inCall;
    return value;
}

void FreeSurface(gpointer inSurface)
{
    cairo_surface_destroy(static_cast<cairo_surface_t*>(inSurface));
}

// The document drawn by WebKit, or null.
cairo_surface_t* SnapshotDocument(WebKitWebView* inView)
{
    auto* call = new PendingCall(&FreeSurface);
    webkit_web_view_get_snapshot(
        inView, WEBKIT_SNAPSHOT_REGION_FULL_DOCUMENT, WEBKIT_SNAPSHOT_OPTIONS_NONE, call->mCancellable,
        [](GObject* inSource, GAsyncResult* inResult, gpointer inCall)
        {
            FinishCall(static_cast<PendingCall*>(inCall),
                       webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(inSource), inResult, nullptr));
        },
        call);
    return static_cast<cairo_surface_t*>(WaitForCall(call, kMeasureTimeout));
}

// The value of a script run in a world of its own, so the page's scripts cannot
// change what it reads; null when it fails or does not answer in time. The
// caller releases the value.
JSCValue* EvaluateApart(WebKitWebView* inView, const char* inScript)
{
    if (IsWaitingHoldingInput())
        return nullptr;
    auto* call = new PendingCall(&g_object_unref);
    webkit_web_view_evaluate_javascript(
        inView, inScript, -1, "quillfin-measure", nullptr, call->mCancellable,
        [](GObject* inSource, GAsyncResult* inResult, gpointer inCall)
        {
            FinishCall(static_cast<PendingCall*>(inCall), webkit_web_view_evaluate_javascript_finish(
                                                              WEBKIT_WEB_VIEW(inSource), inResult, nullptr));
        },
        call);
    return static_cast<JSCValue*>(WaitForCall(call, kMeasureTimeout));
}
} // namespace

extern "C"
{
    void InitializePagelift(void)
    {
        if (!gInitialized)
        {
            gInitialized = true;
            std::fputs("Pagelift is initialized.\n", stderr);
        }
    }

    void TerminatePagelift(void)
    {
        gInitialized = false;
    }

    HIViewRef CreateWebWindow(const char* inNibName, const char* inWindowName, bool inShow,
                              WindowRef* outWindow)
    {
        if (outWindow)
            *outWindow = nullptr;
        // Without a display (GTK not started) there is no window to make.
        if (!IsPlainName(inNibName) || !inWindowName || !*inWindowName || !gdk_display_get_default())
            return nullptr;
        const std::string folder = ResourceFolder();
        if (folder.empty())
            return nullptr;
        const std::string file = folder + "/" + inNibName + ".ui";
        GtkBuilder* builder = gtk_builder_new();
        GError* error = nullptr;
        if (!gtk_builder_add_from_file(builder, file.c_str(), &error))
        {
            std::fprintf(stderr, "Pagelift: cannot read %s: %s\n", file.c_str(), error ? error->message : "");
            g_clear_error(&error);
            g_object_unref(builder);
            return nullptr;
        }
        GObject* object = gtk_builder_get_object(builder, inWindowName);
        GtkWindow* window = object && GTK_IS_WINDOW(object) ? GTK_WINDOW(object) : nullptr;
        if (!window || gtk_bin_get_child(GTK_BIN(window)))
        {
            g_object_unref(builder);
            return nullptr;
        }
        // Kept for the rest of the run: the window is hidden, never destroyed.
        g_object_ref_sink(window);
        g_object_unref(builder);

        // WebKit's own defaults: no access across local files, no plug-ins.
        GtkWidget* view = webkit_web_view_new();
        g_signal_connect(view, "decide-policy", G_CALLBACK(&DecidePolicy), nullptr);
        gtk_container_add(GTK_CONTAINER(window), view);
        gtk_widget_show(view);
        g_signal_connect(window, "delete-event", G_CALLBACK(&WindowClosed), nullptr);
        if (inShow)
            gtk_widget_show(GTK_WIDGET(window));
        if (outWindow)
            *outWindow = reinterpret_cast<WindowRef>(window);
        return reinterpret_cast<HIViewRef>(view);
    }

    void SetPageliftLoadTimeout(int32_t inMilliseconds)
    {
        gLoadTimeout = std::chrono::milliseconds(inMilliseconds > 0 ? inMilliseconds : 1);
    }

    int32_t Pagelift(HIViewRef inView, const char* inURL)
    {
        WebKitWebView* view = AsWebView(inView);
        if (!view || !inURL || IsWaitingHoldingInput())
            return kPageliftNotLoaded;
        std::fprintf(stderr, "Loading url: %s\n", LoggableURL(inURL).c_str());
        if (!IsLoadableURL(inURL))
            return kPageliftNotLoaded;
        SettleView(view);
        ImageURL observer(view);
        webkit_web_view_load_uri(view, inURL);
        if (!WaitHoldingInput([&] { return observer.IsDone(); }, gLoadTimeout))
        {
            SettleView(view);
            return kPageliftTimedOut;
        }
        return observer.GetResult();
    }

    int32_t PageliftStartLoad(HIViewRef inView, const char* inURL)
    {
        WebKitWebView* view = AsWebView(inView);
        if (!view || !IsLoadableURL(inURL))
            return kPageliftNotLoaded;
        webkit_web_view_load_uri(view, inURL);
        return kPageliftLoaded;
    }

    void GetDocumentViewSize(HIViewRef inView, int32_t* outWidth, int32_t* outHeight)
    {
        WebKitWebView* view = AsWebView(inView);
        if (!view || !outWidth || !outHeight)
            return;
        static const char kScript[] =
            "(function(){var d=document.documentElement,b=document.body;"
            "return [Math.max(d?d.scrollWidth:0,b?b.scrollWidth:0,d?d.clientWidth:0),"
            "Math.max(d?d.scrollHeight:0,b?b.scrollHeight:0,d?d.clientHeight:0)];})()";
        JSCValue* value = EvaluateApart(view, kScript);
        if (!value)
            return;
        if (jsc_value_is_array(value))
        {
            JSCValue* width = jsc_value_object_get_property_at_index(value, 0);
            JSCValue* height = jsc_value_object_get_property_at_index(value, 1);
            if (jsc_value_is_number(width) && jsc_value_is_number(height))
            {
                *outWidth = jsc_value_to_int32(width);
                *outHeight = jsc_value_to_int32(height);
            }
            g_object_unref(width);
            g_object_unref(height);
        }
        g_object_unref(value);
    }

    bool DrawWebViewImage(HIViewRef inView, uint8_t* ioPixels, int32_t inWidth, int32_t inHeight,
                          int32_t inRowBytes)
    {
        WebKitWebView* view = AsWebView(inView);
        if (!view || !ioPixels || inWidth < 1 || inHeight < 1 ||
            inRowBytes < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, inWidth) ||
            IsWaitingHoldingInput())
            return false;
        cairo_surface_t* document = SnapshotDocument(view);
        if (!document)
            return false;
        cairo_surface_t* target =
            cairo_image_surface_create_for_data(ioPixels, CAIRO_FORMAT_ARGB32, inWidth, inHeight, inRowBytes);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        // The snapshot knows its own scale: it is drawn at the document's size in pixels.
        cairo_set_source_surface(cr, document, 0, 0);
        cairo_paint(cr);
        const bool drawn = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
        cairo_destroy(cr);
        cairo_surface_flush(target);
        cairo_surface_destroy(target);
        cairo_surface_destroy(document);
        return drawn;
    }

    char* CopyDocumentTitle(HIViewRef inView)
    {
        WebKitWebView* view = AsWebView(inView);
        if (!view)
            return nullptr;
        WebKitWebResource* resource = webkit_web_view_get_main_resource(view);
        WebKitURIResponse* response = resource ? webkit_web_resource_get_response(resource) : nullptr;
        const char* type = response ? webkit_uri_response_get_mime_type(response) : nullptr;
        if (!type || (g_ascii_strncasecmp(type, "text/html", 9) != 0 &&
                      g_ascii_strncasecmp(type, "application/xhtml+xml", 21) != 0))
            return nullptr;
        // From the document itself: the view's title may come only after the load.
        JSCValue* value = EvaluateApart(view, "document.title");
        char* title = nullptr;
        if (value && jsc_value_is_string(value))
        {
            char* text = jsc_value_to_string(value);
            if (text && *text)
                title = ::strdup(text);
            g_free(text);
        }
        if (value)
            g_object_unref(value);
        return title;
    }

    void ShowWebWindow(WindowRef inWindow, const char* inTitle)
    {
        GtkWindow* window = AsWindow(inWindow);
        if (!window)
            return;
        if (inTitle)
            gtk_window_set_title(window, inTitle);
        gtk_widget_show(GTK_WIDGET(window));
    }

    bool IsWebWindowVisible(WindowRef inWindow)
    {
        GtkWindow* window = AsWindow(inWindow);
        return window && gtk_widget_get_visible(GTK_WIDGET(window));
    }
} // extern "C"
