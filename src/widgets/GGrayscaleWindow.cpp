/*
 * Remembers a window's place, size and zoom, answers help tag requests and holds one exchangeable
 * panel. The state is one preference string under the title the window was built with: the end of
 * building reads it and the destructor writes it. Help requests arrive through the installed
 * callback, which checks the preference switch and passes them to the window to look for the pane
 * under the mouse. A panel is either built from a resource into the place holder or picked from
 * the panes already in the window; both paths share mCurrentPanel.
 */
#include "GGrayscaleWindow.h"

#include "LException.h"
#include "LPlaceHolder.h"
#include "Preferences.h"
#include "UReanimator.h"

#include <charconv>
#include <memory>
#include <sstream>
#include <vector>

namespace
{
// A field of the state value as a 16-bit number; false when it is not one.
bool ReadNumber(const std::string& inField, SInt16& outValue)
{
    int value = 0;
    const char* end = inField.data() + inField.size();
    const auto [rest, error] = std::from_chars(inField.data(), end, value);
    // The whole field must be a number: 12x fails because text is left over, and 40000 because it
    // does not fit in 16 bits, where the cast would wrap it.
    if (error != std::errc() || rest != end || value < -32768 || value > 32767)
        return false;
    outValue = SInt16(value);
    return true;
}
} // namespace

GGrayscaleWindow::GGrayscaleWindow(const SWindowInfo& inInfo, LCommander* inSuper) : LWindow(inInfo, inSuper)
{
    CommonSetUp();
}

GGrayscaleWindow::GGrayscaleWindow(LStream* inStream) : LWindow(inStream)
{
    CommonSetUp();
}

void GGrayscaleWindow::CommonSetUp()
{
    mCurrentPanel = nullptr;
    mLook = kAppearanceLook;
    // The key is the title as built: a later change of the title keeps it.
    mStateKey = GetDescriptorText();
    mHelpContentProc = &GGrayscaleWindow::HelpContentCallback;
    SetHelpContentCallback(mHelpContentProc);
}

GGrayscaleWindow::~GGrayscaleWindow()
{
    // The state is saved first, while the window and its key still exist; the callback is removed
    // before the base class is torn down.
    SaveWindowState();
    SetHelpContentCallback(nullptr);
}

void GGrayscaleWindow::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    RestoreWindowState();
}

Boolean GGrayscaleWindow::ObeyCommand(CommandT inCommand, void* ioParam)
{
    return LWindow::ObeyCommand(inCommand, ioParam);
}

void GGrayscaleWindow::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                         UInt16& outMark, Str255 outName)
{
    // Preset so that a command the base class leaves alone comes out disabled and unmarked.
    outEnabled = false;
    outUsesMark = false;
    outMark = 0;
    LWindow::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

Boolean GGrayscaleWindow::GetHelpTag(PaneIDT, std::string&)
{
    return false;
}

OSStatus GGrayscaleWindow::HelpContentCallback(LWindow* inWindow, Point inGlobalMouse, SInt16 inRequest,
                                               SInt16& outContentProvided, SHelpContent& ioContent)
{
    // The switch is read at every request, so a change shows at once.
    if (!GetSwitchPreference(kPrefDisplayHelpTags, ESwitchRule::FalseRule))
    {
        outContentProvided = kHMContentNotProvidedDontPropagate;
        return noErr;
    }
    auto* window = dynamic_cast<GGrayscaleWindow*>(inWindow);
    if (!window)
        return noErr;
    return window->ProvideHelpContent(inGlobalMouse, inRequest, outContentProvided, ioContent);
}

OSStatus GGrayscaleWindow::ProvideHelpContent(Point inGlobalMouse, SInt16 inRequest,
                                              SInt16& outContentProvided, SHelpContent& ioContent)
{
    if (inRequest != kHMSupplyContent)
        return noErr;
    // Set before the search, so that each early return below means no tag.
    outContentProvided = kHMContentNotProvidedDontPropagate;
    Point port = inGlobalMouse;
    GlobalToPortPoint(port);
    LPane* pane = FindDeepSubPaneContaining(port.h, port.v);
    if (!pane || !pane->IsVisible() || !pane->IsEnabled())
        return noErr;
    std::string text;
    if (!GetHelpTag(pane->GetPaneID(), text))
        return noErr;
    outContentProvided = kHMContentProvided;
    Rect frame;
    pane->CalcPortFrameRect(frame);
    // The mouse position came in global coordinates, so the pane's frame is turned back from port
    // to global ones.
    ioContent.hotRect = pane->PortToGlobalRect(frame);
    ioContent.tagSide = 0;
    ioContent.text = text.substr(0, 255);
    return noErr;
}

void GGrayscaleWindow::SaveWindowState()
{
    Rect bounds;
    GetGlobalBounds(bounds);
    const Point position = GetPortGlobalOrigin();
    std::ostringstream value;
    // Seven fields parted by spaces, with the horizontal position before the vertical;
    // RestoreWindowState relies on this order.
    value << position.h << ' ' << position.v << ' ' << bounds.top << ' ' << bounds.left << ' '
          << bounds.bottom << ' ' << bounds.right << ' ' << (IsZoomed() ? "true" : "false");
    SetPreference(value.str().c_str(), mStateKey.c_str());
}

void GGrayscaleWindow::RestoreWindowState()
{
    const std::unique_ptr<char[]> stored(GetPreference(mStateKey.c_str()));
    if (!stored)
        return;
    std::vector<std::string> fields;
    std::istringstream words{std::string(stored.get())};
    for (std::string word; std::getline(words, word, ' ');)
        if (!word.empty())
            fields.push_back(word);
    if (fields.size() < 7)
        return;
    SInt16 numbers[6];
    for (int i = 0; i < 6; ++i)
        if (!ReadNumber(fields[std::size_t(i)], numbers[i]))
            return; // a damaged value moves nothing
    // Point takes the vertical part first, while the horizontal one was stored first: a value
    // starting with 120 80 gives h 120 and v 80.
    const Point position{numbers[1], numbers[0]};
    const Rect bounds{numbers[2], numbers[3], numbers[4], numbers[5]};
    if (EmptyRect(bounds))
        return; // a window of no size could never be seen again
    DoSetPosition(position);
    DoSetBounds(bounds);
    // A window without a zoom box refuses; that is ignored.
    (void)DoSetZoom(fields[6] == "true");
}

void GGrayscaleWindow::InstallSamplePanel(ResIDT inResID)
{
    auto* holder = dynamic_cast<LPlaceHolder*>(FindPaneByID(kPanelPlaceHolderID));
    if (!FindPaneByID(kPanelAreaID) || !holder)
        return;
    // A failed build throws before the old panel is touched, so that one stays in place.
    auto* view = UReanimator::CreateView<LView>(inResID, holder, this);
    if (!view)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "InstallSamplePanel", __FILE__, __LINE__);
    holder->InstallOccupant(view, LPlaceHolder::kUseOwnAlignment);
    // The old panel goes after the new one is in. It may also be a pane that SetupCurrentPanel
    // picked, which is then deleted from the window too.
    if (mCurrentPanel)
    {
        mCurrentPanel->Hide();
        delete mCurrentPanel;
        mCurrentPanel = nullptr;
    }
    holder->Refresh();
    mCurrentPanel = view;
}

void GGrayscaleWindow::SetupCurrentPanel(PaneIDT inPaneID)
{
    if (!FindPaneByID(kPanelAreaID))
        return;
    LPane* pane = FindPaneByID(inPaneID);
    // A window without the panel area is passed over quietly, but a missing pane in a window that
    // has the area throws.
    if (!pane)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "SetupCurrentPanel", __FILE__, __LINE__);
    mCurrentPanel = pane;
}

// Messages are taken and ignored.
void GGrayscaleWindow::ListenToMessage(MessageT, void*) {}
