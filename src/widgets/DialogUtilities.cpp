/*
 * Runs modal helpers and translates their results: an alert becomes an item number and a chosen
 * path becomes an FSSpec. Both alert calls share one routine and differ by the Cancel button. The
 * choosers build a request, run it and split the path into parent and name. ChooseFile returns
 * true when there is no file, while ChooseFolder returns true when there is a folder. The
 * remaining helpers fix a window's minimum size and place measured text at the pen.
 */
#include "DialogUtilities.h"

#include "FileChooser.h"
#include "LDrawingPort.h"
#include "LWindow.h"
#include "MimeTypes.h"
#include "StandardAlert.h"

#include <string>
#include <vector>

namespace
{
constexpr SInt16 kAlertBeepTicks = 30;

SInt16 RunAlert(CFStringRef inMessage, CFStringRef inExplanation, bool inCancel)
{
    SysBeep(kAlertBeepTicks);
    AlertStdCFStringAlertParamRec params;
    params.showCancel = inCancel;
    params.defaultButton = kAlertStdAlertOKButton;
    params.cancelButton = inCancel ? kAlertStdAlertCancelButton : 0;
    LWindow* alert = CreateStandardAlert(kAlertStopAlert, inMessage, inExplanation, &params);
    SInt16 item = 0;
    // -1 cannot be mistaken for an item, as OK is 1 and Cancel is 2.
    if (!alert || RunStandardAlert(alert, &item) != noErr)
        return -1;
    return item;
}

// The extensions the MIME table gives the file type; none (any file) when it knows none.
std::vector<std::string> ExtensionsForFileType(OSType inFileType)
{
    std::vector<std::string> extensions;
    for (const CMimeTypes::Mapping& mapping : CMimeTypes::Shared().Mappings())
        if (mapping.mFileType == inFileType)
            extensions.push_back("." + mapping.mExtension);
    return extensions;
}

bool ToSpec(const std::string& inPath, FSSpec& outSpec)
{
    const std::string path = NormalizePath(inPath);
    // The root has no parent and name to split into, so it counts as nothing chosen.
    if (path == "/")
        return false;
    outSpec = FSSpec{ParentPath(path), std::string(LastPathComponent(path))};
    return true;
}
} // namespace

void RunOKAlert(CFStringRef inMessage, CFStringRef inExplanation)
{
    RunAlert(inMessage, inExplanation, false);
}

SInt16 RunOKCancelAlert(CFStringRef inMessage, CFStringRef inExplanation)
{
    return RunAlert(inMessage, inExplanation, true);
}

Boolean ChooseFile(OSType inFileType, FSSpec& outSpec)
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFile;
    if (inFileType != 0)
        request.extensions = ExtensionsForFileType(inFileType);
    const std::optional<std::string> chosen = RunFileChooser(request);
    // A cancelled chooser ends the test before the path is read, and outSpec is then left as it
    // was.
    return !chosen || !ToSpec(*chosen, outSpec);
}

Boolean ChooseFolder(FSSpec& outSpec, SInt32& outFolderID)
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    const std::optional<std::string> chosen = RunFileChooser(request);
    if (!chosen || !ToSpec(*chosen, outSpec))
        return false;
    outFolderID = 0;
    return true;
}

Boolean ChooseFolder(FSSpec& outSpec)
{
    SInt32 folderID = 0;
    return ChooseFolder(outSpec, folderID);
}

void SetMinimumWindowSize(LWindow* inWindow)
{
    if (!inWindow)
        return;
    SDimension16 minSize;
    SDimension16 maxSize;
    // The maximum is read just to be handed back, since the setter takes both sizes.
    inWindow->GetMinMaxSize(minSize, maxSize);
    SDimension16 size;
    inWindow->GetFrameSize(size);
    inWindow->SetMinMaxSize(size, maxSize);
}

void DrawThemeTextAtPen(ConstStr255Param inText)
{
    LDrawingPort* port = LDrawingPort::GetCurrentPort();
    if (!port || !inText)
        return;
    const std::string text = PStringToText(inText);
    const STextExtent extent = port->Measure(text);
    const Point pen = port->GetPen();
    // The baseline is an offset from the bottom of the box. With the pen at 100, a height of 16
    // and a baseline of -4, the box runs from 88 to 104, leaving 4 pixels below the pen's line.
    const Rect box = MakeRect(pen.h, pen.v - extent.baseline - extent.height, pen.h + extent.width,
                              pen.v - extent.baseline);
    port->DrawText(box, text, teFlushDefault);
}
