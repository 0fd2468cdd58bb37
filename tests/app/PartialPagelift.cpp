// A stand-in web-view plug-in that lacks InitializePagelift: it makes a "window"
// (no toolkit: a marker) and counts what it is asked to load, so a test can see
// that such a library gives a window but never a page.

#include <cstdint>

namespace
{
int gLoads = 0;
int gMarker = 0;
} // namespace

extern "C" __attribute__((visibility("default"))) void* CreateWebWindow(const char*, const char*, bool,
                                                                        void** outWindow)
{
    if (outWindow)
        *outWindow = &gMarker;
    return &gMarker;
}

extern "C" __attribute__((visibility("default"))) int32_t Pagelift(void*, const char*)
{
    ++gLoads;
    return 0;
}

extern "C" __attribute__((visibility("default"))) void GetDocumentViewSize(void*, int32_t* outWidth,
                                                                           int32_t* outHeight)
{
    *outWidth = 1;
    *outHeight = 1;
}

extern "C" __attribute__((visibility("default"))) int PartialPageliftLoads()
{
    return gLoads;
}
