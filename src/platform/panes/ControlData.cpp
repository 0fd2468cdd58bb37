/*
 * Turns control data calls into calls on the pane behind the reference: this layer rejects null
 * arguments and the pane's own tag methods decide the rest. Controls are found by walking a
 * window's pane tree, and text crosses between program text and CFString by way of UTF-16.
 */
#include "ControlData.h"

#include "CoreFoundation.h"
#include "LPane.h"
#include "LView.h"
#include "LWindow.h"

#include <functional>

#include "TextEncoding.h"

OSErr SetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTag, SInt64 inSize,
                     const void* inData)
{
    if (!inControl)
        return paramErr;
    return inControl->SetDataTag(inPart, inTag, inSize, inData);
}

OSErr GetControlData(ControlRef inControl, ControlPartCode inPart, ResType inTag, SInt64 inBufferSize,
                     void* outBuffer, SInt64* outActualSize)
{
    if (!inControl)
        return paramErr;
    return inControl->GetDataTag(inPart, inTag, inBufferSize, outBuffer, outActualSize);
}

OSErr GetControlDataSize(ControlRef inControl, ControlPartCode inPart, ResType inTag, SInt64* outSize)
{
    if (!inControl || !outSize)
        return paramErr;
    // With a zero-sized buffer, a pane that answers through CopyTagData writes the full size and
    // copies nothing.
    return inControl->GetDataTag(inPart, inTag, 0, nullptr, outSize);
}

void Draw1Control(ControlRef inControl)
{
    if (!inControl)
        return;
    inControl->Refresh();
    inControl->UpdatePort();
}

OSStatus GetControlByID(LWindow* inWindow, const ControlID& inID, ControlRef* outControl)
{
    if (!inWindow || !outControl)
        return paramErr;
    *outControl = nullptr;
    // A std::function, because the lambda has to call itself by name.
    const std::function<LPane*(LPane*)> find = [&](LPane* inPane) -> LPane*
    {
        // ID and signature must both match; a pane is tested before its subpanes, so the outermost
        // match wins.
        if (inPane->GetPaneID() == inID.id && OSType(inPane->GetUserCon()) == inID.signature)
            return inPane;
        if (auto* view = dynamic_cast<LView*>(inPane))
            for (LPane* sub : view->GetSubPanes())
                if (LPane* found = find(sub))
                    return found;
        return nullptr;
    };
    // Starts below the window, so the window itself is never the answer.
    for (LPane* sub : inWindow->GetSubPanes())
        if ((*outControl = find(sub)))
            return noErr;
    return errUnknownControl;
}

CFStringRef CreateCFStringFromProgramText(std::string_view inText)
{
    std::u16string units;
    UTF8ToUTF16(ProgramTextToUTF8(inText), units);
    // The caller owns the returned string and releases it.
    return CFStringCreateWithCharacters(nullptr, reinterpret_cast<const UniChar*>(units.data()),
                                        CFIndex(units.size()));
}

std::string ProgramTextFromCFString(CFStringRef inText)
{
    if (!inText)
        return {};
    // Sized beforehand, since CFStringGetCharacters fills the given range and adds no terminator.
    std::u16string units(std::size_t(CFStringGetLength(inText)), u'\0');
    CFStringGetCharacters(inText, CFRange{0, CFIndex(units.size())},
                          reinterpret_cast<UniChar*>(units.data()));
    return UTF16ToProgramText(units);
}
