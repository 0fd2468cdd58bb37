#pragma once
// ImageURL: follows one page load of one web view, from its creation (just
// before the load is asked for) to its end: that view reports the load finished
// after it started, the load failed, or the view's web process ended. Signals of
// other views, and the end of a load that began before this one, are not taken
// for the end of this one. A load whose response the view refused to show (see
// ResponseRefused) fails. Main thread only.

#include "PageliftExports.h"

#include <webkit2/webkit2.h>

class ImageURL
{
public:
    // Starts observing inView (cleared: not done).
    explicit ImageURL(WebKitWebView* inView);
    ~ImageURL();
    ImageURL(const ImageURL&) = delete;
    ImageURL& operator=(const ImageURL&) = delete;

    bool IsDone() const { return mDone; }
    // The view was refused a response it cannot show: the load in progress fails.
    static void ResponseRefused(WebKitWebView* inView);
    // kPageliftLoaded or kPageliftLoadFailed once done.
    EPageliftLoad GetResult() const { return mResult; }

private:
    static void LoadChanged(WebKitWebView* inView, WebKitLoadEvent inEvent, gpointer inSelf);
    static gboolean LoadFailed(WebKitWebView* inView, WebKitLoadEvent inEvent, gchar* inURI, GError* inError,
                               gpointer inSelf);
    static void WebProcessTerminated(WebKitWebView* inView, WebKitWebProcessTerminationReason inReason,
                                     gpointer inSelf);
    // The load ended (a finished one writes "Completed!" to stderr); stops observing.
    void webPageFinishedLoading(EPageliftLoad inResult);

    WebKitWebView* mView;
    bool mStarted = false;
    bool mDone = false;
    EPageliftLoad mResult = kPageliftNotLoaded;
};
