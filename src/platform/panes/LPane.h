#pragma once
// The class library's pane: a rectangle inside a view (its superview) with an ID,
// visible / enabled / active states, a descriptor (its text) and a value, that can
// be clicked. A pane holds all its state: a test builds panes, clicks them and
// reads them back without a display. The toolkit's layer shows it through a peer
// (LPaneObserver) and never holds state the pane lacks.
//
// Where it lies: its location in its superview's image (32-bit) and its size
// (16-bit); port, local and global coordinates are computed from these (see
// PaneTypes.h). When its superview's frame is resized, the sides of the pane that
// are bound to the superview's sides follow them.

#include "LAttachable.h"
#include "LPaneObserver.h"
#include "MacTypes.h"
#include "PaneTypes.h"

#include <string>
#include <string_view>

class LPanePeer;
class LStream;
class LView;
class LWindow;

// What a pane is built with (and what its description holds, in this order).
struct SPaneInfo
{
    PaneIDT paneID = 0;
    SInt32 left = 0; // in the superview's image
    SInt32 top = 0;
    SInt16 width = 0;
    SInt16 height = 0;
    bool visible = true;
    bool enabled = true;
    SBooleanRect bindings;
    SInt32 userCon = 0;
    LView* superView = nullptr;
};

class LPane : public virtual LAttachable
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("pane");

    LPane();
    explicit LPane(const SPaneInfo& inInfo);
    // Reads the pane's description: ID (32), left, top (32), width, height (16),
    // visible, enabled (8), bindings (8: left 1, top 2, right 4, bottom 8), user
    // constant (32). The reanimator puts it inside its superview.
    explicit LPane(LStream* inStream);
    // Leaves its superview.
    ~LPane() override;

    PaneIDT GetPaneID() const { return mPaneID; }
    void SetPaneID(PaneIDT inID) { mPaneID = inID; }
    SInt32 GetUserCon() const { return mUserCon; }
    void SetUserCon(SInt32 inUserCon) { mUserCon = inUserCon; }

    // This pane when it has the ID, else a pane of that ID inside it (views).
    virtual LPane* FindPaneByID(PaneIDT inPaneID);

    // ---- superview
    LView* GetSuperView() const { return mSuperView; }
    // Moves the pane into inView (null takes it out), keeping its location in the
    // image; with inOrient, states that the new superview lacks become latent.
    virtual void PutInside(LView* inView, Boolean inOrient = true);
    // The window at the top of the superview chain (this pane when it is one).
    virtual LWindow* GetContainingWindow() const;

    // ---- frame
    void GetFrameSize(SDimension16& outSize) const { outSize = mFrameSize; }
    // The top-left of the frame in port coordinates.
    void GetFrameLocation(SPoint32& outLocation) const;
    // The top-left of the frame in the superview's image.
    SPoint32 GetLocationInSuperImage() const { return mLocation; }
    // The frame in this pane's local coordinates; false when it does not fit 16 bits.
    Boolean CalcLocalFrameRect(Rect& outRect) const;
    // The frame in port coordinates (cut to 16 bits).
    void CalcPortFrameRect(Rect& outRect) const;
    virtual void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh);
    void ResizeFrameTo(SInt16 inWidth, SInt16 inHeight, Boolean inRefresh);
    virtual void MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh);
    // Puts the frame's top-left at that point of the superview's image.
    void PlaceInSuperImageAt(SInt32 inHoriz, SInt32 inVert, Boolean inRefresh);
    void GetFrameBinding(SBooleanRect& outBindings) const { outBindings = mFrameBinding; }
    void SetFrameBinding(const SBooleanRect& inBindings) { mFrameBinding = inBindings; }
    // The superview's frame changed by these amounts: bound sides follow.
    virtual void AdaptToSuperFrameSize(SInt32 inWidthDelta, SInt32 inHeightDelta, Boolean inRefresh);

    // ---- states
    void Show();
    void Hide();
    // On only when the pane and every superview are visible.
    Boolean IsVisible() const { return mVisible == ETriState::On; }
    ETriState GetVisibleState() const { return mVisible; }
    void Enable();
    void Disable();
    Boolean IsEnabled() const { return mEnabled == ETriState::On; }
    ETriState GetEnabledState() const { return mEnabled; }
    void Activate();
    void Deactivate();
    Boolean IsActive() const { return mActive == ETriState::On; }
    ETriState GetActiveState() const { return mActive; }
    // Called by a superview whose state changed (latent states follow it).
    virtual void SuperShow();
    virtual void SuperHide();
    virtual void SuperEnable();
    virtual void SuperDisable();
    virtual void SuperActivate();
    virtual void SuperDeactivate();

    // ---- descriptor and value
    // The pane's text (a caption's, a button's title, a window's title).
    virtual StringPtr GetDescriptor(Str255 outDescriptor) const;
    virtual void SetDescriptor(ConstStr255Param inDescriptor);
    std::string GetDescriptorText() const;
    void SetDescriptorText(std::string_view inText);
    virtual SInt32 GetValue() const { return 0; }
    virtual void SetValue(SInt32 /*inValue*/) {}

    // ---- data by tag (the platform's control data, ControlData.h): what a pane
    // holds beyond its value and descriptor, read and written by four-character
    // tag. A pane that does not know the tag answers errDataNotSupported.
    virtual OSErr SetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inSize, const void* inData);
    // Copies at most inBufferSize bytes; *outActualSize is the whole data's size.
    virtual OSErr GetDataTag(SInt16 inPart, FourCharCode inTag, SInt64 inBufferSize, void* outBuffer,
                             SInt64* outActualSize) const;

    // ---- drawing
    // Asks for the pane to be drawn again at the loop's next pass.
    virtual void Refresh();
    // Brings every pending change to the screen now.
    void UpdatePort();

    // ---- clicks
    // A click in port coordinates: the msg_Click attachments, then ClickSelf
    // unless one of them kept it. A hidden or disabled pane ignores it.
    virtual void Click(SMouseDownEvent& ioMouseDown);
    virtual void ClickSelf(const SMouseDownEvent& /*inMouseDown*/) {}
    // Whether the point (port coordinates) lies in the frame.
    virtual Boolean PointIsInFrame(SInt32 inHorizPort, SInt32 inVertPort) const;
    virtual Boolean IsHitBy(SInt32 inHorizPort, SInt32 inVertPort) const;

    // ---- coordinates
    // Local coordinates are port coordinates minus this shift: a view's own
    // interior (its image, shifted to fit 16 bits), or else the superview's.
    virtual SPoint32 GetLocalShift() const;
    virtual void PortToLocalPoint(Point& ioPoint) const;
    virtual void LocalToPortPoint(Point& ioPoint) const;
    // Global (screen) coordinates through the containing window; unchanged
    // without one.
    void GlobalToPortPoint(Point& ioPoint) const;
    void PortToGlobalPoint(Point& ioPoint) const;
    // A rectangle's corners taken the same way (a drag's outline, a help tag's
    // hot area on the screen).
    Rect PortToGlobalRect(const Rect& inPort) const;
    Rect LocalToGlobalRect(const Rect& inLocal) const;

    // ---- assistive technology (AccessibleNames.h works out what is said)
    // The name a screen reader says for the pane, set by the window when neither
    // the pane's own text nor a caption beside it says what it is (an icon-only
    // button, a log view); empty: none set.
    void SetAccessibleName(std::string_view inName);
    const std::string& GetAccessibleNameSetting() const { return mAccessibleName; }
    // The caption (by pane ID, in the same window) that labels the pane;
    // PaneIDT_Unspecified: the caption placed beside it, if any.
    void SetLabelledBy(PaneIDT inCaptionID);
    PaneIDT GetLabelledBy() const { return mLabelledBy; }

    // ---- creation from a description
    // Runs FinishCreateSelf, then the msg_FinishCreate attachments with this pane.
    void FinishCreate();

    // ---- the toolkit's side
    static void SetObserver(LPaneObserver* inObserver) { sObserver = inObserver; }
    static LPaneObserver* GetObserver() { return sObserver; }
    LPanePeer* GetPeer() const { return mPeer; }
    void SetPeer(LPanePeer* inPeer) { mPeer = inPeer; }
    // The kinds of change since the last call (EPaneChange bits), emptied.
    UInt32 TakePendingChanges();
    UInt32 GetPendingChanges() const { return mPendingChanges; }
    // Records a change for the peer.
    void Changed(UInt32 inChanges);

protected:
    virtual void FinishCreateSelf() {}
    // Told after the state changed; the defaults do nothing.
    virtual void ShowSelf() {}
    virtual void HideSelf() {}
    virtual void EnableSelf() {}
    virtual void DisableSelf() {}
    virtual void ActivateSelf() {}
    virtual void DeactivateSelf() {}
    // Takes the pane's fields from inInfo (all but the superview).
    void InitFromInfo(const SPaneInfo& inInfo);

    // States taken from the superview (used when a pane is put inside one).
    void OrientToSuperView();

    PaneIDT mPaneID = 0;
    SPoint32 mLocation;
    SDimension16 mFrameSize;
    SBooleanRect mFrameBinding;
    SInt32 mUserCon = 0;
    LView* mSuperView = nullptr;
    ETriState mVisible = ETriState::Off;
    ETriState mEnabled = ETriState::On;
    ETriState mActive = ETriState::Off;
    // What the pane itself was asked to be, whatever its superview is.
    bool mWantsVisible = true;
    bool mWantsEnabled = true;
    bool mWantsActive = true;

private:
    LPanePeer* mPeer = nullptr;
    UInt32 mPendingChanges = 0;
    std::string mAccessibleName;
    PaneIDT mLabelledBy = PaneIDT_Unspecified;
    static LPaneObserver* sObserver;
};
