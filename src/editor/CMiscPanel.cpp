/*
 * Moves the settings in CMiscSettings between the edited configuration and the panel's controls:
 * FillControls shows them and StoreControls reads them back. Button and menu messages arrive in
 * ListenToMessage, which hands them to the helpers. Choosing a folder or an agent changes just a
 * text field, so the choice reaches the configuration when StoreControls runs, whereas EndMessage
 * writes a start or finish text straight into the configuration on OK. mMessageWindow is set from
 * EditMessage until EndMessage and keeps a second message window from opening. ListenToControls
 * has to find the agent menu before it can be loaded or chosen from.
 */
#include "CMiscPanel.h"

#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CMenuController.h"
#include "CMessageWindow.h"
#include "ControlUtilities.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "EditorWindowIDs.h"
#include "FileChooser.h"
#include "LDialogBox.h"
#include "LPopupButton.h"
#include "LTextEditView.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"
#include "TextEncoding.h"
#include "UserAgents.h"

#include <filesystem>

namespace
{
struct SHelpTag
{
    PaneIDT pane;
    const char* text;
};

// GetHelpTag searches this table by pane, so the order of the entries is free. A pane without an
// entry, such as kMailTo or kEditStart, gets no tag from this panel.
constexpr SHelpTag kHelpTags[] = {
    {CMiscPanel::kUserAgent,
     "You can spoof the server by specifying the user-agent string of any web browser you like."},
    {CMiscPanel::kLogFolder,
     "Enter the pathname of the location of the log file, sitemap, email addresses and cookies."},
    {CMiscPanel::kSiteMap, "Create a sitemap of all resources found."},
    {CMiscPanel::kSuffixes, "Enter the suffix (extension) of the URLs to include or exclude from the "
                            "sitemap. Suffixes include their "
                            "\"dot\", as in \".jpg\". Separate multiple values with spaces. Select a mode to "
                            "determine if the siffix is "
                            "included or excluded from the sitemap.."},
    {CMiscPanel::kIncludeAll, "Include URLs with any suffix (extension) in the sitemap."},
    {CMiscPanel::kChooseFolder, "Choose the location of the log file, sitemap, email addresses and cookies."},
    {CMiscPanel::kErrorLinks, "Log all URLs which had an associated error, and the parent URL. Error URLs "
                              "are saved in a text file in the "
                              "same location as the general log file."},
    {CMiscPanel::kGenerateLog, "Create a log of all messages displayed by the grabber."},
    {CMiscPanel::kImportAgents, "Import a list of user agents from a plain text file. The file format is a "
                                "tab delimited list of names and "
                                "agents, one per line."},
    {CMiscPanel::kEmailAddresses, "Save all email addresses Quillfin finds. Email addresses are saved in a "
                                  "text file in the same location as "
                                  "the general log file."},
    {CMiscPanel::kSuffixMode, "The interpretation of the suffixes above is determined by the mode. The mode "
                              "determines whether a URL with "
                              "a given suffix is included or excluded from the site map."},
    {CMiscPanel::kOffsiteLinks,
     "Log all offsite URLs Quillfin finds. Offsite URLs are saved in a text file in the same location as the "
     "general log file."},
    {CMiscPanel::kSiteMapFormat,
     "Select a format for the sitemap entries. An entry can be the resource title (if there is one), URL or "
     "both."},
    {CMiscPanel::kCollectPages, "Concatenate all HTML pages into one and save into the log folder."},
    {CMiscPanel::kAgentMenu,
     "Select a user agent from this popup. Use \"Import User Agents\" to change the list of user agents."},
    {CMiscPanel::kRevertAgents,
     "Remove the imported user agents and revert to the default set of user agents."},
};

// The agent menu as the settings object fills it.
class CAgentMenu : public CMenuController
{
public:
    // The pop-up is borrowed and not checked for null; LoadAgentMenu returns early without one and
    // keeps this object just for the length of the LoadUserAgents call.
    explicit CAgentMenu(LPopupButton* inPopup) : mPopup(inPopup) {}

    // Each change of the items is followed by UpdatePopupRange, so that the control's range keeps
    // step with the menu behind it.
    void DeleteAllItems() override
    {
        mPopup->GetMenu()->RemoveAllItems();
        UpdatePopupRange(mPopup);
    }
    void AppendLiteralItem(const char* inText) override
    {
        mPopup->GetMenu()->AppendItem(inText);
        UpdatePopupRange(mPopup);
    }
    // Both ways of appending end in the same literal item, so the text is handled alike whichever
    // one the caller uses.
    void AppendItem(const char* inText) override { AppendLiteralItem(inText); }
    // A request to mark an item is ignored, because LoadAgentMenu leaves the pop-up at 0 after
    // loading.
    void SetCurrentItem(SInt32) override {}

private:
    LPopupButton* mPopup;
};

// Words joined by one space, the text cut at 255 bytes.
std::string JoinWords(const CFixedStringList& inWords)
{
    std::string text;
    for (const CFixedString256& word : inWords)
    {
        if (!text.empty())
            text += ' ';
        text += word.c_str();
    }
    // The cut counts bytes and ignores word borders, so the last word of a long list can be shown
    // shortened, and StoreControls would then read it back in that form.
    return text.substr(0, 255);
}

// The reverse of JoinWords: splits at spaces, where runs of spaces and spaces at either end give
// no empty words. For " .jpg  .gif" the first word is bytes 1 to 4 and the second bytes 7 to 10,
// after which at equals the size, 11, and the loop ends.
void SplitWords(const std::string& inText, CFixedStringList& outWords)
{
    // The old words go first, so an empty or blank text leaves an empty list.
    outWords.Clear();
    std::size_t at = 0;
    while (at < inText.size())
    {
        const std::size_t from = inText.find_first_not_of(' ', at);
        // Nothing but spaces is left, so there is no further word.
        if (from == std::string::npos)
            break;
        std::size_t to = inText.find(' ', from);
        if (to == std::string::npos)
            to = inText.size();
        outWords.Append(inText.substr(from, to - from).c_str());
        at = to;
    }
}
} // namespace

CMiscPanel::CMiscPanel(LStream* inStream) : CEditConfigurationPanel(inStream) {}

void CMiscPanel::ListenToControls()
{
    ListenTo(kChooseFolder);
    ListenTo(kEditStart);
    ListenTo(kEditFinish);
    ListenTo(kImportAgents);
    ListenTo(kRevertAgents);
    // The button is only ever switched on here; without imported agents it keeps the state it
    // already has.
    if (HasImportedUserAgents())
        EnableControl(kRevertAgents, true);
    mAgentMenu = FindPaneByIDAs<LPopupButton>(kAgentMenu);
    // The menu is loaded before the panel listens to it, so filling it cannot arrive as a choice.
    LoadAgentMenu();
    ListenTo(kAgentMenu);
}

// Rebuilds the agent pop-up through a CAgentMenu adapter; used at setup and again after an import
// or a revert. Without gAppGlobals the items stay as they are, but the value is still reset.
void CMiscPanel::LoadAgentMenu()
{
    if (!mAgentMenu)
        return;
    if (gAppGlobals)
    {
        CAgentMenu menu(mAgentMenu);
        (void)gAppGlobals->LoadUserAgents(&menu);
    }
    // The menu offers agents; it shows none of them as chosen, so choosing the
    // same agent again still fills the field.
    mAgentMenu->StopBroadcasting();
    // The minimum is lowered first so that 0, which stands for no item, lies within the control's
    // range when it is set. With broadcasting off, the reset does not come back as a kAgentMenu
    // message.
    mAgentMenu->SetMinValue(0);
    mAgentMenu->SetValue(0);
    mAgentMenu->StartBroadcasting();
}

// Shows the edited settings; with no edited configuration the controls are left as they are. A
// setting added here needs its counterpart in StoreControls, or changes to it are lost.
void CMiscPanel::FillControls()
{
    const CConfiguration* edited = Edited();
    if (!edited)
        return;
    const CMiscSettings& m = edited->misc;
    SetTextField(kLogFolder, m.logFolder.c_str());
    // The log folder field becomes the target, so typing goes there first.
    MakeTarget(kLogFolder);
    SetCheckBox(kSiteMap, m.generateSiteMap);
    SetPopup(kSiteMapFormat, m.siteMapFormat);
    SetPopup(kSuffixMode, m.siteMapSuffixMode);
    SetCheckBox(kEmailAddresses, m.extractEmailAddresses);
    SetCheckBox(kCollectPages, m.collectPages);
    SetCheckBox(kGenerateLog, m.generateLog);
    SetCheckBox(kOffsiteLinks, m.offsiteLinks);
    SetCheckBox(kErrorLinks, m.errorLinks);
    SetCheckBox(kIncludeAll, m.includeAll);
    SetCheckBox(kSendNotices, m.generateEmail);
    SetTextField(kSuffixes, JoinWords(m.siteMapSuffixes));
    SetTextField(kUserAgent, m.userAgent.c_str());
    SetTextField(kMailTo, m.mailTo.c_str());
    SetTextField(kMailServer, m.mailServer.c_str());
    SetTextField(kReplyTo, m.replyTo.c_str());
}

// Copies the controls into the edited settings. Each text field is looked up first, so a layout
// that lacks the field leaves the stored value alone rather than replacing it. The start and
// finish texts are not touched here, so a message window that is still open contributes nothing.
void CMiscPanel::StoreControls()
{
    CConfiguration* edited = Edited();
    if (!edited)
        return;
    CMiscSettings& m = edited->misc;
    if (FindPaneByID(kLogFolder))
        m.logFolder.Assign(GetTextField(kLogFolder).c_str());
    m.generateSiteMap = GetCheckBox(kSiteMap, m.generateSiteMap);
    m.siteMapFormat = GetPopup(kSiteMapFormat, m.siteMapFormat);
    m.siteMapSuffixMode = GetPopup(kSuffixMode, m.siteMapSuffixMode);
    // The list is rebuilt from the text as a whole; words the user removed disappear because
    // SplitWords clears it first.
    if (FindPaneByID(kSuffixes))
        SplitWords(GetTextField(kSuffixes), m.siteMapSuffixes);
    m.includeAll = GetCheckBox(kIncludeAll, m.includeAll);
    m.extractEmailAddresses = GetCheckBox(kEmailAddresses, m.extractEmailAddresses);
    m.collectPages = GetCheckBox(kCollectPages, m.collectPages);
    m.generateLog = GetCheckBox(kGenerateLog, m.generateLog);
    m.offsiteLinks = GetCheckBox(kOffsiteLinks, m.offsiteLinks);
    m.errorLinks = GetCheckBox(kErrorLinks, m.errorLinks);
    m.generateEmail = GetCheckBox(kSendNotices, m.generateEmail);
    if (FindPaneByID(kUserAgent))
        m.userAgent.Assign(GetTextField(kUserAgent).c_str());
    if (FindPaneByID(kMailTo))
        m.mailTo.Assign(GetTextField(kMailTo).c_str());
    if (FindPaneByID(kMailServer))
        m.mailServer.Assign(GetTextField(kMailServer).c_str());
    if (FindPaneByID(kReplyTo))
        m.replyTo.Assign(GetTextField(kReplyTo).c_str());
}

void CMiscPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case kChooseFolder:
        ChooseLogFolder();
        return;
    case kAgentMenu:
        ChooseAgent();
        return;
    case kImportAgents:
        ImportAgents();
        return;
    case kRevertAgents:
        RevertAgents();
        return;
    case kEditStart:
    case kEditFinish:
        // One helper serves both buttons; the flag says whether the start or the finish text is
        // meant.
        EditMessage(inMessage == kEditStart);
        return;
    // These two come from the message window's buttons, to which EditMessage adds this panel as a
    // listener. Closing that window arrives here as Cancel too, through the click that AllowClose
    // simulates.
    case CMessageWindow::kOKID:
    case CMessageWindow::kCancelID:
        EndMessage(inMessage == CMessageWindow::kOKID);
        return;
    default:
        CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
    }
}

// Copies the chosen agent into the agent field. Item 1 is the agent held in mUserAgent, and items
// from 3 on are the entries of mUserAgentStrings counted from 0, so item 3 takes index 0 and item
// 5 index 2. Item 2, or an item past the end of the array, fills nothing.
void CMiscPanel::ChooseAgent()
{
    if (!mAgentMenu)
        return;
    const SInt32 item = mAgentMenu->GetValue();
    if (item == 1 && gAppGlobals)
        SetTextField(kUserAgent, gAppGlobals->mUserAgent.c_str());
    else if (item >= 3 && gAppGlobals && gAppGlobals->mUserAgentStrings &&
             item - 3 < CFArrayGetCount(gAppGlobals->mUserAgentStrings))
    {
        // The array keeps ownership of the string it returns, so it is not released here.
        const auto agent =
            static_cast<CFStringRef>(CFArrayGetValueAtIndex(gAppGlobals->mUserAgentStrings, item - 3));
        char text[256];
        CopyCFStringToProgramText(agent, text, sizeof text);
        SetTextField(kUserAgent, text);
    }
    // Back to no item, so that the same agent can be chosen again; silently, since the reset would
    // otherwise call this method once more.
    if (item != 0)
    {
        mAgentMenu->StopBroadcasting();
        mAgentMenu->SetValue(0);
        mAgentMenu->StartBroadcasting();
    }
}

// Lets the user pick a text file and replaces the offered agents with its contents. Cancelling, or
// a file that fails to import, returns before the menu is reloaded.
void CMiscPanel::ImportAgents()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFile;
    request.title = "Import User Agents";
    const std::optional<std::string> chosen = RunFileChooser(request);
    if (!chosen)
        return;
    // A result other than zero is an error; paramErr is reported as a file that is too large, and
    // the rest share one message.
    if (const OSErr err = ImportUserAgents(*chosen))
    {
        CFRef<CFStringRef> message(CreateStringFromUTF8OrMacRoman(
            "The user agents of \"" + UTF8ToProgramText(*chosen) + "\" could not be read."));
        RunOKAlert(message, err == paramErr ? CFSTR("The file is too large to be a list of user agents.")
                                            : CFSTR("The file could not be opened or read."));
        return;
    }
    if (mAgentMenu)
    {
        LoadAgentMenu();
        EnableControl(kRevertAgents, true);
    }
}

// Asks first and goes on only for OK; Cancel and the 'DONT' answer both leave the imported agents
// in place.
void CMiscPanel::RevertAgents()
{
    if (!CanRunModalWindows())
        return;
    // The inner block ends the dialog handler's life before the agents and the menu are changed.
    MessageT answer = msg_Nothing;
    {
        StDialogHandler dialog(kRevertUserAgentsQuestion, this);
        answer = dialog.WaitForAnswer({msg_OK, msg_Cancel, FOUR_CHAR_CODE("DONT")});
    }
    if (answer != msg_OK)
        return;
    RevertToDefaultUserAgents();
    if (mAgentMenu)
    {
        // The menu is reloaded after the revert, so it lists the default agents, and the button
        // goes off because nothing imported is left to remove.
        LoadAgentMenu();
        EnableControl(kRevertAgents, false);
    }
}

// Fills the log folder field from a folder chooser; cancelling leaves the field alone. The field
// holds program text while the chooser and the file system work with UTF-8, hence a conversion
// each way.
void CMiscPanel::ChooseLogFolder()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    request.title = "Choose the Log Folder";
    const std::string current = ProgramTextToUTF8(GetTextField(kLogFolder));
    std::error_code error;
    // The chooser starts in the present folder only if it exists. The error_code overload makes a
    // path that cannot be examined count as no directory instead of throwing.
    if (!current.empty() && std::filesystem::is_directory(current, error))
        request.folder = current;
    if (const std::optional<std::string> chosen = RunFileChooser(request))
        SetTextField(kLogFolder, UTF8ToProgramText(*chosen));
}

// Opens the message window on the start or finish text and returns without waiting; EndMessage
// completes the edit when a button reports. Nothing happens while a window is already open or when
// no configuration is edited.
void CMiscPanel::EditMessage(bool inStart)
{
    CConfiguration* edited = Edited();
    if (mMessageWindow || !edited)
        return;
    LWindow* made = LWindow::CreateWindow(kMessageEditorLayout, this);
    mMessageWindow = dynamic_cast<CMessageWindow*>(made);
    // The layout gave no window, or one of another class; in the second case it must be deleted
    // here, as nothing else will end it.
    if (!mMessageWindow)
    {
        delete made;
        return;
    }
    const CTextBuffer& text = inStart ? edited->misc.startMessage : edited->misc.finishMessage;
    if (auto* view = mMessageWindow->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID))
    {
        view->SetTextPtr(text.View());
        LCommander::SwitchTarget(view);
    }
    // The title is more than a label: EndMessage compares it with kStartTitle to learn which text
    // to write.
    mMessageWindow->SetDescriptorText(inStart ? kStartTitle : kFinishTitle);
    // Both buttons stay off while the window is open, as just one text can be edited at a time;
    // EndMessage switches them on again.
    EnableControl(kEditStart, false);
    EnableControl(kEditFinish, false);
    for (PaneIDT button : {CMessageWindow::kOKID, CMessageWindow::kCancelID})
        if (auto* control = mMessageWindow->FindPaneByIDAs<LControl>(button))
            control->AddListener(this);
    mMessageWindow->Show();
    mMessageWindow->Select();
}

// Ends the edit, storing the text if inKeep is true. The member is cleared before anything else,
// so a repeated message finds no window and returns, and GetMessageWindow no longer hands out one
// that is about to go.
void CMiscPanel::EndMessage(bool inKeep)
{
    CMessageWindow* window = mMessageWindow;
    if (!window)
        return;
    mMessageWindow = nullptr;
    CConfiguration* edited = Edited();
    // The configuration is fetched anew, since it may have gone while the window was open; the
    // text is then dropped but the window still closes.
    if (inKeep && edited)
        if (auto* view = window->FindPaneByIDAs<LTextEditView>(CMessageWindow::kTextID))
        {
            CTextBuffer& text = window->GetDescriptorText() == kStartTitle ? edited->misc.startMessage
                                                                           : edited->misc.finishMessage;
            // The length is passed explicitly, so the text is stored by its size and not up to a
            // terminator.
            text.AssignBytes(view->GetText().data(), SInt64(view->GetText().size()));
        }
    // The button that told is still busy with its click: the window goes afterwards.
    window->ScheduleCleanup();
    EnableControl(kEditStart, true);
    EnableControl(kEditFinish, true);
}

// Appends to ioText and keeps what the caller has put there; on false the text is unchanged.
Boolean CMiscPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    for (const SHelpTag& tag : kHelpTags)
        if (tag.pane == inPaneID)
        {
            ioText += tag.text;
            return true;
        }
    return false;
}
