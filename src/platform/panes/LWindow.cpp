/*
 * Keeps the open windows in one shared front-to-back list and makes the first visible one active;
 * creating, showing, hiding, selecting and destroying windows work through that list and
 * UpdateActivation. Bounds change along two paths: the DoSet methods store new bounds and report
 * them with Changed, while PlatformBoundsChanged accepts bounds the screen already has and sends
 * an event, whose handlers or default handling lay out the panes. Both paths keep the user bounds
 * that a zoom returns to. A window and its sheet point at each other, and SetSheetParent keeps the
 * two ends in step.
 */
#include "LWindow.h"

#include "LStream.h"
#include "LWindowEventHandler.h"
#include "UReanimator.h"

#include <algorithm>

// Front to back. The list does not own its windows: InitWindow enters each one and the destructor
// takes it out.
std::vector<LWindow*> LWindow::sWindowList;
Rect LWindow::sScreenBounds = MakeRect(0, 0, 1280, 1024);

LWindow::LWindow(const SWindowInfo& inInfo, LCommander* inSuper) : LCommander(inSuper)
{
    InitWindow(inInfo);
}

LWindow::LWindow(LStream* inStream)
{
    SWindowInfo info;
    Str255 title;
    SInt16 left = 0;
    SInt16 top = 0;
    SInt16 width = 0;
    SInt16 height = 0;
    UInt8 visible = 0;
    *inStream >> info.paneID;
    inStream->ReadPString(title);
    info.title = PStringToText(title);
    *inStream >> left >> top >> width >> height >> info.attributes >> info.minSize.width >>
        info.minSize.height >> info.maxSize.width >> info.maxSize.height >> info.standardSize.width >>
        info.standardSize.height >> info.userCon >> visible;
    // The stream holds a size where the Rect holds edges: 40, 60, 300, 200 gives right 340 and
    // bottom 260.
    info.bounds = MakeRect(left, top, left + width, top + height);
    info.visible = visible != 0;
    InitWindow(info);
}

void LWindow::InitWindow(const SWindowInfo& inInfo)
{
    SPaneInfo pane;
    pane.paneID = inInfo.paneID;
    pane.width = RectWidth(inInfo.bounds);
    pane.height = RectHeight(inInfo.bounds);
    // Hidden even when the description says visible; that wish is kept in mShowOnCreate until
    // CreateWindow has the whole window.
    pane.visible = false;
    pane.userCon = inInfo.userCon;
    InitFromInfo(pane);
    // Must follow InitFromInfo, because an empty SViewInfo takes the image size from the frame.
    InitView(SViewInfo{});
    mWantsActive = false;
    mActive = ETriState::Off;
    mTitle = inInfo.title.substr(0, 255);
    mBounds = inInfo.bounds;
    mUserBounds = inInfo.bounds;
    mAttributes = inInfo.attributes;
    mMinSize = inInfo.minSize;
    mMaxSize = inInfo.maxSize;
    mStandardSize = inInfo.standardSize;
    mShowOnCreate = inInfo.visible;
    // New windows come in front, hidden until shown.
    sWindowList.insert(sWindowList.begin(), this);
}

LWindow::~LWindow()
{
    // Sent first, while the handlers are still installed and the window is still listed. Any
    // derived part of the window is already gone by now.
    SWindowEvent closed;
    closed.kind = kEventWindowClosed;
    closed.previousBounds = closed.currentBounds = mBounds;
    SendWindowEvent(closed);
    // Handlers still installed forget the window; their holders outlive it.
    for (LWindowEventHandler* handler : mEventHandlers)
        handler->mWindow = nullptr;
    mEventHandlers.clear();
    // Both sheet links are cut so that neither neighbour keeps a pointer to this window. Its own
    // sheet lives on without a parent.
    SetSheetParent(nullptr);
    if (mSheet)
        mSheet->SetSheetParent(nullptr);
    // Off the list before UpdateActivation, or the dying window could be chosen as the front one
    // again.
    std::erase(sWindowList, this);
    UpdateActivation();
}

void LWindow::SetSheetParent(LWindow* inParent)
{
    if (inParent == mSheetParent || inParent == this)
        return;
    // The old link goes before a new one is made: when a sheet moves from one parent to another,
    // the first must not go on pointing at it.
    if (mSheetParent && mSheetParent->mSheet == this)
        mSheetParent->mSheet = nullptr;
    mSheetParent = nullptr;
    if (inParent)
    {
        // A parent has one sheet: an earlier one is no longer its sheet.
        if (inParent->mSheet)
            inParent->mSheet->SetSheetParent(nullptr);
        inParent->mSheet = this;
        mSheetParent = inParent;
    }
    Changed(kPaneWindowChanged);
}

LWindow* LWindow::CreateWindow(ResIDT inResID, LCommander* inSuper)
{
    SReanimated made = UReanimator::ReadObjects(inResID, nullptr, inSuper);
    auto* window = dynamic_cast<LWindow*>(made.pane);
    if (!window)
    {
        // The resource's top object is no window, so everything read from it is deleted and the
        // caller gets null.
        made.Delete();
        return nullptr;
    }
    if (window->mShowOnCreate)
        window->Show();
    return window;
}

StringPtr LWindow::GetDescriptor(Str255 outDescriptor) const
{
    TextToPString(mTitle, outDescriptor);
    return outDescriptor;
}

void LWindow::SetDescriptor(ConstStr255Param inDescriptor)
{
    std::string title = PStringToText(inDescriptor);
    if (title == mTitle)
        return;
    mTitle = std::move(title);
    Changed(kPaneTextChanged);
}

void LWindow::DoSetBounds(const Rect& inBounds)
{
    if (inBounds != mBounds)
    {
        mBounds = inBounds;
        Changed(kPaneWindowChanged);
    }
    RememberUserBounds();
    // Also after the platform's bounds changed alone (a resize not yet laid out).
    ResizeFrameTo(RectWidth(inBounds), RectHeight(inBounds), true);
}

void LWindow::RememberUserBounds()
{
    // Bounds other than the standard state's are the user state a zoom returns to.
    Rect standard;
    if (!CalcStandardBounds(standard))
        mUserBounds = mBounds;
}

// Carries the size over, so the panes need no new layout: a 300 by 200 window moved to 100, 80
// gets right 400 and bottom 280.
void LWindow::DoSetPosition(Point inTopLeft)
{
    Rect bounds = mBounds;
    bounds.right = SInt16(inTopLeft.h + RectWidth(mBounds));
    bounds.bottom = SInt16(inTopLeft.v + RectHeight(mBounds));
    bounds.left = inTopLeft.h;
    bounds.top = inTopLeft.v;
    if (bounds == mBounds)
        return;
    mBounds = bounds;
    RememberUserBounds();
    Changed(kPaneWindowChanged);
}

void LWindow::GetMinMaxSize(SDimension16& outMin, SDimension16& outMax) const
{
    outMin = mMinSize;
    outMax = mMaxSize;
}

void LWindow::SetMinMaxSize(const SDimension16& inMin, const SDimension16& inMax)
{
    mMinSize = inMin;
    mMaxSize = inMax;
    Changed(kPaneWindowChanged);
}

void LWindow::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    LView::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    // The window's image is always its frame.
    mImageSize = SDimension32{mFrameSize.width, mFrameSize.height};
}

// Fills in the standard bounds and tells whether the window has them now. They depend on where the
// window is: on a 1280 by 1024 screen a standard size of 800 by 0 means 800 by 1024, and a window
// at 600, 40 is pushed to 480, 0. A window of standard size that fits on the screen counts as
// zoomed wherever it lies.
Boolean LWindow::CalcStandardBounds(Rect& outStdBounds) const
{
    const Rect& screen = sScreenBounds;
    const auto extent = [](SInt16 inStandard, SInt32 inScreenSize) -> SInt32
    { return inStandard > 0 ? std::min<SInt32>(inStandard, inScreenSize) : inScreenSize; };
    const SInt32 width = extent(mStandardSize.width, RectWidth(screen));
    const SInt32 height = extent(mStandardSize.height, RectHeight(screen));
    SInt32 left = std::max<SInt32>(mBounds.left, screen.left);
    SInt32 top = std::max<SInt32>(mBounds.top, screen.top);
    left = std::max<SInt32>(screen.left, std::min<SInt32>(left, screen.right - width));
    top = std::max<SInt32>(screen.top, std::min<SInt32>(top, screen.bottom - height));
    outStdBounds = MakeRect(left, top, left + width, top + height);
    return outStdBounds == mBounds;
}

Boolean LWindow::IsZoomed() const
{
    Rect standard;
    return CalcStandardBounds(standard);
}

OSStatus LWindow::DoSetZoom(Boolean inZoomToStdState)
{
    if (!HasAttribute(windAttr_Zoomable))
        return paramErr;
    Rect standard;
    const bool zoomed = CalcStandardBounds(standard);
    if (inZoomToStdState)
    {
        if (!zoomed)
        {
            // These survive the DoSetBounds below: worked out again from the standard bounds, the
            // result is the same rectangle, so RememberUserBounds leaves them alone.
            mUserBounds = mBounds;
            DoSetBounds(standard);
        }
    }
    else if (zoomed && !EmptyRect(mUserBounds))
    {
        // A window created in its standard bounds has the same rectangle as user bounds, so this
        // moves nothing until other bounds were remembered.
        DoSetBounds(mUserBounds);
    }
    return noErr;
}

void LWindow::SetAttribute(UInt32 inAttributes)
{
    // Reports a change only if at least one of the bits is new.
    if ((mAttributes | inAttributes) == mAttributes)
        return;
    mAttributes |= inAttributes;
    Changed(kPaneWindowChanged);
}

void LWindow::ClearAttribute(UInt32 inAttributes)
{
    if ((mAttributes & ~inAttributes) == mAttributes)
        return;
    mAttributes &= ~inAttributes;
    Changed(kPaneWindowChanged);
}

// Goes by order and visibility, not by IsActive; the two can differ until UpdateActivation has
// run.
LWindow* LWindow::GetActiveWindow()
{
    for (LWindow* window : sWindowList)
        if (window->IsVisible())
            return window;
    return nullptr;
}

void LWindow::UpdateActivation()
{
    LWindow* front = GetActiveWindow();
    // A copy: activation may open or close windows.
    const std::vector<LWindow*> windows = sWindowList;
    for (LWindow* window : windows)
        if (window != front && window->IsActive())
            window->Deactivate();
    // Comes after the others are deactivated, so the old window gives up the target in
    // DeactivateSelf before this one restores its own.
    if (front && !front->IsActive())
        front->Activate();
}

// A hidden window moves to the front too, but activation still goes to the first visible one.
void LWindow::Select()
{
    auto it = std::find(sWindowList.begin(), sWindowList.end(), this);
    if (it != sWindowList.begin() && it != sWindowList.end())
    {
        sWindowList.erase(it);
        sWindowList.insert(sWindowList.begin(), this);
        Changed(kPaneWindowChanged);
    }
    UpdateActivation();
}

void LWindow::ShowSelf()
{
    Changed(kPaneWindowChanged);
    UpdateActivation();
}

void LWindow::HideSelf()
{
    UpdateActivation();
}

void LWindow::ActivateSelf()
{
    RestoreTarget();
}

void LWindow::DeactivateSelf()
{
    // The target leaves the window's chain; its latent chain stays for the next activation.
    if (IsOnDuty())
    {
        // Read before the switch and set again after it, so the switch cannot lose it.
        LCommander* latent = GetLatentSub();
        SwitchTarget(GetSuperCommander());
        SetLatentSub(latent);
    }
}

void LWindow::AttemptClose()
{
    if (AllowClose())
        DoClose();
}

void LWindow::DoClose()
{
    // The window must have been made with new, and callers must not touch it after DoClose, or
    // after an AttemptClose that was allowed.
    delete this;
}

OSStatus LWindow::SendWindowEvent(SWindowEvent& ioEvent)
{
    // A copy: a handler may remove itself or others; removed ones are skipped.
    const std::vector<LWindowEventHandler*> handlers = mEventHandlers;
    // The last handler in the list is asked first. Any result but eventNotHandledErr, noErr
    // included, ends the round, so a handler that answers a size change this way must lay out the
    // panes itself.
    for (auto it = handlers.rbegin(); it != handlers.rend(); ++it)
    {
        LWindowEventHandler* handler = *it;
        if (handler->mKind != ioEvent.kind ||
            std::find(mEventHandlers.begin(), mEventHandlers.end(), handler) == mEventHandlers.end())
            continue;
        const OSStatus result = handler->Call(ioEvent);
        if (result != eventNotHandledErr)
            return result;
    }
    return HandleWindowEvent(ioEvent);
}

OSStatus LWindow::HandleWindowEvent(SWindowEvent& ioEvent)
{
    // A mere move leaves the panes as they are; only a new size needs a layout.
    if (ioEvent.kind == kEventWindowBoundsChanged &&
        (ioEvent.attributes & kWindowBoundsChangeSizeChanged) != 0)
        ResizeFrameTo(RectWidth(ioEvent.currentBounds), RectHeight(ioEvent.currentBounds), true);
    return noErr;
}

void LWindow::PlatformBoundsChanged(const Rect& inBounds, UInt32 inAttributes)
{
    SWindowEvent event;
    event.kind = kEventWindowBoundsChanged;
    event.previousBounds = mBounds;
    event.currentBounds = inBounds;
    // Added to the flags passed in: dragging the right edge changes the size alone, dragging the
    // left edge both size and origin.
    if (RectWidth(inBounds) != RectWidth(mBounds) || RectHeight(inBounds) != RectHeight(mBounds))
        inAttributes |= kWindowBoundsChangeSizeChanged;
    if (inBounds.left != mBounds.left || inBounds.top != mBounds.top)
        inAttributes |= kWindowBoundsChangeOriginChanged;
    event.attributes = inAttributes;
    // The window is already there: the bounds change now, the panes when the
    // handlers (or the window's own handling) lay them out.
    mBounds = inBounds;
    RememberUserBounds();
    SendWindowEvent(event);
}

void LWindow::ClickInContent(Point inPortPoint, UInt16 inModifiers, UInt16 inClickCount)
{
    if (mSheet)
    {
        // While a sheet is attached, a click in its parent only brings the sheet forward and goes
        // no further.
        mSheet->Select();
        return;
    }
    // The click that selects a window is also passed on to the pane under it.
    if (!IsActive())
        Select();
    SMouseDownEvent mouse;
    mouse.macEvent.what = mouseDown;
    mouse.macEvent.modifiers = inModifiers;
    mouse.wherePort = inPortPoint;
    mouse.whereLocal = inPortPoint;
    mouse.clickCount = inClickCount;
    Click(mouse);
}

Boolean LWindow::FindHelpTag(Point inGlobalMouse, SHelpContent& outContent)
{
    if (!mHelpContentCallback)
        return false;
    // Both answers start out empty, so a callback that returns noErr without providing anything
    // counts as no help. With no callback, outContent is left untouched.
    SInt16 provided = kHMContentNotProvided;
    outContent = SHelpContent{};
    const OSStatus status = mHelpContentCallback(this, inGlobalMouse, kHMSupplyContent, provided, outContent);
    return status == noErr && provided == kHMContentProvided;
}
