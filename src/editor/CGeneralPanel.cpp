/*
 * Moves the crawl's main settings between the working configuration and the controls of one editor
 * tab. FillControls copies the configuration that Edited() supplies into the controls and
 * StoreControls copies it back, so a user's change stays in the controls until it is stored. In
 * between, ListenToMessage routes a control's message to the folder chooser, the hosts sheet or
 * ApplyRule. ApplyRule may set as well as enable the dependent controls, while AlignEnabledStates,
 * the last step of filling, only enables or disables.
 */
#include "CGeneralPanel.h"

#include "CConfiguration.h"
#include "CEditConfigurationWindow.h"
#include "FileChooser.h"
#include "TextEncoding.h"

#include <array>
#include <filesystem>
#include <utility>

namespace
{
// Ties a help text to a pane ID. The text points at a string literal, so an entry owns nothing and
// stays valid as long as the program runs.
struct SHelpTag
{
    PaneIDT pane;
    const char* text;
};

// GetHelpTag scans this table from the top and stops at the first match, so a second entry for a
// pane would not be reached. kCrawlSecondary and kDownloadFolder have no entry and get no text
// from it.
constexpr SHelpTag kHelpTags[] = {
    {CGeneralPanel::kDirectoryDepth, "Maximum number of URL pathname components."},
    {CGeneralPanel::kLinkDepth, "Stop at this level."},
    {CGeneralPanel::kPause, "Number of seconds to pause between requests."},
    {CGeneralPanel::kYieldRate,
     "The yield rate is the number of processed URLs before Quillfin yields to other active processes. "
     "Higher "
     "numbers correspond to faster processing. If you set this value to 1 Quillfin yields after each URL is "
     "processed."},
    {CGeneralPanel::kTimeout,
     "Abort the request if the server does not respond after this number of seconds."},
    {CGeneralPanel::kSave, "If checked all downloaded URLs will be saved to disk."},
    {CGeneralPanel::kSecondaryDomains,
     "If checked Quillfin will grab any URL whose first level host domain matches that of the starting URL, "
     "for example both www.example.com and images.example.com."},
    {CGeneralPanel::kRemoveJavaScript, "If checked all JavaScript will be removed from downloaded files. "
                                       "This can improve navigation of certain "
                                       "downloaded sites."},
    {CGeneralPanel::kCookies,
     "Send back cookies set by the server. Turning this feature on results in better downloads. Cookies are "
     "saved in a property list in the same location as the log file."},
    {CGeneralPanel::kCheckDates, "If checked Quillfin will compare the modification date of the URL to that "
                                 "of a corresponding file on disk "
                                 "to see if it needs to be updated."},
    {CGeneralPanel::kServerContentType, "If checked Quillfin will insert the content type returned by the "
                                        "server into the HTML header using a meta "
                                        "tag."},
    {CGeneralPanel::kIgnoreDynamic,
     "If checked Quillfin will bypass any URL which contains path ($) or search (?) arguments."},
    {CGeneralPanel::kGrabOffsite, "If checked Quillfin will grab URLs not on the root domain of the starting "
                                  "URL. (Quillfin will not crawl "
                                  "these URLs.)"},
    {CGeneralPanel::kHosts,
     "Edit the list of allowed hosts when grabbing offsite URLs. Leave blank to allow all hosts. An offsite "
     "host is any host whose first level domain is different from that of the starting URL."},
    {CGeneralPanel::kRemapURLs,
     "If checked fix downloaded document URLs that refer to dynamic content, i.e. contain path and/or search "
     "arguments, by renaming the URLs in the downloaded document using UUID's."},
    {CGeneralPanel::kRemapPHP, "Remaps all URLs with \"php,\" \"php3,\" or \"phtml\" extensions to disk "
                               "files with \"html\" extensions. "
                               "This may improve navigability of the downloaded files."},
    {CGeneralPanel::kRelink,
     "If checked fix downloaded document URLs which are fully qualified (\"http://...\"), specified relative "
     "to root (\"/...\") or directories  so that they reference the correct resource on disk."},
    {CGeneralPanel::kCheckRedirection,
     "If checked resolve URLs which may be subject to re-direction because they are directories or "
     "correspond "
     "to the server's index role, i.e. ambiguous. This will slow processing."},
    {CGeneralPanel::kRemapSecondary,
     "If checked fix downloaded document URLs not on the starting URL's host so that they reference the "
     "correct resource on disk."},
    {CGeneralPanel::kExtensionFromMIME,
     "If checked fix downloaded document URLs by setting the suffix of the UUID filename using the MIME type "
     "specified in the server's response header."},
    {CGeneralPanel::kAlwaysUseExtension,
     "Always set the suffix of the UUID filename to this value (results in faster processing.)"},
    {CGeneralPanel::kExtension, "Enter the suffix to used when the corresponding checkbox is checked."},
    {CGeneralPanel::kIndexName,
     "Specify the file name of URLs which have no name, i.e. correspond to the server's index role."},
    {CGeneralPanel::kChooseFolder, "Navigate to choose the sites download location."},
};

// The boxes whose changes run a rule.
constexpr std::array kRuleBoxes = {
    CGeneralPanel::kSecondaryDomains,   CGeneralPanel::kRemapURLs, CGeneralPanel::kExtensionFromMIME,
    CGeneralPanel::kAlwaysUseExtension, CGeneralPanel::kRelink,    CGeneralPanel::kGrabOffsite};
} // namespace

CGeneralPanel::CGeneralPanel(LStream* inStream) : CEditConfigurationPanel(inStream) {}

// The boxes listened to must agree with the cases of ListenToMessage and ApplyRule; a box left out
// here would change without its rule running. Controls without a rule need no listening, since
// StoreControls reads them when it runs.
void CGeneralPanel::ListenToControls()
{
    ListenTo(kChooseFolder);
    ListenTo(kHosts);
    for (PaneIDT box : kRuleBoxes)
        ListenTo(box);
}

// Master boxes are set before the boxes that depend on them, because setting a box can run its
// rule and overwrite its dependents. With remapURLs on and alwaysUseExtension off, the rule of
// kRemapURLs may tick kAlwaysUseExtension, and the later line for that box then puts the
// configured off back. Set in the reverse order, the configured value could be lost.
void CGeneralPanel::FillControls()
{
    const CConfiguration* edited = Edited();
    if (!edited)
        return;
    const CConfiguration& c = *edited;
    SetNumberField(kDirectoryDepth, c.directoryDepth);
    MakeTarget(kDirectoryDepth);
    SetNumberField(kLinkDepth, c.linkDepth);
    SetNumberField(kPause, c.pauseSeconds);
    SetNumberField(kYieldRate, c.yieldQuantum);
    SetNumberField(kTimeout, c.timeout);
    // The setting is a number but the box has two states: 1 shows as ticked, any other value as
    // not ticked.
    SetCheckBox(kSave, c.saveAction == 1);
    SetCheckBox(kSecondaryDomains, c.allowSecondaryDomains);
    SetCheckBox(kRemoveJavaScript, c.removeJavaScript);
    SetCheckBox(kCookies, c.useCookies);
    SetCheckBox(kCheckDates, c.checkFileModificationDates);
    SetCheckBox(kServerContentType, c.useServerContentType);
    SetCheckBox(kIgnoreDynamic, c.ignoreDynamicURLs);
    SetCheckBox(kGrabOffsite, c.grabOffsiteURLs);
    SetCheckBox(kRemapURLs, c.remapURLs);
    SetCheckBox(kRemapPHP, c.remapAllPHP);
    SetCheckBox(kRelink, c.relinkURLs);
    SetCheckBox(kCheckRedirection, c.checkForRedirection);
    SetCheckBox(kRemapSecondary, c.remapSecondaryDomains);
    SetCheckBox(kCrawlSecondary, c.crawlSecondaryDomains);
    SetCheckBox(kExtensionFromMIME, c.setExtensionFromContentType);
    SetCheckBox(kAlwaysUseExtension, c.alwaysUseExtension);
    // The texts set last win over what the rules put into the extension field.
    SetTextField(kExtension, c.extension.c_str());
    SetTextField(kIndexName, c.indexFilename.c_str());
    SetTextField(kExtension, c.extension.c_str());
    SetTextField(kDownloadFolder, c.localPath.c_str());
    // Comes after the last value, since the rules that ran during filling saw the boxes half set.
    AlignEnabledStates();
}

// The inverse of FillControls, and it does nothing without a working copy. Numbers and boxes are
// read with their present setting as the default, so the setting is also what remains when a
// control gives no value of its own.
void CGeneralPanel::StoreControls()
{
    CConfiguration* edited = Edited();
    if (!edited)
        return;
    CConfiguration& c = *edited;
    c.directoryDepth = GetNumberField(kDirectoryDepth, c.directoryDepth);
    c.linkDepth = GetNumberField(kLinkDepth, c.linkDepth);
    c.pauseSeconds = GetNumberField(kPause, c.pauseSeconds);
    c.yieldQuantum = GetNumberField(kYieldRate, c.yieldQuantum);
    c.timeout = GetNumberField(kTimeout, c.timeout);
    // Writes back just 1 or 0, so a saveAction other than 1 becomes 0 here even if the box was not
    // touched.
    c.saveAction = GetCheckBox(kSave, c.saveAction == 1) ? 1 : 0;
    c.allowSecondaryDomains = GetCheckBox(kSecondaryDomains, c.allowSecondaryDomains);
    c.removeJavaScript = GetCheckBox(kRemoveJavaScript, c.removeJavaScript);
    c.useCookies = GetCheckBox(kCookies, c.useCookies);
    c.checkFileModificationDates = GetCheckBox(kCheckDates, c.checkFileModificationDates);
    c.useServerContentType = GetCheckBox(kServerContentType, c.useServerContentType);
    c.ignoreDynamicURLs = GetCheckBox(kIgnoreDynamic, c.ignoreDynamicURLs);
    c.grabOffsiteURLs = GetCheckBox(kGrabOffsite, c.grabOffsiteURLs);
    c.remapURLs = GetCheckBox(kRemapURLs, c.remapURLs);
    c.remapAllPHP = GetCheckBox(kRemapPHP, c.remapAllPHP);
    c.relinkURLs = GetCheckBox(kRelink, c.relinkURLs);
    c.checkForRedirection = GetCheckBox(kCheckRedirection, c.checkForRedirection);
    c.remapSecondaryDomains = GetCheckBox(kRemapSecondary, c.remapSecondaryDomains);
    c.crawlSecondaryDomains = GetCheckBox(kCrawlSecondary, c.crawlSecondaryDomains);
    c.setExtensionFromContentType = GetCheckBox(kExtensionFromMIME, c.setExtensionFromContentType);
    c.alwaysUseExtension = GetCheckBox(kAlwaysUseExtension, c.alwaysUseExtension);
    // The text getters take no default, so a field must exist in the panel before its text
    // replaces the setting. The same holds for the two fields below.
    if (FindPaneByID(kExtension))
        c.extension.Assign(GetTextField(kExtension).c_str());
    if (FindPaneByID(kIndexName))
        c.indexFilename.Assign(GetTextField(kIndexName).c_str());
    if (FindPaneByID(kDownloadFolder))
        c.localPath.Assign(GetTextField(kDownloadFolder).c_str());
    c.useRobotsTxt = false; // no control shows it
}

// Controls report with their pane ID as the message, which is why pane constants serve as cases
// and the message can be handed to ApplyRule as the box. The box's new state is not taken from
// ioParam; ApplyRule reads it from the control.
void CGeneralPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case kChooseFolder:
        ChooseDownloadFolder();
        return;
    case kHosts:
        if (CEditConfigurationWindow* editor = GetEditWindow())
            editor->OpenHostsSheet();
        return;
    case kSecondaryDomains:
    case kRemapURLs:
    case kExtensionFromMIME:
    case kAlwaysUseExtension:
    case kRelink:
    case kGrabOffsite:
        ApplyRule(inMessage);
        return;
    default:
        CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
    }
}

// Runs after the box has changed, so its state read here is the new one; a box that cannot be
// found counts as off. The rule goes by the box alone and leaves the configuration untouched until
// StoreControls.
void CGeneralPanel::ApplyRule(PaneIDT inBox)
{
    const bool on = GetCheckBox(inBox, false);
    switch (inBox)
    {
    case kSecondaryDomains:
        EnableControl(kRemapSecondary, on);
        EnableControl(kCrawlSecondary, on);
        // Switching the master off also clears both dependents, so that no disabled box is stored
        // as on. Switching it on leaves them for the user to tick.
        if (!on)
        {
            SetCheckBox(kRemapSecondary, false);
            SetCheckBox(kCrawlSecondary, false);
        }
        return;
    case kRemapURLs:
        // A panel without the MIME box lacks this group of suffix controls, so the rule has
        // nothing to do.
        if (!FindPaneByID(kExtensionFromMIME))
            return;
        EnableControl(kExtensionFromMIME, on);
        EnableControl(kRemapPHP, on);
        EnableControl(kExtension, on);
        EnableControl(kAlwaysUseExtension, on);
        if (on)
        {
            // Remapping starts with the fixed suffix as its source, and a suffix is put in if the
            // field is empty.
            SetCheckBox(kAlwaysUseExtension, true);
            ExtensionWhenEmpty();
        }
        else
        {
            // The order matters: clearing the MIME box can run its own rule, which ticks
            // kAlwaysUseExtension. Clearing that box second leaves both off.
            SetCheckBox(kExtensionFromMIME, false);
            SetCheckBox(kAlwaysUseExtension, false);
        }
        return;
    case kExtensionFromMIME:
        // The MIME type and the fixed suffix exclude each other. Ticking MIME unticks and disables
        // the fixed choice; unticking MIME enables and ticks it, with a default suffix if the
        // field is empty.
        EnableControl(kExtension, !on);
        EnableControl(kAlwaysUseExtension, !on);
        SetCheckBox(kAlwaysUseExtension, !on);
        if (!on)
            ExtensionWhenEmpty();
        return;
    case kAlwaysUseExtension:
        // Switching off disables the suffix field but keeps its text, so the same suffix is there
        // when the box is ticked again.
        EnableControl(kExtension, on);
        if (on)
            ExtensionWhenEmpty();
        return;
    case kRelink:
        EnableControl(kCheckRedirection, on);
        if (!on)
            SetCheckBox(kCheckRedirection, false);
        return;
    case kGrabOffsite:
        EnableControl(kHosts, on);
        return;
    default:
        return;
    }
}

// Needed because a rule runs on a change, while a box whose filled value equals its old one may
// report none. It sets no box and no text, so a stored combination that the rules would not
// produce is still shown as it was stored.
void CGeneralPanel::AlignEnabledStates()
{
    const bool secondary = GetCheckBox(kSecondaryDomains, false);
    EnableControl(kRemapSecondary, secondary);
    EnableControl(kCrawlSecondary, secondary);
    if (FindPaneByID(kExtensionFromMIME))
    {
        const bool remap = GetCheckBox(kRemapURLs, false);
        const bool mime = GetCheckBox(kExtensionFromMIME, false);
        EnableControl(kExtensionFromMIME, remap);
        EnableControl(kRemapPHP, remap);
        EnableControl(kAlwaysUseExtension, remap && !mime);
        // The suffix field needs three conditions. With remap on, MIME off and Always off, the
        // Always box is enabled but the field is not; with remap and MIME both on, neither is.
        EnableControl(kExtension, remap && !mime && GetCheckBox(kAlwaysUseExtension, false));
    }
    EnableControl(kCheckRedirection, GetCheckBox(kRelink, false));
    EnableControl(kHosts, GetCheckBox(kGrabOffsite, false));
}

// Keeps a suffix the user has typed; kDefaultExtension goes in only when the field exists and is
// empty.
void CGeneralPanel::ExtensionWhenEmpty()
{
    if (FindPaneByID(kExtension) && GetTextField(kExtension).empty())
        SetTextField(kExtension, kDefaultExtension);
}

// Changes just the text field; the configuration gets the folder when StoreControls runs. The
// field holds program text while the chooser works in UTF-8, hence a conversion each way.
void CGeneralPanel::ChooseDownloadFolder()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    request.title = "Choose the Download Folder";
    const std::string current = ProgramTextToUTF8(GetTextField(kDownloadFolder));
    std::error_code error;
    // The error_code overload reports a bad or unreadable path as false instead of throwing. The
    // chooser then opens without a starting folder from here.
    if (!current.empty() && std::filesystem::is_directory(current, error))
        request.folder = current;
    // No result leaves the field as it was.
    if (const std::optional<std::string> chosen = RunFileChooser(request))
        SetTextField(kDownloadFolder, UTF8ToProgramText(*chosen));
}

// Appends to ioText instead of replacing it, so text the caller has already put there is kept. A
// pane without an entry leaves ioText unchanged and returns false.
Boolean CGeneralPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    for (const SHelpTag& tag : kHelpTags)
        if (tag.pane == inPaneID)
        {
            ioText += tag.text;
            return true;
        }
    return false;
}
