#pragma once
// The class library's window: the top view of a pane tree and a commander. It has
// a title, global content bounds (position and size), a standard (zoomed) size,
// attributes, and takes part in the window order, in which the front-most visible
// window is the active one and holds the target chain. Events for the window
// (bounds changed, closed) go through handlers that others install
// (LWindowEventHandler) before the window's own handling.
//
// Port coordinates have their origin at the content's top-left; the window's
// frame is its content, at port (0, 0), and its image is its frame.

#include "LCommander.h"
#include "LException.h"
#include "LView.h"
#include "WindowEvents.h"

#include <string>
#include <vector>

class LWindowEventHandler;

// Window attributes (our own bits; descriptions name them, see the converter).
enum : UInt32
{
    windAttr_Modal = 1u << 0,
    windAttr_Floating = 1u << 1,
    windAttr_Regular = 1u << 2,
    windAttr_CloseBox = 1u << 3,
    windAttr_TitleBar = 1u << 4,
    windAttr_Resizable = 1u << 5, // has a size box
    windAttr_Zoomable = 1u << 6,
    windAttr_Targetable = 1u << 7,
    windAttr_LiveResize = 1u << 8, // panes are laid out at every step of a resize
};

// What a window is built with (and what its description holds, in this order).
struct SWindowInfo
{
    PaneIDT paneID = 0;
    std::string title;
    Rect bounds = MakeRect(40, 60, 440, 360); // global content bounds
    UInt32 attributes = windAttr_Regular | windAttr_TitleBar | windAttr_CloseBox;
    SDimension16 minSize{64, 64};
    SDimension16 maxSize{32767, 32767};
    SDimension16 standardSize{0, 0}; // 0: as large as the screen allows
    SInt32 userCon = 0;
    bool visible = false; // shown once created from its description
};

class LWindow : public LView, public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("wind");

    explicit LWindow(const SWindowInfo& inInfo = SWindowInfo{}, LCommander* inSuper = nullptr);
    // ID (32), title (length-prefixed), left, top, width, height (16), attributes
    // (32), minimum, maximum and standard width and height (16 each), user constant
    // (32), visible (8). Hidden until shown.
    explicit LWindow(LStream* inStream);
    // Sends the closed event, then leaves the window order.
    ~LWindow() override;

    // Builds the window of description inResID with inSuper as supercommander and
    // shows it when the description says so; null when there is no such
    // description or it does not describe a window.
    static LWindow* CreateWindow(ResIDT inResID, LCommander* inSuper);

    // ---- title
    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStr255Param inDescriptor) override;

    // ---- position and bounds (global content coordinates)
    void GetGlobalBounds(Rect& outBounds) const { outBounds = mBounds; }
    // The content's top-left in global coordinates.
    Point GetPortGlobalOrigin() const { return Point{mBounds.top, mBounds.left}; }
    // Moves and resizes the window; the panes follow the new size.
    virtual void DoSetBounds(const Rect& inBounds);
    // Moves the content's top-left to the point.
    void DoSetPosition(Point inTopLeft);
    void GetMinMaxSize(SDimension16& outMin, SDimension16& outMax) const;
    void SetMinMaxSize(const SDimension16& inMin, const SDimension16& inMax);
    void SetStandardSize(const SDimension16& inSize) { mStandardSize = inSize; }

    // ---- zoom
    // The bounds of the standard state: the standard size (or as much of the
    // screen as it allows) from the current top-left, moved up or left as far as
    // needed to stay on the screen. True when the window is in that state.
    Boolean CalcStandardBounds(Rect& outStdBounds) const;
    Boolean IsZoomed() const;
    // Zooms to the standard state (remembering the current bounds as the user
    // state) or back to the user state. paramErr for a window without a zoom box.
    OSStatus DoSetZoom(Boolean inZoomToStdState);
    // The screen the standard state fits (the toolkit sets it; 1280 by 1024 until then).
    static void SetScreenBounds(const Rect& inBounds) { sScreenBounds = inBounds; }
    static Rect GetScreenBounds() { return sScreenBounds; }

    // ---- attributes
    Boolean HasAttribute(UInt32 inAttribute) const { return (mAttributes & inAttribute) != 0; }
    UInt32 GetAttributes() const { return mAttributes; }
    void SetAttribute(UInt32 inAttributes);
    void ClearAttribute(UInt32 inAttributes);

    // ---- order and activation
    // Windows front to back.
    static const std::vector<LWindow*>& GetWindowList() { return sWindowList; }
    // The front-most visible window, which is the active one; null when none is shown.
    static LWindow* GetActiveWindow();
    // Brings the window to the front (shown windows become active).
    void Select();
    // Closes the window: DoClose unless AllowClose refuses.
    void AttemptClose();
    // Deletes the window.
    virtual void DoClose();

    // ---- sheets: a window-modal dialog attached to the window it belongs to
    // Makes this window a sheet of inParent (null: no longer one). A window has
    // at most one sheet; while it has one, a click in it brings the sheet to the
    // front instead, and the toolkit keeps the user's input to the sheet. A
    // sheet goes with its parent's deletion as no sheet (it is not deleted).
    void SetSheetParent(LWindow* inParent);
    LWindow* GetSheetParent() const { return mSheetParent; }
    LWindow* GetSheet() const { return mSheet; }

    // ---- events
    // Sends the event to the installed handlers of its kind, newest first, then
    // to the window's own handling; the result of the one that handled it.
    OSStatus SendWindowEvent(SWindowEvent& ioEvent);
    // The toolkit tells the model where the user (or the window manager) put the
    // window: the bounds change at once, and a bounds-changed event goes out.
    void PlatformBoundsChanged(const Rect& inBounds, UInt32 inAttributes);

    // ---- clicks and help tags
    // A click at a point of the content (port coordinates): selects the window,
    // then routes the click to the pane under it.
    void ClickInContent(Point inPortPoint, UInt16 inModifiers = 0, UInt16 inClickCount = 1);
    void SetHelpContentCallback(HelpContentProcPtr inCallback) { mHelpContentCallback = inCallback; }
    HelpContentProcPtr GetHelpContentCallback() const { return mHelpContentCallback; }
    // Asks the help-content callback for the tag at a global point; false when it
    // provides none.
    Boolean FindHelpTag(Point inGlobalMouse, SHelpContent& outContent);

    LWindow* GetContainingWindow() const override { return const_cast<LWindow*>(this); }
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;

protected:
    // The window's own handling of an event after the handlers passed it on.
    virtual OSStatus HandleWindowEvent(SWindowEvent& ioEvent);
    virtual Boolean AllowClose() { return true; }
    void ShowSelf() override;
    void HideSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;

private:
    friend class LWindowEventHandler;
    void InitWindow(const SWindowInfo& inInfo);
    void RememberUserBounds();
    static void UpdateActivation();

    std::string mTitle;
    Rect mBounds;
    Rect mUserBounds;
    UInt32 mAttributes = 0;
    SDimension16 mMinSize;
    SDimension16 mMaxSize;
    SDimension16 mStandardSize;
    bool mShowOnCreate = false;
    HelpContentProcPtr mHelpContentCallback = nullptr;
    std::vector<LWindowEventHandler*> mEventHandlers; // in the order installed
    LWindow* mSheetParent = nullptr;
    LWindow* mSheet = nullptr;

    static std::vector<LWindow*> sWindowList;
    static Rect sScreenBounds;
};

// Builds the window of description inResID as a T; throws the class library's
// exception 'nilP' naming inOpener when there is no such window (a missing
// description, or one that is not a T). inOpener must be a literal.
template <class T> T* CreateWindowOrThrow(ResIDT inResID, LCommander* inSuper, const char* inOpener)
{
    LWindow* window = LWindow::CreateWindow(inResID, inSuper);
    T* typed = dynamic_cast<T*>(window);
    if (!typed)
    {
        delete window;
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), inOpener, __FILE__, __LINE__);
    }
    return typed;
}
