// A stand-in web-view plug-in that lacks InitializePagelift: it makes a "window"
// (no toolkit: a marker) and counts what it is asked to load, so a test can see
// that such a library gives a window but never a page.

#include "PageliftExports.h"

namespace
{
int gLoads = 0;
int gMarker = 0;
} // namespace

extern "C"
{
    HIViewRef CreateWebWindow(const char*, const char*, bool, WindowRef* outWindow)
    {
        if (outWindow)
            *outWindow = reinterpret_cast<WindowRef>(&gMarker);
        return reinterpret_cast<HIViewRef>(&gMarker);
    }

    int32_t Pagelift(HIViewRef, const char*)
    {
        ++gLoads;
        return kPageliftLoaded;
    }

    void GetDocumentViewSize(HIViewRef, int32_t* outWidth, int32_t* outHeight)
    {
        *outWidth = 1;
        *outHeight = 1;
    }

    __attribute__((visibility("default"))) int PartialPageliftLoads()
    {
        return gLoads;
    }
}
