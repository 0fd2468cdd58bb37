/*
 * Builds the grabber window from its description and turns the choices made in it into a crawl
 * request. Construction lists the window; FinishCreateSelf then looks up the panes, listens to the
 * controls and fills the popups. A description may leave out nearly all panes, so a null pane
 * pointer means the feature is absent, and the presence of the media view makes the window a media
 * grabber. CrawlRequest later packs the state gathered here, together with a configuration and a
 * start URL. The remaining methods answer the close command and supply help tags.
 */
#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CDDTextField.h"
#include "CDirtyText.h"
#include "CLiveResizeAttachment.h"
#include "CLogFile.h"
#include "CPopupMenuController.h"
#include "CQuickTimeView.h"
#include "CQuickerGrabberList.h"
#include "CRecentItems.h"
#include "ConfigurationMenu.h"
#include "GrabberLinks.h"
#include "GrabberPanes.h"
#include "LChasingArrows.h"
#include "LCheckBox.h"
#include "LException.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "Preferences.h"

#include <algorithm>
#include <memory>

using namespace grabber_panes;

namespace
{
// The picture the progress and media views show before the crawl draws any.
constexpr const char* kIdlePicture = "Quillfin";
constexpr const char* kIdlePictureType = "png";
} // namespace

CQuickerGrabber::CQuickerGrabber(LStream* inStream)
    : GGrayscaleWindow(inStream), mStayInFolder(GetStayInFolder())
{
    ::pthread_mutex_init(&mQueueMutex, nullptr);
    gQuickerGrabbers.Append(this);
}

void CQuickerGrabber::ListenTo(LControl* inControl)
{
    // Accepting null lets callers pass the result of a pane lookup straight in, whether or not the
    // description has that control.
    if (inControl)
        inControl->AddListener(this);
}

void CQuickerGrabber::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();

    // Previews count as on when the description has no check box for them. With a check box its
    // value decides: 1 turns them on, and otherwise ShowMediaPreview drops the file it is given.
    mPreviewsOn = true;
    if (auto* previews = Pane<LCheckBox>(kPreviewsCheckBox))
    {
        ListenTo(previews);
        mPreviewsOn = previews->GetValue() == 1;
    }
    mLogView = Pane<CDirtyText>(kLogView);
    if ((mProgressView = Pane<CQuickTimeView>(kProgressView)))
        mProgressView->SetImageResource(kIdlePicture, kIdlePictureType);
    // This lookup decides the kind of window. Without a media view SetUpMediaControls is not
    // called, so the levels stay 1, the kind stays kMediaImages and the flatten check box pointer
    // stays null.
    if ((mMediaView = Pane<CQuickTimeView>(kMediaView)))
    {
        mMediaView->SetImageResource(kIdlePicture, kIdlePictureType);
        mMediaGrabber = true;
        SetUpMediaControls();
    }
    if (auto* stay = Pane<LCheckBox>(kStayCheckBox))
    {
        ListenTo(stay);
        stay->SetValue(mStayInFolder ? 1 : 0);
    }

    mStartButton = Pane<LPushButton>(kStartButton);
    mPauseButton = Pane<LPushButton>(kPauseButton);
    // Either button may be absent, and the uses below and in ShowCrawlEnded check for null as
    // well.
    for (LPushButton* button : {mStartButton, mPauseButton})
        if (button)
        {
            ListenTo(button);
            button->Enable();
        }
    // Kept because the button's text does not stay the same: ShowCrawlEnded replaces it with
    // "Done".
    if (mStartButton)
        mStartTitle = mStartButton->GetDescriptorText();
    if ((mBusyIndicator = Pane<LChasingArrows>(kBusyIndicator)))
    {
        // Stopped and hidden until the crawl calls StartBusyIndicator, which starts and shows it
        // again.
        mBusyIndicator->Stop();
        mBusyIndicator->Hide();
    }

    mURLField = Pane<CDDTextField>(kURLField);
    // The URL field is the one pane the window cannot do without: SetStartURLAndConfiguration uses
    // the pointer unchecked, so creation fails here instead of leaving a null behind.
    if (!mURLField)
        throw LException(SInt32(FOUR_CHAR_CODE("nilP")), "FinishCreateSelf", __FILE__, __LINE__);
    ListenTo(mURLField);
    // Makes the field the command target, so that typing goes into it without a click first.
    LCommander::SwitchTarget(mURLField);

    const SGrabberLinks& links = GetGrabberLinks();
    // A button that the description lacks, or a pane that is not a control, comes back from Pane
    // as null and ListenTo passes over it.
    for (PaneIDT id : {kRevealButton, kBrowseButton, kSiteMapButton, kSearchButton, kHelpButton, kEditButton,
                       kBrowserButton})
        ListenTo(Pane<LControl>(id));
    // What opens windows of other libraries waits for the application to link them.
    if (!links.mSearch)
        if (LPane* search = FindPaneByID(kSearchButton))
            search->Disable();
    // A link left null means there is nothing to call, so the button is disabled here.
    // ShowCrawlEnded repeats the test for the search link before it enables that button.
    if (!links.mEditConfiguration)
        if (LPane* edit = FindPaneByID(kEditButton))
            edit->Disable();
    if (!links.mHelp)
        if (LPane* help = FindPaneByID(kHelpButton))
            help->Disable();

    mStatusCaption = FindPaneByID(kStatusCaption);
    mActivityCaption = FindPaneByID(kActivityCaption);
    mTransferCaption = FindPaneByID(kTransferCaption);
    mCurrentCaption = FindPaneByID(kCurrentCaption);
    // The level caption is looked up after this loop and so keeps the text of its description
    // until SetLevelProgress replaces it.
    for (LPane* caption : {mStatusCaption, mActivityCaption, mTransferCaption, mCurrentCaption})
        if (caption)
            caption->SetDescriptorText("");
    mLevelCaption = FindPaneByID(kLevelCaption);
    mProgressBar = Pane<LProgressBar>(kProgressBar);

    if ((mConfigurationPopup = Pane<LPopupButton>(kConfigurationPopup)))
    {
        ListenTo(mConfigurationPopup);
        // A window nobody fills in still offers the configurations.
        SelectDefaultConfiguration();
    }
    AddAttachment(new CLiveResizeAttachment(this));
    if ((mRecentPopup = Pane<LPopupButton>(kRecentPopup)))
    {
        // Filled before the window listens, so nothing the popup broadcasts while it is being
        // filled can arrive as a choice by the user.
        FillRecentPopup();
        ListenTo(mRecentPopup);
    }
}

void CQuickerGrabber::SetUpMediaControls()
{
    if ((mLevelsPopup = Pane<LPopupButton>(kLevelsPopup)))
    {
        // The preference falls back to 1 when it is not set. The value is read back from the
        // popup, so mLevels holds what the control accepted, and listening starts last so that
        // this setting does not reach the window as a message.
        mLevelsPopup->SetValue(GetNumberPreference(kPrefMediaGrabberLevels, 1));
        mLevels = mLevelsPopup->GetValue();
        ListenTo(mLevelsPopup);
    }
    if ((mMediaPopup = Pane<LPopupButton>(kMediaPopup)))
    {
        mMediaPopup->SetValue(GetNumberPreference(kPrefImageGrabberType, 1));
        mMediaType = mMediaPopup->GetValue();
        ListenTo(mMediaPopup);
    }
    // The window does not listen to this check box. Its value is read when a request is built, so
    // a change made before then still counts.
    if ((mFlattenCheckBox = Pane<LCheckBox>(kFlattenCheckBox)))
        mFlattenCheckBox->SetValue(GetSwitchPreference(kPrefFlattenWhenSaving, ESwitchRule::FalseRule) ? 1
                                                                                                       : 0);
}

void CQuickerGrabber::FillRecentPopup()
{
    // Without the application's globals or its list of recent items the popup keeps the items it
    // already has.
    if (!mRecentPopup || !gAppGlobals || !gAppGlobals->mRecentItems)
        return;
    CPopupMenuController menu(mRecentPopup);
    gAppGlobals->mRecentItems->BuildMenu(&menu);
}

void CQuickerGrabber::SelectDefaultConfiguration()
{
    if (!mConfigurationPopup)
        return;
    // The flag stays down from before the old items go until a new one is selected, marking the
    // time in which the popup's current item means nothing. Code added to the rebuild belongs
    // between the two assignments.
    mMenuReady = false;
    mConfigurationPopup->GetMenu()->RemoveAllItems();
    configuration_menu::Build(*mConfigurationPopup, this);
    configuration_menu::SelectDefault(*mConfigurationPopup);
    mMenuReady = true;
}

void CQuickerGrabber::SetStartURLAndConfiguration(const char* inURL, const char* inConfigurationName)
{
    // The text is set before the popup is checked, so a window without a configuration popup still
    // gets its start URL. Null empties the field.
    mURLField->SetText(inURL ? inURL : "");
    if (!mConfigurationPopup)
        return;
    mMenuReady = false;
    mConfigurationPopup->GetMenu()->RemoveAllItems();
    configuration_menu::Build(*mConfigurationPopup, this);
    // The null test comes first, so Select is never called without a name. A name that matches no
    // item makes Select return false, and the default is chosen just as it is for null.
    if (!inConfigurationName || !configuration_menu::Select(*mConfigurationPopup, inConfigurationName))
        configuration_menu::SelectDefault(*mConfigurationPopup);
    // Taken after the selection has settled, so that it holds the item now showing and not one
    // from the menu just removed.
    mPreviousItem = mConfigurationPopup->GetCurrentMenuItem();
    mMenuReady = true;
}

void CQuickerGrabber::SetDownloadOnePage()
{
    // The flag reaches further than the titles set here: CrawlRequest asks for one page, the level
    // caption is left alone during the crawl, and ShowCrawlEnded enables the reveal button.
    mDownloadOnePage = true;
    SetDescriptorText("Download One Page");
    if (LPane* reveal = FindPaneByID(kRevealButton))
        reveal->SetDescriptorText("Reveal File");
}

CCrawlRequest CQuickerGrabber::CrawlRequest(const CConfiguration& inConfiguration,
                                            const CURL& inStartURL) const
{
    CCrawlRequest request(ECrawlKind::kQuickerGrabber, inConfiguration, inStartURL);
    // The media view outranks the one-page flag: a window with both asks for kMedia. With neither,
    // the request keeps the mode its constructor gave it.
    if (mMediaGrabber)
        request.mMode = ECrawlMode::kMedia;
    else if (mDownloadOnePage)
        request.mMode = ECrawlMode::kOnePage;
    // These are filled in for all modes. A window without media controls passes kMediaImages, 1
    // level and no flattening.
    request.mMediaKind = mMediaType;
    request.mMediaLevels = mLevels;
    request.mFlatten = FlattenWhenSaving();
    request.mStayInFolder = mStayInFolder;
    return request;
}

bool CQuickerGrabber::FlattenWhenSaving() const
{
    return mFlattenCheckBox && mFlattenCheckBox->GetValue() == 1;
}

Boolean CQuickerGrabber::ObeyCommand(CommandT inCommand, void* ioParam)
{
    // Close is handled here and not passed on; returning true reports it as done even if the user
    // then decides to keep the window open.
    if (inCommand == cmd_Close)
    {
        AttemptClose();
        return true;
    }
    return GGrayscaleWindow::ObeyCommand(inCommand, ioParam);
}

void CQuickerGrabber::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                        UInt16& outMark, Str255 outName)
{
    // Both outputs get a value before the branch, so the early return for Close leaves no mark
    // behind.
    outUsesMark = false;
    outEnabled = false;
    if (inCommand == cmd_Close)
    {
        // Close stays enabled while a grab runs, since the question whether to stop it is asked by
        // ConfirmClose and not by the menu.
        outEnabled = true;
        return;
    }
    GGrayscaleWindow::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
}

Boolean CQuickerGrabber::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    const char* tag = nullptr;
    switch (inPaneID)
    {
    case kBrowseButton:
        tag = "Open the download directory";
        break;
    case kRevealButton:
        // The wording follows the mode, matching the button title that SetDownloadOnePage sets.
        tag = mDownloadOnePage ? "Reveal the downloaded file in the Finder"
                               : "Reveal the download directory in the Finder";
        break;
    case kEditButton:
        tag = "View or edit the settings of the selected configuration";
        break;
    case kFlattenCheckBox:
        tag =
            "If checked all media (images, movies,...) will be saved in the top level host directories they "
            "reside in";
        break;
    case kStartButton:
        tag = "Start or Stop the download";
        break;
    case kHelpButton:
        tag = "Help for this window";
        break;
    case kMediaPopup:
        tag = "Choose the type of media to grab";
        break;
    case kConfigurationPopup:
        tag = "Use this popup menu to change or edit configurations";
        break;
    case kStatusCaption:
        tag = "This pane displays the current URL being processed";
        break;
    case kLevelsPopup:
        tag = "Choose search depth";
        break;
    case kRecentPopup:
        tag = "Recent items.";
        break;
    case kPreviewsCheckBox:
        tag = "Check/Uncheck to start/stop the slide show";
        break;
    case kSiteMapButton:
        tag = "View the site map. (If the crawl is not complete then the site map will not be complete "
              "either.)";
        break;
    case kSearchButton:
        tag = "Search the content of the downloaded files";
        break;
    case kStayCheckBox:
        tag = "When checked only grabs URLs whose path begins with the path of the starting URL";
        break;
    case kURLField:
        tag = "Enter the web address of the site or URL you wish to grab";
        break;
    case kBrowserButton:
        tag = "Set the URL to the current web page of your browser.";
        break;
    default:
        return false;
    }
    // Appended, so text the caller already had is kept. For a pane without a tag the method
    // returns false earlier and leaves ioText as it was.
    ioText += tag;
    return true;
}
