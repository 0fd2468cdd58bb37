/*
 * Forms the base of the pane tree: geometry, visible, enabled and active states, coordinate
 * conversion, clicks and change notices. For each state a pane keeps its own wish and a derived
 * value: Off when unwanted, Latent when wanted but held back by the super view, On when in effect.
 * Changes gather as bits in mPendingChanges, and the shared observer hears of a pane when its
 * first bit is set, then collects them with TakePendingChanges. Positions are stored relative to
 * the super view's image and turned into port, local or global coordinates on demand.
 */
#include "LPane.h"

#include "ControlData.h"
#include "LStream.h"
#include "LView.h"
#include "LWindow.h"

LPaneObserver* LPane::sObserver = nullptr;

namespace
{
// The member pointer picks which state of the super view to read, so one rule serves all three
// states. A super view that is itself Latent also makes the pane Latent, which carries a hidden
// ancestor's effect down the tree.
ETriState Derive(bool inWants, const LPane* inSuper, ETriState (LPane::*inState)() const)
{
    if (!inWants)
        return ETriState::Off;
    if (inSuper && (inSuper->*inState)() != ETriState::On)
        return ETriState::Latent;
    return ETriState::On;
}
} // namespace

LPane::LPane()
{
    mVisible = ETriState::On;
    mActive = ETriState::On;
}

LPane::LPane(const SPaneInfo& inInfo)
{
    InitFromInfo(inInfo);
    // Comes after InitFromInfo, because orienting to the super view reads the wishes set there.
    if (inInfo.superView)
        PutInside(inInfo.superView);
}

LPane::LPane(LStream* inStream)
{
    SPaneInfo info;
    UInt8 visible = 0;
    UInt8 enabled = 0;
    UInt8 bindings = 0;
    *inStream >> info.paneID >> info.left >> info.top >> info.width >> info.height >> visible >> enabled >>
        bindings >> info.userCon;
    info.visible = visible != 0;
    info.enabled = enabled != 0;
    // The low four bits fill the members of SBooleanRect in order; a value of 5 sets the first and
    // third.
    info.bindings =
        SBooleanRect{(bindings & 1) != 0, (bindings & 2) != 0, (bindings & 4) != 0, (bindings & 8) != 0};
    InitFromInfo(info);
}

void LPane::InitFromInfo(const SPaneInfo& inInfo)
{
    mPaneID = inInfo.paneID;
    mLocation = SPoint32{inInfo.left, inInfo.top};
    mFrameSize = SDimension16{inInfo.width, inInfo.height};
    mFrameBinding = inInfo.bindings;
    mUserCon = inInfo.userCon;
    mWantsVisible = inInfo.visible;
    mWantsEnabled = inInfo.enabled;
    mWantsActive = true;
    // Set as if there were no super view; OrientToSuperView turns On into Latent where the super
    // view holds the pane back.
    mVisible = mWantsVisible ? ETriState::On : ETriState::Off;
    mEnabled = mWantsEnabled ? ETriState::On : ETriState::Off;
    mActive = ETriState::On;
}

LPane::~LPane()
{
    // Told while mSuperView is still set. The derived parts are already destroyed, so a virtual
    // call on the pane from here runs LPane's own version.
    if (sObserver)
        sObserver->PaneDeleted(this);
    if (mSuperView)
        mSuperView->RemoveSubPane(this);
    mSuperView = nullptr;
}

LPane* LPane::FindPaneByID(PaneIDT inPaneID)
{
    return mPaneID == inPaneID ? this : nullptr;
}

void LPane::PutInside(LView* inView, Boolean inOrient)
{
    // Putting a pane where it already is does nothing, not even orienting it. A null view takes
    // the pane out of its super view.
    if (inView == mSuperView)
        return;
    if (mSuperView)
    {
        mSuperView->RemoveSubPane(this);
        mSuperView->Changed(kPaneSubPanesChanged);
    }
    mSuperView = inView;
    if (inView)
    {
        inView->AddSubPane(this);
        inView->Changed(kPaneSubPanesChanged);
    }
    // Needs the new mSuperView in place. Without inOrient the three states stay as they were under
    // the old super view.
    if (inOrient)
        OrientToSuperView();
    Changed(kPaneAllChanged);
}

void LPane::OrientToSuperView()
{
    // All three are worked out before any hook runs. Hooks run only when a state enters or leaves
    // On; a move between Off and Latent changes nothing in effect.
    const ETriState visible = Derive(mWantsVisible, mSuperView, &LPane::GetVisibleState);
    const ETriState enabled = Derive(mWantsEnabled, mSuperView, &LPane::GetEnabledState);
    const ETriState active = Derive(mWantsActive, mSuperView, &LPane::GetActiveState);
    if (visible == ETriState::On && mVisible != ETriState::On)
        SuperShow();
    else if (visible != ETriState::On && mVisible == ETriState::On)
        SuperHide();
    if (enabled == ETriState::On && mEnabled != ETriState::On)
        SuperEnable();
    else if (enabled != ETriState::On && mEnabled == ETriState::On)
        SuperDisable();
    if (active == ETriState::On && mActive != ETriState::On)
        SuperActivate();
    else if (active != ETriState::On && mActive == ETriState::On)
        SuperDeactivate();
    // The Super... calls leave Latent when they turn a state off, so the exact value, Off or
    // Latent, is stored here.
    mVisible = visible;
    mEnabled = enabled;
    mActive = active;
}

LWindow* LPane::GetContainingWindow() const
{
    const LPane* top = this;
    while (top->mSuperView)
        top = top->mSuperView;
    // Null when the topmost pane is not a window, as for a pane not yet put in one.
    return dynamic_cast<LWindow*>(const_cast<LPane*>(top));
}

void LPane::GetFrameLocation(SPoint32& outLocation) const
{
    outLocation = mLocation;
    if (mSuperView)
    {
        // With the pane at 10 and the super view's image at -100 in the port, the pane lies at
        // -90.
        const SPoint32 image = mSuperView->GetImagePortLocation();
        outLocation.h += image.h;
        outLocation.v += image.v;
    }
}

Boolean LPane::CalcLocalFrameRect(Rect& outRect) const
{
    SPoint32 port;
    GetFrameLocation(port);
    const SPoint32 shift = GetLocalShift();
    const SInt32 left = port.h - shift.h;
    const SInt32 top = port.v - shift.v;
    const SInt32 right = left + mFrameSize.width;
    const SInt32 bottom = top + mFrameSize.height;
    outRect = MakeRect(left, top, right, bottom);
    // False tells the caller that an edge does not fit the rectangle's 16 bits: a top of 32760
    // with a height of 20 puts the bottom at 32780, above 32767.
    return FitsSInt16(left) && FitsSInt16(top) && FitsSInt16(right) && FitsSInt16(bottom);
}

void LPane::CalcPortFrameRect(Rect& outRect) const
{
    SPoint32 port;
    GetFrameLocation(port);
    outRect = MakeRect(port.h, port.v, port.h + mFrameSize.width, port.v + mFrameSize.height);
}

void LPane::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    // A zero change stops here, so no notice or redraw is recorded for it.
    if (inWidthDelta == 0 && inHeightDelta == 0)
        return;
    mFrameSize.width = SInt16(mFrameSize.width + inWidthDelta);
    mFrameSize.height = SInt16(mFrameSize.height + inHeightDelta);
    Changed(kPaneFrameChanged | (inRefresh ? UInt32(kPaneRedrawNeeded) : 0u));
}

void LPane::ResizeFrameTo(SInt16 inWidth, SInt16 inHeight, Boolean inRefresh)
{
    ResizeFrameBy(SInt16(inWidth - mFrameSize.width), SInt16(inHeight - mFrameSize.height), inRefresh);
}

void LPane::MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh)
{
    if (inHorizDelta == 0 && inVertDelta == 0)
        return;
    mLocation.h += inHorizDelta;
    mLocation.v += inVertDelta;
    Changed(kPaneFrameChanged | (inRefresh ? UInt32(kPaneRedrawNeeded) : 0u));
}

void LPane::PlaceInSuperImageAt(SInt32 inHoriz, SInt32 inVert, Boolean inRefresh)
{
    MoveBy(inHoriz - mLocation.h, inVert - mLocation.v, inRefresh);
}

void LPane::AdaptToSuperFrameSize(SInt32 inWidthDelta, SInt32 inHeightDelta, Boolean inRefresh)
{
    SInt32 width = 0;
    SInt32 height = 0;
    SInt32 horiz = 0;
    SInt32 vert = 0;
    // Bound on both sides, the pane stretches; bound only on the right, it moves; otherwise it
    // stays put. If the super view widens by 30, these give width + 30, left + 30 and no change.
    // The vertical case works the same way with top and bottom.
    if (mFrameBinding.right)
        (mFrameBinding.left ? width : horiz) = inWidthDelta;
    if (mFrameBinding.bottom)
        (mFrameBinding.top ? height : vert) = inHeightDelta;
    MoveBy(horiz, vert, inRefresh);
    ResizeFrameBy(SInt16(width), SInt16(height), inRefresh);
}

void LPane::Show()
{
    mWantsVisible = true;
    // On needs no work, and Latent already records the wish and waits for the super view.
    if (mVisible != ETriState::Off)
        return;
    if (mSuperView && !mSuperView->IsVisible())
    {
        // No hook and no notice yet, since nothing appears on the screen; SuperShow does both
        // later.
        mVisible = ETriState::Latent;
        return;
    }
    SuperShow();
}

void LPane::Hide()
{
    // Cleared first, so a later SuperShow from the super view leaves the pane hidden.
    mWantsVisible = false;
    if (mVisible == ETriState::On)
        SuperHide();
    // SuperHide leaves Latent, which would mean "still wanted", so Off is set after it.
    mVisible = ETriState::Off;
}

void LPane::SuperShow()
{
    // A pane hidden by its own Hide stays hidden when its super view appears.
    if (!mWantsVisible)
        return;
    // Set before ShowSelf, so the hook already finds the pane visible.
    mVisible = ETriState::On;
    ShowSelf();
    Changed(kPaneVisibleChanged);
}

void LPane::SuperHide()
{
    if (mVisible != ETriState::On)
        return;
    // The wish is kept, so the pane comes back when its super view does.
    mVisible = ETriState::Latent;
    HideSelf();
    Changed(kPaneVisibleChanged);
}

void LPane::Enable()
{
    mWantsEnabled = true;
    if (mEnabled != ETriState::Off)
        return;
    // Works as Show does: under a disabled super view the pane only becomes Latent and EnableSelf
    // waits.
    if (mSuperView && !mSuperView->IsEnabled())
    {
        mEnabled = ETriState::Latent;
        return;
    }
    SuperEnable();
}

void LPane::Disable()
{
    mWantsEnabled = false;
    if (mEnabled == ETriState::On)
        SuperDisable();
    // Replaces the Latent left by SuperDisable, since the pane itself no longer wants to be
    // enabled.
    mEnabled = ETriState::Off;
}

void LPane::SuperEnable()
{
    if (!mWantsEnabled)
        return;
    mEnabled = ETriState::On;
    EnableSelf();
    Changed(kPaneEnabledChanged);
}

void LPane::SuperDisable()
{
    if (mEnabled != ETriState::On)
        return;
    mEnabled = ETriState::Latent;
    DisableSelf();
    Changed(kPaneEnabledChanged);
}

void LPane::Activate()
{
    mWantsActive = true;
    if (mActive != ETriState::Off)
        return;
    // An inactive super view holds back ActivateSelf until SuperActivate is called on this pane.
    if (mSuperView && !mSuperView->IsActive())
    {
        mActive = ETriState::Latent;
        return;
    }
    SuperActivate();
}

void LPane::Deactivate()
{
    // Keeps the pane inactive when the super view is activated again.
    mWantsActive = false;
    if (mActive == ETriState::On)
        SuperDeactivate();
    mActive = ETriState::Off;
}

void LPane::SuperActivate()
{
    if (!mWantsActive)
        return;
    mActive = ETriState::On;
    ActivateSelf();
    Changed(kPaneActiveChanged);
}

void LPane::SuperDeactivate()
{
    if (mActive != ETriState::On)
        return;
    mActive = ETriState::Latent;
    DeactivateSelf();
    Changed(kPaneActiveChanged);
}

StringPtr LPane::GetDescriptor(Str255 outDescriptor) const
{
    // An empty Pascal string: the first byte is the length.
    outDescriptor[0] = 0;
    return outDescriptor;
}

void LPane::SetDescriptor(ConstStr255Param) {}

std::string LPane::GetDescriptorText() const
{
    // Text passing through a Str255 is limited to 255 bytes.
    Str255 text;
    return PStringToText(GetDescriptor(text));
}

void LPane::SetDescriptorText(std::string_view inText)
{
    Str255 text;
    TextToPString(inText, text);
    SetDescriptor(text);
}

OSErr LPane::SetDataTag(SInt16, FourCharCode, SInt64, const void*)
{
    // The base pane knows no tags, and returns without touching the caller's data.
    return errDataNotSupported;
}

OSErr LPane::GetDataTag(SInt16, FourCharCode, SInt64, void*, SInt64*) const
{
    return errDataNotSupported;
}

void LPane::Refresh()
{
    // Only records the need to redraw; UpdatePort asks the observer to update at once.
    Changed(kPaneRedrawNeeded);
}

void LPane::UpdatePort()
{
    if (sObserver)
        sObserver->UpdateNow();
}

void LPane::Click(SMouseDownEvent& ioMouseDown)
{
    if (!IsVisible() || !IsEnabled())
        return;
    // Worked out before the attachments run, so they get both the port and the local point. An
    // attachment can keep ClickSelf from running by making ExecuteAttachments return false.
    ioMouseDown.whereLocal = ioMouseDown.wherePort;
    PortToLocalPoint(ioMouseDown.whereLocal);
    if (ExecuteAttachments(msg_Click, &ioMouseDown))
        ClickSelf(ioMouseDown);
}

Boolean LPane::PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const
{
    SPoint32 port;
    GetFrameLocation(port);
    // The right and bottom edges lie outside: a frame at 10 with width 20 takes in 10 to 29, and
    // one with no width takes in nothing.
    return inHorizPort >= port.h && inHorizPort < port.h + mFrameSize.width && inVertPort >= port.v &&
           inVertPort < port.v + mFrameSize.height;
}

Boolean LPane::IsHitBy(SInt32 inHorizPort, SInt32 inVertPort) const
{
    return PointIsInFrame(inHorizPort, inVertPort);
}

SPoint32 LPane::GetLocalShift() const
{
    // A plain pane shares its super view's local coordinates; without one, local and port
    // coordinates are the same.
    return mSuperView ? mSuperView->GetLocalShift() : SPoint32{};
}

void LPane::PortToLocalPoint(Point& ioPoint) const
{
    const SPoint32 shift = GetLocalShift();
    // With a shift of 30, port 50 becomes local 20, and LocalToPortPoint turns 20 back into 50.
    ioPoint.h = SInt16(ioPoint.h - shift.h);
    ioPoint.v = SInt16(ioPoint.v - shift.v);
}

void LPane::LocalToPortPoint(Point& ioPoint) const
{
    const SPoint32 shift = GetLocalShift();
    ioPoint.h = SInt16(ioPoint.h + shift.h);
    ioPoint.v = SInt16(ioPoint.v + shift.v);
}

void LPane::GlobalToPortPoint(Point& ioPoint) const
{
    // Without a window the point is left unchanged.
    if (LWindow* window = GetContainingWindow())
    {
        const Point origin = window->GetPortGlobalOrigin();
        ioPoint.h = SInt16(ioPoint.h - origin.h);
        ioPoint.v = SInt16(ioPoint.v - origin.v);
    }
}

void LPane::PortToGlobalPoint(Point& ioPoint) const
{
    if (LWindow* window = GetContainingWindow())
    {
        const Point origin = window->GetPortGlobalOrigin();
        ioPoint.h = SInt16(ioPoint.h + origin.h);
        ioPoint.v = SInt16(ioPoint.v + origin.v);
    }
}

Rect LPane::PortToGlobalRect(const Rect& inPort) const
{
    Point topLeft{inPort.top, inPort.left};
    Point bottomRight{inPort.bottom, inPort.right};
    PortToGlobalPoint(topLeft);
    PortToGlobalPoint(bottomRight);
    // Both corners move by the same origin, so the size is kept. Point lists v before h, as Rect
    // lists top before left.
    return Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

Rect LPane::LocalToGlobalRect(const Rect& inLocal) const
{
    Point topLeft{inLocal.top, inLocal.left};
    Point bottomRight{inLocal.bottom, inLocal.right};
    LocalToPortPoint(topLeft);
    LocalToPortPoint(bottomRight);
    return PortToGlobalRect(Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h});
}

void LPane::FinishCreate()
{
    // The pane finishes its own setup before its attachments hear of it.
    FinishCreateSelf();
    ExecuteAttachments(msg_FinishCreate, this);
}

UInt32 LPane::TakePendingChanges()
{
    const UInt32 changes = mPendingChanges;
    // Clearing the bits makes the next change notify the observer again.
    mPendingChanges = 0;
    return changes;
}

void LPane::Changed(UInt32 inChanges)
{
    // The observer hears only of the first change since the bits were last taken. A MoveBy
    // followed by a Refresh gives one notice, and TakePendingChanges then returns the bits of
    // both.
    const bool wasClean = mPendingChanges == 0;
    // Stored before the notice, so an observer that takes the changes at once finds them.
    mPendingChanges |= inChanges;
    if (wasClean && sObserver)
        sObserver->PaneChanged(this);
}

void LPane::SetAccessibleName(std::string_view inName)
{
    // Setting the same name again sends no notice.
    if (inName == mAccessibleName)
        return;
    mAccessibleName = inName;
    Changed(kPaneNameChanged);
}

void LPane::SetLabelledBy(PaneIDT inCaptionID)
{
    if (inCaptionID == mLabelledBy)
        return;
    mLabelledBy = inCaptionID;
    Changed(kPaneNameChanged);
}
