// The quick grabber window's controls: what each message does.

#include "CQuickerGrabber.h"

#include "BrowserQuery.h"
#include "CAppGlobals.h"
#include "CDDTextField.h"
#include "CPopupMenuController.h"
#include "CQuickerGrabberList.h"
#include "CRecentItems.h"
#include "CSiteIterator.h"
#include "ConfigurationMenu.h"
#include "DialogUtilities.h"
#include "FileManager.h"
#include "GrabStart.h"
#include "GrabberLinks.h"
#include "GrabberPanes.h"
#include "LApplication.h"
#include "LCheckBox.h"
#include "LPopupButton.h"
#include "LPushButton.h"
#include "StandardAlert.h"

#include <exception>
#include <string>

using namespace grabber_panes;

// Besides the controls, PauseForNetworkError and BroadcastUpdate call this directly with a null
// ioParam, so their work passes through the same catch.
void CQuickerGrabber::ListenToMessage(MessageT inMessage, void* ioParam)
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
        if (gAppGlobals)
            gAppGlobals->WriteLogLine(line.c_str());
        SysBeep(30);
    }
}

void CQuickerGrabber::HandleMessage(MessageT inMessage, void* ioParam)
{
    // A control's value message points at its value; the field's key message at
    // a 16-bit character.
    const auto value = [ioParam] { return ioParam ? *static_cast<const SInt32*>(ioParam) : SInt32(0); };
    switch (inMessage)
    {
    case msg_FieldKeyPress:
    {
        const auto key = ioParam ? *static_cast<const SInt16*>(ioParam) : 0;
        // The start button carries msg_Stop while a grab runs, so testing its value message lets
        // the key start a grab but never stop one.
        if ((key == 3 || key == 13) && mStartButton && mStartButton->IsEnabled() &&
            mStartButton->IsVisible() && mStartButton->GetValueMessage() == msg_Grab)
            Start();
        break;
    }
    case msg_Grab:
        Start();
        break;
    case msg_Stop:
        // A paused crawl is resumed first, so that it can end; the text says why
        // the window waits.
        if (mState == kPaused)
            Resume();
        // Written after Resume, which puts "Grabber Resumed." in the same caption and would
        // otherwise replace this text.
        mShown.SetText(mStatusCaption, "Stopping. Please wait.");
        // Stays disabled until ReturnToIdle enables it, so a second click cannot ask for another
        // stop.
        if (mStartButton)
            mStartButton->Disable();
        // Resume has set a paused grab back to kRunning, so it passes this test too; an idle or
        // already stopped window does not.
        if (mState == kRunning)
            Stop(false);
        break;
    case msg_Done:
        CloseLater();
        break;
    case msg_Pause:
        if (mState == kPaused)
            Resume();
        else if (mState == kRunning)
            Pause();
        break;
    case kConfigurationPopup:
        ChooseConfiguration(value());
        break;
    case kEditButton:
        OpenEditor();
        break;
    case kBrowseButton:
        grab_start::OpenDownloadDirectory(mURLField->GetText(),
                                          configuration_menu::CurrentName(*mConfigurationPopup).c_str());
        break;
    case kRevealButton:
        RevealDownload();
        break;
    case kSearchButton:
        if (const SGrabberLinks& links = GetGrabberLinks(); links.mSearch)
            links.mSearch(mURLField->GetText().c_str(),
                          configuration_menu::CurrentName(*mConfigurationPopup).c_str());
        break;
    case kSiteMapButton:
        WriteSiteMap();
        break;
    case kRecentPopup:
        ChooseRecentItem(value());
        break;
    case kBrowserButton:
        TakeBrowserURL();
        break;
    case kHelpButton:
        OpenHelp();
        break;
    case kMediaPopup:
        mMediaType = value();
        break;
    case kLevelsPopup:
        mLevels = value();
        break;
    case kPreviewsCheckBox:
        // Only a value of 1 counts as on; a null ioParam reads as 0 and turns the option off.
        mPreviewsOn = value() == 1;
        break;
    case kStayCheckBox:
        mStayInFolder = value() == 1;
        break;
    case msg_UpdateConfigurations:
        if (mConfigurationPopup)
        {
            // With the flag down, a value message sent during the rebuild can only refresh
            // mPreviousItem; it cannot be taken for a user choosing the Configurations item.
            mMenuReady = false;
            configuration_menu::Rebuild(*mConfigurationPopup, this);
            mMenuReady = true;
        }
        break;
    default:
        break;
    }
}

// Handles a menu that mixes configurations with one item that is really a command. mPreviousItem
// remembers the last real choice so that the popup can go back to it.
void CQuickerGrabber::ChooseConfiguration(SInt32 inItem)
{
    if (mMenuReady && configuration_menu::IsConfigurationsItem(*mConfigurationPopup, inItem))
    {
        // Put back before the command runs, so CurrentName keeps naming a configuration. With item
        // 2 chosen and the command at item 7, picking 7 shows 2 again, and the last line then
        // stores 2 unless the command changed the choice.
        mConfigurationPopup->SetCurrentMenuItem(SInt16(mPreviousItem));
        ProcessCommand(cmd_Configurations);
    }
    mPreviousItem = mConfigurationPopup->GetCurrentMenuItem();
}

// Item 1 clears the list and items from 3 up hold addresses. Item 2, or the 0 that a null ioParam
// gives, does nothing.
void CQuickerGrabber::ChooseRecentItem(SInt32 inItem)
{
    if (inItem == 1 && gAppGlobals && gAppGlobals->mRecentItems)
    {
        // "Clear Menu": the menu is rebuilt without hearing of its own changes.
        mRecentPopup->RemoveListener(this);
        gAppGlobals->mRecentItems->Clear();
        FillRecentPopup();
        mRecentPopup->AddListener(this);
    }
    else if (inItem >= 3)
    {
        // The text only goes into the URL field; no grab starts until the user asks for one.
        const std::string text = mRecentPopup->GetMenu()->GetItemText(SInt16(inItem));
        if (!text.empty())
            mURLField->SetText(text);
    }
}

void CQuickerGrabber::RevealDownload()
{
    // Both conditions are needed: a one-page window that has saved nothing yet falls through to
    // the download directory, as does a window grabbing more than one page.
    if (mDownloadOnePage && mFileSaved)
    {
        // The file manager shows the saved file; nothing of its name reaches a script.
        (void)RevealInFileManager(mLastSavedFile.mPath);
        return;
    }
    grab_start::OpenDownloadDirectory("", configuration_menu::CurrentName(*mConfigurationPopup).c_str());
}

void CQuickerGrabber::OpenEditor()
{
    // The editor is reached through a function pointer; while that is null the button does
    // nothing. The window passes itself along with the configuration's name.
    if (const SGrabberLinks& links = GetGrabberLinks(); links.mEditConfiguration)
        links.mEditConfiguration(configuration_menu::CurrentName(*mConfigurationPopup).c_str(), this);
}

void CQuickerGrabber::TakeBrowserURL()
{
    CFixedString256 url;
    CFixedString256 title;
    // The call fills both strings, but only the address is used. An empty address leaves what the
    // user typed in place and shows the alert instead.
    GetFrontBrowserURLAndTitle(url, title);
    if (!url.IsEmpty())
        mURLField->SetText(url.c_str());
    else
        RunOKAlert(CFSTR("The current web browser URL is empty."),
                   CFSTR("Please make sure that your web browser is displaying a web page."));
}

void CQuickerGrabber::OpenHelp()
{
    // The same window class serves both kinds of grab, so mDownloadOnePage picks the help page.
    if (const SGrabberLinks& links = GetGrabberLinks(); links.mHelp)
        links.mHelp("Quillfin", mDownloadOnePage ? "DownloadOneWindow.html" : "GrabQuicklyWindow.html");
}

void CQuickerGrabber::WriteSiteMap()
{
    // Without a crawl object, as before the first grab, there is nothing to map and the button has
    // no effect.
    CSiteIterator* crawl = GetCrawl();
    if (!crawl)
        return;
    // These settings come from the record that Start loads; ChooseConfiguration does not reload
    // it, so a new choice in the popup counts from the next start.
    const CMiscSettings& misc = mConfiguration.misc;
    crawl->WriteSiteMap(misc.siteMapSuffixes, misc.logFolder.c_str(), misc.siteMapFormat,
                        misc.siteMapSuffixMode, true);
}

void CQuickerGrabber::CloseLater()
{
    // The button that asked is still broadcasting: the window goes at the loop's
    // next pass, if it is still there then.
    LApplication::PostToMainThread(
        [window = this]
        {
            // Contains compares addresses without following the pointer. The destructor takes a
            // window off the list, so one deleted before this runs, by CloseAll for example, is
            // not found and not touched.
            if (gQuickerGrabbers.Contains(window))
                window->AttemptClose();
        });
}
