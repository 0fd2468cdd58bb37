#include "ImageURL.h"

#include <cstdio>

namespace
{
// Set on the view by a refused response, read by the load's observer.
constexpr char kRefusedKey[] = "pagelift-response-refused";

bool TakeRefused(WebKitWebView* inView)
{
    const bool refused = g_object_get_data(G_OBJECT(inView), kRefusedKey) != nullptr;
    g_object_set_data(G_OBJECT(inView), kRefusedKey, nullptr);
    return refused;
}
} // namespace

void ImageURL::ResponseRefused(WebKitWebView* inView)
{
    g_object_set_data(G_OBJECT(inView), kRefusedKey, GINT_TO_POINTER(1));
}

ImageURL::ImageURL(WebKitWebView* inView) : mView(inView)
{
    TakeRefused(mView);
    g_signal_connect(mView, "load-changed", G_CALLBACK(&ImageURL::LoadChanged), this);
    g_signal_connect(mView, "load-failed", G_CALLBACK(&ImageURL::LoadFailed), this);
    g_signal_connect(mView, "web-process-terminated", G_CALLBACK(&ImageURL::WebProcessTerminated), this);
}

ImageURL::~ImageURL()
{
    g_signal_handlers_disconnect_by_data(mView, this);
}

void ImageURL::LoadChanged(WebKitWebView*, WebKitLoadEvent inEvent, gpointer inSelf)
{
    auto* self = static_cast<ImageURL*>(inSelf);
    if (self->mDone)
        return;
    if (inEvent == WEBKIT_LOAD_STARTED)
        self->mStarted = true;
    // A load that was under way before ours may still report its end: only the
    // end of a load that started since counts.
    else if (inEvent == WEBKIT_LOAD_FINISHED && self->mStarted)
        self->webPageFinishedLoading(TakeRefused(self->mView) ? kPageliftLoadFailed : kPageliftLoaded);
}

gboolean ImageURL::LoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* inError, gpointer inSelf)
{
    auto* self = static_cast<ImageURL*>(inSelf);
    // A cancelled load is the one ours replaced (or ours, stopped at its time-out),
    // unless ours was cancelled for a response the view refused.
    if (!self->mDone && (!g_error_matches(inError, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
                         TakeRefused(self->mView)))
        self->webPageFinishedLoading(kPageliftLoadFailed);
    // No error page: it would be a load of its own, whose signals could be taken
    // for the next load's. The caller tells of the failure.
    return TRUE;
}

void ImageURL::WebProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer inSelf)
{
    auto* self = static_cast<ImageURL*>(inSelf);
    if (!self->mDone)
        self->webPageFinishedLoading(kPageliftLoadFailed);
}

void ImageURL::webPageFinishedLoading(EPageliftLoad inResult)
{
    if (inResult == kPageliftLoaded)
        std::fputs("Completed!\n", stderr);
    g_signal_handlers_disconnect_by_data(mView, this);
    mResult = inResult;
    mDone = true;
}
