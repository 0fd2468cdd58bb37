/*
 * Sets up the window's panes once they exist and turns what its controls send into actions.
 * Messages enter through ListenToMessage, which catches exceptions, and HandleMessage then acts on
 * them directly or through the grab's own methods such as Start, Pause and Stop. FinishCreateSelf
 * must run before the other methods, because it finds the panes they use. The configuration popup
 * is guarded by mMenuReady and mPreviousItem, which tell a choice by the user from changes made
 * while its menu is being built. Menu commands, printing and help tags are answered here too.
 */
#include "CGrabber.h"

#include "BrowserQuery.h"
#include "CAppGlobals.h"
#include "CDDTextField.h"
#include "CDirtyText.h"
#include "CGrabberList.h"
#include "CLiveResizeAttachment.h"
#include "CLogFile.h"
#include "CPopupMenuController.h"
#include "CRecentItems.h"
#include "CSiteIterator.h"
#include "CTimeThread.h"
#include "ConfigurationMenu.h"
#include "DialogUtilities.h"
#include "GrabStart.h"
#include "GrabberLinks.h"
#include "GrabberPanes.h"
#include "LApplication.h"
#include "LChasingArrows.h"
#include "LCheckBox.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LPopupButton.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "StandardAlert.h"
#include "TextPrinting.h"

#include <exception>
#include <string>

using namespace grabber_panes;

// Pane pointers are still null here; FinishCreateSelf fills them in.
CGrabber::CGrabber(LStream* inStream) : GGrayscaleWindow(inStream), mStayInFolder(GetStayInFolder())
{
    SetStateKey("Grabber Window");
    // Being listed is what lets the operations over all windows reach this one, and lets work
    // posted to the main thread check that the window still exists. The destructor takes it off
    // again.
    gGrabbers.Append(this);
}

// Takes null so that the result of a Pane lookup can be passed straight in, whether or not the
// window has that control.
void CGrabber::ListenTo(LControl* inControl)
{
    if (inControl)
        inControl->AddListener(this);
}

void CGrabber::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    // Pane gives null both for a missing ID and for a pane of another class, so the controls
    // looked up this way are optional and their users test the pointer.
    if ((mBusyIndicator = Pane<LChasingArrows>(kBusyIndicator)))
    {
        mBusyIndicator->Stop();
        mBusyIndicator->Hide();
    }
    if (auto* stay = Pane<LCheckBox>(kStayCheckBox))
    {
        ListenTo(stay);
        // If setting the value sends a message, the handler only stores the same flag again.
        stay->SetValue(mStayInFolder ? 1 : 0);
    }
    mLogView = Pane<CDirtyText>(kLogView);
    if (LPane* clock = FindPaneByID(kClockCaption))
    {
        // The clock object is not deleted by the window: the destructor asks it to stop and drops
        // the pointer, and the thread ends by itself.
        mClock = new CTimeThread(clock);
        mClock->Resume();
    }
    const SGrabberLinks& links = GetGrabberLinks();
    ListenTo(mConfigurationPopup = Pane<LPopupButton>(kConfigurationPopup));
    ListenTo(Pane<LControl>(kEditButton));
    // The links are function pointers the application may leave unset. The button is disabled to
    // show it, and HandleMessage tests the link again before calling it.
    if (!links.mEditConfiguration)
        if (LPane* edit = FindPaneByID(kEditButton))
            edit->Disable();
    ListenTo(Pane<LControl>(kBrowserButton));
    if ((mCancelButton = Pane<LControl>(kGrabberCancelButton)))
    {
        ListenTo(mCancelButton);
        // Cancel and Skip stay disabled until Start has a crawl thread for them to act on.
        mCancelButton->Disable();
    }
    if ((mStartButton = Pane<LControl>(kGrabberStartButton)))
    {
        ListenTo(mStartButton);
        if (auto* push = dynamic_cast<LPushButton*>(mStartButton))
            push->SetDefaultButton(true);
    }
    if ((mSkipButton = Pane<LControl>(kSkipButton)))
    {
        ListenTo(mSkipButton);
        mSkipButton->Disable();
    }
    for (PaneIDT id : {kRevealButton, kBrowseButton, kSiteMapButton, kSearchButton, kHelpButton})
        ListenTo(Pane<LControl>(id));
    if (!links.mSearch)
        if (LPane* search = FindPaneByID(kSearchButton))
            search->Disable();
    if (!links.mHelp)
        if (LPane* help = FindPaneByID(kHelpButton))
            help->Disable();
    mURLField = Pane<CDDTextField>(kGrabberURLField);
    // The URL field is the one pane the window cannot do without: Start,
    // SetStartURLAndConfiguration and several messages use it with no null test, so creation fails
    // here instead.
    if (!mURLField)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "FinishCreateSelf", __FILE__, __LINE__);
    ListenTo(mURLField);
    LCommander::SwitchTarget(mURLField);
    AddAttachment(new CLiveResizeAttachment(this));
    if ((mRecentPopup = Pane<LPopupButton>(kRecentPopup)))
    {
        // Filled before the window listens, so that filling the menu cannot arrive as a choice of
        // a recent item.
        FillRecentPopup();
        ListenTo(mRecentPopup);
    }
    if (mConfigurationPopup)
    {
        // A window nobody fills in still offers the configurations.
        configuration_menu::Build(*mConfigurationPopup, this);
        // The window already listens to this popup, but mMenuReady is still false, so a value
        // message sent by this selection is only recorded in mPreviousItem.
        configuration_menu::SelectDefault(*mConfigurationPopup);
        mMenuReady = true;
    }
}

void CGrabber::FillRecentPopup()
{
    // Without a list of recent items the popup's menu stays as it is.
    if (!mRecentPopup || !gAppGlobals || !gAppGlobals->mRecentItems)
        return;
    CPopupMenuController menu(mRecentPopup);
    gAppGlobals->mRecentItems->BuildMenu(&menu);
}

// Empty when the window has no configuration popup. The name is read from the popup at each call,
// so it follows the current choice and may differ from what Start loaded into mConfiguration.
std::string CGrabber::ConfigurationName() const
{
    return mConfigurationPopup ? configuration_menu::CurrentName(*mConfigurationPopup) : std::string();
}

void CGrabber::SetStartURLAndConfiguration(const char* inURL, const char* inConfigurationName)
{
    mURLField->SetText(inURL ? inURL : "");
    if (!mConfigurationPopup)
        return;
    // While the menu is emptied and built, its item numbers mean nothing yet. With the flag false,
    // ChooseConfiguration does not take a value message for a choice of the configurations
    // command.
    mMenuReady = false;
    mConfigurationPopup->GetMenu()->RemoveAllItems();
    configuration_menu::Build(*mConfigurationPopup, this);
    // No name, or one that Select does not accept, ends in the default configuration.
    if (!inConfigurationName || !configuration_menu::Select(*mConfigurationPopup, inConfigurationName))
        configuration_menu::SelectDefault(*mConfigurationPopup);
    // Remembers the item to go back to if the user next picks the configurations command.
    mPreviousItem = mConfigurationPopup->GetCurrentMenuItem();
    mMenuReady = true;
}

void CGrabber::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // The controls' messages arrive from the toolkit's callbacks: nothing may be
    // thrown through them. What fails is said and the window goes on.
    try
    {
        HandleMessage(inMessage, ioParam);
    }
    catch (const std::exception& error)
    {
        const std::string line = std::string("The action could not be done: ") + error.what();
        // The failure goes to the program log and not to the window's log view; the beep tells the
        // user at once.
        if (gAppGlobals)
            gAppGlobals->WriteLogLine(line.c_str());
        SysBeep(30);
    }
}

void CGrabber::HandleMessage(MessageT inMessage, void* ioParam)
{
    // A control's value message points at its value; the field's key message at
    // a 16-bit character.
    const auto value = [ioParam] { return ioParam ? *static_cast<const SInt32*>(ioParam) : SInt32(0); };
    // A message without a parameter counts as value 0, which chooses no recent item and turns
    // stay-in-folder off.
    switch (inMessage)
    {
    case msg_FieldKeyPress:
    {
        const auto key = ioParam ? *static_cast<const SInt16*>(ioParam) : 0;
        // Either key acts as the start button does. The call goes back through ListenToMessage, so
        // a failing start is caught there.
        if (key == 3 || key == 13)
            ListenToMessage(msg_OK, nullptr);
        break;
    }
    case msg_OK:
        // One button serves four states: idle and done start, running pauses, paused resumes.
        // Start itself still refuses as long as an earlier crawl thread is held.
        if (mState == kIdle || mState == kDone)
            Start();
        else if (mState == kRunning)
            Pause();
        else if (mState == kPaused)
            Resume();
        break;
    case msg_Cancel:
        Cancel();
        break;
    case kSkipButton:
        SkipURL();
        break;
    case kRevealButton:
        grab_start::OpenDownloadDirectory("", ConfigurationName().c_str());
        break;
    case kHelpButton:
        if (const SGrabberLinks& links = GetGrabberLinks(); links.mHelp)
            links.mHelp("Quillfin", "GrabberWindow.html");
        break;
    case kSiteMapButton:
        // Both the crawl and its thread must be there. The settings come from mConfiguration, as
        // Start loaded it, not from the popup.
        if (CSiteIterator* crawl = GetCrawl(); crawl && mCrawlThread)
        {
            const CMiscSettings& misc = mConfiguration.misc;
            crawl->WriteSiteMap(misc.siteMapSuffixes, misc.logFolder.c_str(), misc.siteMapFormat,
                                misc.siteMapSuffixMode, true);
        }
        break;
    case kBrowseButton:
        grab_start::OpenDownloadDirectory(mURLField->GetText(), ConfigurationName().c_str());
        break;
    case kEditButton:
        if (const SGrabberLinks& links = GetGrabberLinks(); links.mEditConfiguration)
            links.mEditConfiguration(ConfigurationName().c_str(), this);
        break;
    case kConfigurationPopup:
        ChooseConfiguration(value());
        break;
    case kRecentPopup:
        ChooseRecentItem(value());
        break;
    case kSearchButton:
        if (const SGrabberLinks& links = GetGrabberLinks(); links.mSearch)
            links.mSearch(mURLField->GetText().c_str(), ConfigurationName().c_str());
        break;
    case kStayCheckBox:
        // Start copies this flag into the crawl request, while StaysInFolder reports its current
        // value.
        mStayInFolder = value() == 1;
        break;
    case msg_UpdateConfigurations:
        if (mConfigurationPopup)
        {
            // As in SetStartURLAndConfiguration, messages sent during the rebuild must not pass
            // for a choice by the user.
            mMenuReady = false;
            configuration_menu::Rebuild(*mConfigurationPopup, this);
            mMenuReady = true;
        }
        break;
    case kBrowserButton:
    {
        CFixedString256 url;
        CFixedString256 title;
        GetFrontBrowserURLAndTitle(url, title);
        // With no URL from the browser, what was typed in the field is kept and an alert explains
        // why.
        if (!url.IsEmpty())
            mURLField->SetText(url.c_str());
        else
            RunOKAlert(CFSTR("The current web browser URL is empty."),
                       CFSTR("Please make sure that your web browser is displaying a web page."));
        break;
    }
    default:
        GGrayscaleWindow::ListenToMessage(inMessage, ioParam);
        break;
    }
}

// One item of the popup is a command and not a configuration. If item 2 is current and the user
// picks the command at item 5, the popup is set back to 2 before the command runs, so
// ConfigurationName keeps naming a real configuration.
void CGrabber::ChooseConfiguration(SInt32 inItem)
{
    if (mMenuReady && configuration_menu::IsConfigurationsItem(*mConfigurationPopup, inItem))
    {
        mConfigurationPopup->SetCurrentMenuItem(SInt16(mPreviousItem));
        ProcessCommand(cmd_Configurations);
    }
    // Read from the popup and not from inItem, because the popup may just have been set back.
    mPreviousItem = mConfigurationPopup->GetCurrentMenuItem();
}

// Item 1 clears the list, and items from 3 on put their text in the URL field. Anything else, such
// as 0 or 2, does nothing.
void CGrabber::ChooseRecentItem(SInt32 inItem)
{
    if (inItem == 1 && gAppGlobals && gAppGlobals->mRecentItems)
    {
        // The window stops listening while the menu is emptied and filled, or a change of the
        // popup's value could come back here as a new choice.
        mRecentPopup->RemoveListener(this);
        gAppGlobals->mRecentItems->Clear();
        FillRecentPopup();
        mRecentPopup->AddListener(this);
    }
    else if (inItem >= 3)
    {
        const std::string text = mRecentPopup->GetMenu()->GetItemText(SInt16(inItem));
        if (!text.empty())
            mURLField->SetText(text);
    }
}

// Acts only while the crawl is running and has a current URL. A skip asked for while paused, or
// between two URLs, is dropped and not kept for later.
void CGrabber::SkipURL()
{
    // The URL being fetched ends its transfer; the crawl goes on with the next one.
    if (CSiteIterator* crawl = GetCrawl(); crawl && crawl->mJob.mURL && mState == kRunning)
        crawl->mJob.mURL->BroadcastMessage(msg_SkipURL, crawl->mJob.mURL);
}

Boolean CGrabber::ObeyCommand(CommandT inCommand, void* ioParam)
{
    switch (inCommand)
    {
    case cmd_Close:
        AttemptClose();
        return true;
    case cmd_Print:
        DoPrint();
        return true;
    default:
        return GGrayscaleWindow::ObeyCommand(inCommand, ioParam);
    }
}

void CGrabber::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                 UInt16& outMark, Str255 outName)
{
    // These are the two commands ObeyCommand handles itself. A command added there needs its
    // status here as well, or the base class decides whether it is enabled.
    if (inCommand == cmd_Print || inCommand == cmd_Close)
    {
        outEnabled = true;
        outUsesMark = false;
        return;
    }
    GGrayscaleWindow::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

void CGrabber::DoPrint()
{
    SPrintRequest request;
    // The printed title is the window's own, which StartPageSaved extends with the starting host.
    request.title = GetDescriptorText();
    request.text = mLogView ? mLogView->GetText() : std::string();
    request.window = this;
    (void)PrintText(request);
}

Boolean CGrabber::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    // Each counter answers under its upper- and lower-case ID alike.
    struct STag
    {
        const char* id;
        const char* text;
        bool bothCases;
    };
    // Each ID must have four characters, as the packing below reads exactly four. With the last
    // member true, "BYTE" answers for 'BYTE' and 'byte'; with it false, "Down" answers only as
    // spelled.
    static const STag kTags[] = {
        {"BYTE", "The total number of bytes downloaded", true},
        {"Bwse", "Open the download directory", false},
        {"CLFI", "The index of the current URL on the current level", true},
        {"CNCL", "Stop the download; Close this window", false},
        {"COOK", "The total number of cookies encountered", true},
        {"Down", "Reveal the download directory in the Finder", false},
        {"EDIT", "View or edit the settings of the selected configuration", false},
        {"ERRO", "The number of requests that were not succesully grabbed.", true},
        {"ETIM", "The elapsed time.", true},
        {"FTIM", "The time the crawl finished", true},
        {"HELP", "Help for this window", false},
        {"HFIL",
         "The file name of the current URL being processed. (Displays the host name if there is no filename)",
         true},
        {"HSIZ", "The total size (in bytes) of the current file", true},
        {"HTRA", "The number of bytes downloaded", true},
        {"LEVE",
         "The current depth of the crawl. The starting URL is the first level. All resources referenced by "
         "the "
         "starting URL are the second level and so on...",
         true},
        {"LFIL", "The number of resources that must be grabbed at the current level", true},
        {"MAIL", "The total number of email addresses encountered", true},
        {"MENU", "Use this popup menu to change or edit configurations", true},
        {"NXTL", "The (cumulative) number of resources that must be grabbed on the next level", true},
        {"REQU", "The number of requests made", true},
        {"Rcnt", "Recent items.", false},
        {"SKIP", "Skip the URL currently being processed", false},
        {"SMAP",
         "View the site map. (If the crawl is not complete then the site map will not be complete either.)",
         false},
        {"STIM", "The time the crawl started", true},
        {"Srch", "Search the content of the downloaded files", false},
        {"Star", "Start, Pause and Resume the download", false},
        {"Stay", "When checked only grabs URLs whose path begins with the path of the starting URL", false},
        {"TASK", "This pane displays the current task", false},
        {"TIME", "The current time", true},
        {"Text",
         "This pane displays the current URL being processed and the server response header for each request",
         false},
        {"UNAU", "The number of requests that required user authorization", true},
        {"Url ", "Enter the web address of the site or URL you wish to grab", true},
        {"cWeb", "Set the URL to the current web page of your browser.", false},
    };
    // Packs an ID as a four-character code, first character in the highest byte: "TASK" gives
    // 0x5441534B. In lower case "BYTE" becomes 'byte', 0x62797465.
    const auto code = [](const char* inID, bool inLower)
    {
        PaneIDT id = 0;
        for (int i = 0; i < 4; ++i)
        {
            char c = inID[i];
            // Only the letters A to Z change, so the space that ends "Url " is kept.
            if (inLower && c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
            // The cast keeps a character with its high bit set from being sign-extended over the
            // bytes already packed.
            id = id << 8 | UInt8(c);
        }
        return id;
    };
    for (const STag& tag : kTags)
        if (code(tag.id, false) == inPaneID || (tag.bothCases && code(tag.id, true) == inPaneID))
        {
            // The text is appended to what the caller passed in; when no entry matches, ioText is
            // left unchanged.
            ioText += tag.text;
            return true;
        }
    return false;
}
