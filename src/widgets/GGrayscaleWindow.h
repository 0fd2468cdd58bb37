#pragma once
// The base of the program's windows that are built from descriptions (the
// grabber, search, bookmarks, configuration and update windows), registered as
// 'GRAY'. It adds to the class library's window: help tags per pane, a window
// state (position, bounds, zoom) kept in a preference, a panel slot into which a
// window swaps views built from descriptions, and a look selector.
//
// Window state: the preference named by the state key (the window's title when it
// was built, unless a derived window's constructor sets a fixed key) holds seven
// fields separated by spaces: h v top left bottom right zoomed, where h v is the
// content's top-left in global coordinates, then the content rectangle, then
// "true" when the window is zoomed to its standard size and "false" otherwise. It
// is read when the window has been built and written when it is destroyed.
//
// Panels: a window that holds the panes 'SMPT' (the panel area) and 'PHST' (a
// placeholder inside it) installs a panel from a description into the placeholder.

#include "LListener.h"
#include "LWindow.h"

#include <string>

class GGrayscaleWindow : public LWindow, public LListener
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("GRAY");
    static constexpr PaneIDT kPanelAreaID = FOUR_CHAR_CODE("SMPT");
    static constexpr PaneIDT kPanelPlaceHolderID = FOUR_CHAR_CODE("PHST");

    enum : SInt16
    {
        kStandardLook = 1,
        kGrayscaleLook = 2,
        kAppearanceLook = 3,
    };

    explicit GGrayscaleWindow(const SWindowInfo& inInfo, LCommander* inSuper = nullptr);
    explicit GGrayscaleWindow(LStream* inStream);
    // Saves the window state first, whatever the derived class.
    ~GGrayscaleWindow() override;

    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    // Clears the enabled and mark flags and the mark, then answers as a window does.
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;

    // ---- look: which implementations the controls take while the window is
    // active. Linux has one (GTK's), so the look changes nothing shown; every
    // window keeps the appearance look.
    Boolean IsStandardLook() const { return mLook == kStandardLook; }
    Boolean IsGrayscaleLook() const { return mLook == kGrayscaleLook; }
    Boolean IsAppearanceLook() const { return mLook == kAppearanceLook; }
    void SetLook(SInt16 inLook) { mLook = inLook; }

    // ---- help tags
    // Whether the pane has a tag; its text is appended to ioText. The base has none.
    virtual Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText);
    // The tag of the deepest visible subpane under the mouse (global coordinates),
    // when that pane is visible and enabled and GetHelpTag has one: its frame in
    // global coordinates and its text (at most 255 bytes). Never an error.
    virtual OSStatus ProvideHelpContent(Point inGlobalMouse, SInt16 inRequest, SInt16& outContentProvided,
                                        SHelpContent& ioContent);

    // ---- window state
    const std::string& GetStateKey() const { return mStateKey; }
    virtual void SaveWindowState();
    // Nothing when the preference is absent or is not seven fields of which the
    // first six are numbers making a rectangle that is not empty; a window
    // without a zoom box is not zoomed.
    virtual void RestoreWindowState();

    // ---- panels
    // Builds the view of description inResID inside the placeholder 'PHST' (with
    // this window as its supercommander), makes it the placeholder's occupant, and
    // deletes the previous panel. Nothing without 'SMPT' and 'PHST'; the class
    // library's exception 'nilP' naming "InstallSamplePanel" when the view cannot
    // be built (the previous panel stays).
    virtual void InstallSamplePanel(ResIDT inResID);
    // With a panel area, makes the pane inPaneID the current panel; 'nilP' naming
    // "SetupCurrentPanel" when there is no such pane.
    virtual void SetupCurrentPanel(PaneIDT inPaneID);
    LPane* GetCurrentPanel() const { return mCurrentPanel; }

    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    // A derived window's constructor may fix the key instead of the title.
    void SetStateKey(const std::string& inKey) { mStateKey = inKey.substr(0, 255); }
    // The window's set-up, then the saved state.
    void FinishCreateSelf() override;

private:
    void CommonSetUp();
    static OSStatus HelpContentCallback(LWindow* inWindow, Point inGlobalMouse, SInt16 inRequest,
                                        SInt16& outContentProvided, SHelpContent& ioContent);

    std::string mStateKey;
    HelpContentProcPtr mHelpContentProc = nullptr;
    LPane* mCurrentPanel = nullptr; // inside the placeholder: it goes with the window
    SInt16 mLook = kAppearanceLook;
};
