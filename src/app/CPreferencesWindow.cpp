/*
 * Runs the preferences window: it shows stored settings in the controls and writes changes back.
 * Tables pair panes with preference keys, so FillControls, ListenToMessage and StoreControl handle
 * most controls by walking them. Switches, choices, popups and patterns are stored when their
 * message arrives, while the mail and network fields wait for StoreOnClose. mFilling silences
 * messages while the window sets its own controls. One instance is tracked in sInstance, through
 * which the free functions at the end find the open window.
 */
#include "CPreferencesWindow.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CExporterInfo.h"
#include "CFPreferences.h"
#include "CFixedStringList.h"
#include "ConfigurationFiles.h"
#include "CoreFoundation.h"
#include "EditorLinks.h"
#include "FileChooser.h"
#include "HelpBook.h"
#include "Keychain.h"
#include "LApplication.h"
#include "LCheckBox.h"
#include "LCommander.h"
#include "LEditText.h"
#include "LLittleArrows.h"
#include "LMenu.h"
#include "LPopupButton.h"
#include "LPushButton.h"
#include "LStaticText.h"
#include "LTabsControl.h"
#include "Preferences.h"
#include "StandardAlert.h"
#include "TextEncoding.h"
#include "WindowEvents.h"

#include <array>
#include <memory>

#include <sys/stat.h>

// Set by the constructor and cleared by the destructor; null means that no preferences window is
// open.
CPreferencesWindow* CPreferencesWindow::sInstance = nullptr;

namespace
{
// A checkbox kept as the text "true" or "false". mDefault is what the box shows while the key is
// absent; showing it does not store it.
struct SSwitch
{
    PaneIDT mPane;
    MessageT mCommand; // 0: none (shown only)
    const char* mKey;
    bool mDefault;
};
// Lookups by pane and by command stop at the first match, so both must be unique among the rows.
// StoreControl also tests some of these pane numbers directly, so renumbering a pane means
// changing it there too.
constexpr SSwitch kSwitches[] = {
    {1028, FOUR_CHAR_CODE("OTXT"), "OnlySearchTextFiles", true},
    {1029, FOUR_CHAR_CODE("Ared"), "AutoRedirect", false},
    {1030, FOUR_CHAR_CODE("Gste"), "GenerateSitemap", false},
    {1034, FOUR_CHAR_CODE("Fuqs"), "FixUnquotedAbsoluteSrcURLs", true},
    {1033, FOUR_CHAR_CODE("ObwL"), "OpenBatchWindowOnLaunch", false},
    {1035, FOUR_CHAR_CODE("rBch"), "RestoreBatch", true},
    {1046, FOUR_CHAR_CODE("RNMe"), "RenameDuplicates", false},
    {1047, FOUR_CHAR_CODE("ISaR"), "IncludeSearchArguments", false},
    {1042, FOUR_CHAR_CODE("CbOI"), "ClearBatchOnImport", true},
    {1043, FOUR_CHAR_CODE("CGdf"), "CreateGoogleDownloadFolder", true},
    {1036, FOUR_CHAR_CODE("gHyp"), "GrabAllHyperlinks", false},
    {1032, FOUR_CHAR_CODE("FulM"), "FullGrabCurrentMenuItems", false},
    {999, FOUR_CHAR_CODE("LNCH"), "Preview", false},
    {1013, FOUR_CHAR_CODE("FLAT"), "Flatten When Saving", true},
    {1016, FOUR_CHAR_CODE("Igrr"), "Media Grabber Relink and Remap", false},
    {1039, FOUR_CHAR_CODE("MGIP"), "Media Grabber Import iPhoto", false},
    {1015, FOUR_CHAR_CODE("Chkd"), "Check File Modification Dates", false},
    {1023, FOUR_CHAR_CODE("Stay"), "Stay In Folder", false},
    {1024, FOUR_CHAR_CODE("Oimg"), "Open Image File", false},
    // Stored like the others, so the box does what it shows.
    {1041, FOUR_CHAR_CODE("SAci"), "Should Add Custom Icon", false},
    {1051, FOUR_CHAR_CODE("OWBL"), "Only Save Webloc", false},
    {1045, FOUR_CHAR_CODE("uuDF"), "Use URL Disk File", false},
    {1050, FOUR_CHAR_CODE("PgNE"), "Pause Grabber On Network Error", false},
    {1044, FOUR_CHAR_CODE("WARC"), "Create Webarchive", false},
    {1005, FOUR_CHAR_CODE("DISP"), "Display Help Tags", true},
    {1008, FOUR_CHAR_CODE("ALIS"), "Create Aliases", true},
};

// A control whose value is stored as a decimal number. The default is used when filling the
// control.
struct SChoice
{
    PaneIDT mPane;
    MessageT mCommand;
    const char* mKey;
    SInt32 mDefault;
};
constexpr SChoice kChoices[] = {
    {1000, FOUR_CHAR_CODE("PWHR"), "Preview In", 1},
    {1037, FOUR_CHAR_CODE("bFnM"), "Download Filename", 1},
    {1031, FOUR_CHAR_CODE("GURL"), "GetURLOpens", 1},
    {1040, FOUR_CHAR_CODE("Gpgs"), "Google Pages", 5},
    {1012, FOUR_CHAR_CODE("ONLY"), "Media Grabber Levels", 1},
};
constexpr MessageT kBatchImagingCommand = FOUR_CHAR_CODE("bIFt");
constexpr MessageT kDefaultConfigurationCommand = FOUR_CHAR_CODE("CONF");
constexpr const char* kBatchImagingKey = "BatchImagingFormat";
// The two pattern fields' message: both are stored whenever either changes.
constexpr MessageT msg_PatternChanged = FOUR_CHAR_CODE("SPAT");

// The format of batch imaging is kept as a property-list string.
std::string CopyStringPreference(const char* inKey)
{
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, inKey, kCFStringEncodingUTF8));
    CFRef<CFPropertyListRef> value(CFPreferencesCopyAppValue(key, kCFPreferencesCurrentApplication));
    // The type is checked before the cast, since a property list value need not be a string;
    // another type reads as empty, like an absent key.
    if (!value || CFGetTypeID(value) != kCFStringTypeID)
        return {};
    return static_cast<CFStringRef>(value.Get())->UTF8();
}

void SetStringPreference(const char* inKey, const std::string& inValue)
{
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, inKey, kCFStringEncodingUTF8));
    CFRef<CFStringRef> value(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(inValue.data()),
                                                     CFIndex(inValue.size()), kCFStringEncodingUTF8, false));
    // No string can be made from bytes that are not valid UTF-8; the stored value is then left as
    // it was.
    if (!value)
        return;
    CFPreferencesSetAppValue(key, value.Get(), kCFPreferencesCurrentApplication);
    // Writes the change out now instead of leaving it in the preferences cache.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

// A text field that is stored when the window closes. In the mail table mDigits decides whether
// DigitsKeyFilter is installed; the network fields get the filter regardless.
struct STextField
{
    PaneIDT mPane;
    const char* mKey;
    bool mDigits;
    const char* mStoredAtOpen; // stored and shown when absent; null: shown empty
};
constexpr STextField kMailFields[] = {
    {1017, "Mail Server", false, nullptr},    {1018, "Mail Server Port", true, nullptr},
    {1022, "Mail Period", true, nullptr},     {1019, "Username", false, nullptr},
    {1021, "Mail Recipient", false, nullptr},
};
// FillControls assigns mStoredAtOpen to a std::string, so it must not be null in this table. The
// same three numbers stand again as fallbacks in StoreOnClose and should be changed together.
constexpr STextField kNetworkFields[] = {
    {1025, "Network Timeout", true, "15"},
    {1026, "Message Retries", true, "0"},
    {1027, "Message Retries Interval", true, "3"},
};

// Indexed by tab number minus one, so the order must follow the tabs and there must be a text for
// each tab up to kTabCount.
constexpr const char* kTabHelpTags[] = {
    "Configure Quillfin's Previewer, Batch Downloader and other behaviors.",
    "Configure Quillfin to automatically check for updates when the program launches.",
    "Specify the default media grabber behavior.",
    "Configure Quillfin to turn help tags on/off and specify their delay.",
    "Configure Quillfin to create aliases to downloaded files in a convenient location.",
    "Specify program defaults.",
    "Specify settings for email notifications of download progress.",
    "Specify settings for grabbing.",
};

// The text of a preference, absent or not.
std::pair<bool, std::string> ReadPreference(const char* inKey)
{
    // The returned array belongs to the caller; unique_ptr with char[] frees it with delete[].
    std::unique_ptr<char[]> value(GetPreference(inKey));
    // The flag lets callers tell an absent key, which may call for a default, from one stored as
    // empty text.
    if (!value)
        return {false, {}};
    return {true, value.get()};
}

void Store(const char* inKey, const std::string& inValue)
{
    // SetPreference takes the value before the key, the reverse of this helper's order.
    SetPreference(inValue.c_str(), inKey);
}

// Backspace and digits pass; a 0 into an empty field and every other key are
// refused with a beep.
SInt16 DigitsKeyFilter(ControlRef inControl, SInt16* /*ioKeyCode*/, SInt16* ioCharCode,
                       UInt16* /*ioModifiers*/)
{
    const SInt16 character = *ioCharCode;
    if (character == char_Backspace)
        return kControlKeyFilterPassKey;
    // If the control is not an edit field the cast gives null, and a 0 is then let through because
    // its text cannot be checked.
    const auto* field = dynamic_cast<const LEditText*>(inControl);
    if (character >= '0' && character <= '9' && !(character == '0' && field && field->GetText().empty()))
        return kControlKeyFilterPassKey;
    SysBeep(30);
    return kControlKeyFilterBlockKey;
}

// The number a field holds, or inEmpty when it holds none.
SInt32 FieldNumber(const std::string& inText, SInt32 inEmpty)
{
    // inEmpty stands for empty text alone; text that starts with a non-digit gives 0.
    if (inText.empty())
        return inEmpty;
    SInt64 value = 0;
    for (const char c : inText)
    {
        if (c < '0' || c > '9')
            break;
        // Capping at each digit keeps the next step within 64 bits however long the text is:
        // "99999999999" ends at 2147483647. Reading stops at the first non-digit, so "12a" gives
        // 12.
        value = std::min<SInt64>(value * 10 + (c - '0'), 0x7FFFFFFF);
    }
    return SInt32(value);
}

std::string ExtensionOfItem(const std::string& inItem)
{
    // Cuts a popup item back to its extension: "png (PNG image)" gives "png". An item without " ("
    // is returned whole.
    const std::size_t space = inItem.find(" (");
    return space == std::string::npos ? inItem : inItem.substr(0, space);
}
} // namespace

CPreferencesWindow::CPreferencesWindow(LStream* inStream) : GGrayscaleWindow(inStream)
{
    sInstance = this;
}

CPreferencesWindow::~CPreferencesWindow()
{
    // Must run here, while the window's panes still exist, because it reads the text fields; the
    // base class destructor comes later.
    StoreOnClose();
    if (mConfigurationsHandler)
        RemoveConfigurationsChangedHandler(mConfigurationsHandler);
    // Cleared only if it still points here, so that destroying an older window does not make a
    // newer one unfindable.
    if (sInstance == this)
        sInstance = nullptr;
}

// Tabs count from 1 and the table from 0, so tab 1 reads entry 0. A number out of range gets the
// placeholder text instead of a read outside the table.
const char* CPreferencesWindow::TabHelpTag(SInt16 inTab)
{
    return inTab >= 1 && inTab <= kTabCount ? kTabHelpTags[inTab - 1] : "Uh oh!";
}

void CPreferencesWindow::FinishCreateSelf()
{
    GGrayscaleWindow::FinishCreateSelf();
    mTabs = FindPaneByIDAs<LTabsControl>(kTabControlID);
    // The controls are filled before the handler below is registered, so a change notice finds a
    // window that is already set up.
    FillControls();
    // The configurations window tells of every change to the configuration files.
    mConfigurationsHandler = AddConfigurationsChangedHandler([] { UpdatePreferencesWindow(); });

    // Opening hides every pane, then shows the tab stored last.
    SInt16 tab = SInt16(GetNumberPreference("Last Preference Pane", 1, 1));
    // The number comes from stored preferences and is used to compute a pane ID, so a value
    // outside the tabs falls back to the first.
    if (tab < 1 || tab > kTabCount)
        tab = 1;
    // Tab n owns the pane kFirstTabPaneID + n - 1, so the panes need consecutive IDs in tab order.
    for (SInt16 n = 1; n <= kTabCount; ++n)
        if (LPane* pane = FindPaneByID(kFirstTabPaneID + n - 1))
            pane->Hide();
    mCurrentTab = tab;
    if (mTabs)
    {
        // The tab is set with messages silenced and before listening starts, as mCurrentTab and
        // the visible pane are set directly here.
        mFilling = true;
        mTabs->SetValue(tab);
        mFilling = false;
        mTabs->AddListener(this);
    }
    if (LPane* pane = FindPaneByID(kFirstTabPaneID + tab - 1))
        pane->Show();
}

void CPreferencesWindow::FillControls()
{
    // Setting a control can broadcast a message; while this is true ListenToMessage drops it, so
    // filling the window does not store values back.
    mFilling = true;
    if (auto* help = FindPaneByIDAs<LPushButton>(kHelpButtonID))
        help->AddListener(this);

    for (const PaneIDT id : {kStartPatternFieldID, kEndPatternFieldID})
        if (auto* field = FindPaneByIDAs<LEditText>(id))
        {
            field->SetText(ReadPreference(id == kStartPatternFieldID ? "StartPattern" : "EndPattern").second);
            field->AddListener(this);
        }

    for (const STextField& entry : kMailFields)
        if (auto* field = FindPaneByIDAs<LEditText>(entry.mPane))
        {
            field->SetText(ReadPreference(entry.mKey).second);
            if (entry.mDigits)
                field->SetControlKeyFilter(&DigitsKeyFilter);
        }
    if (auto* password = FindPaneByIDAs<LEditText>(kPasswordFieldID))
    {
        const std::string server = ReadPreference("Mail Server").second;
        const std::string user = ReadPreference("Username").second;
        CFixedString256 found;
        // A keychain entry is found by server and user name together, so without both there is
        // nothing to look up and the field is left alone.
        if (!server.empty() && !user.empty() &&
            FindKeychainPassword(server.c_str(), user.c_str(), found) == errSecSuccess)
            password->SetText(found.View());
        password->SetAccessibleName("Password");
    }

    for (const SSwitch& entry : kSwitches)
        if (auto* box = FindPaneByIDAs<LControl>(entry.mPane))
        {
            const auto [present, value] = ReadPreference(entry.mKey);
            // A stored value other than "false" counts as on, even empty text; the table's default
            // applies only when the key is absent.
            box->SetValue(present ? value != "false" : entry.mDefault);
            box->AddListener(this);
        }
    for (const SChoice& entry : kChoices)
        if (auto* choice = FindPaneByIDAs<LControl>(entry.mPane))
        {
            choice->SetValue(GetNumberPreference(entry.mKey, entry.mDefault, entry.mDefault));
            choice->AddListener(this);
        }
    // The choice of where to preview is usable only while the Preview box (999) is on.
    // StoreControl repeats this when the box changes.
    if (auto* previewIn = FindPaneByIDAs<LControl>(1000))
    {
        const LControl* preview = FindPaneByIDAs<LControl>(999);
        if (preview && preview->GetValue())
            previewIn->Enable();
        else
            previewIn->Disable();
    }
    FillBatchImagingPopup();

    for (const STextField& entry : kNetworkFields)
        if (auto* field = FindPaneByIDAs<LEditText>(entry.mPane))
        {
            auto [present, value] = ReadPreference(entry.mKey);
            // An absent setting is stored at once with its default, for example "15" for the
            // timeout. A key stored as empty text counts as present and is shown empty.
            if (!present)
            {
                value = entry.mStoredAtOpen;
                Store(entry.mKey, value);
            }
            field->SetText(value);
            field->SetControlKeyFilter(&DigitsKeyFilter);
        }

    // Help tags: the delay in whole seconds.
    const SInt32 delay = GetNumberPreference("Tag Delay", 2, 0);
    if (auto* arrows = FindPaneByIDAs<LLittleArrows>(kTagDelayArrowsID))
    {
        arrows->SetValue(delay);
        arrows->AddListener(this);
    }
    if (auto* text = FindPaneByIDAs<LStaticText>(kTagDelayTextID))
        text->SetDescriptorText(std::to_string(delay));

    if (auto* text = FindPaneByIDAs<LStaticText>(kAliasesFolderTextID))
    {
        auto [present, location] = ReadPreference(kPrefAliasesFolderLocation);
        // The fallback folder is shown but not stored, so the preference stays absent until a
        // folder is chosen.
        if (!present && gAppGlobals)
            location = std::string(gAppGlobals->mGrabbedFilesPath.View());
        text->SetDescriptorText(location);
    }
    if (auto* choose = FindPaneByIDAs<LPushButton>(1010))
        choose->AddListener(this);

    RebuildConfigurationPopup();
    if (auto* popup = FindPaneByIDAs<LPopupButton>(kDefaultConfigurationPopupID))
        popup->AddListener(this);
    mFilling = false;
}

// The items are the exporters in table order, then web archive, then PDF. ListenToMessage relies
// on PDF being last, so new items must go before it.
void CPreferencesWindow::FillBatchImagingPopup()
{
    auto* popup = FindPaneByIDAs<LPopupButton>(kBatchImagingPopupID);
    if (!popup)
        return;
    LMenu* menu = popup->GetMenu();
    menu->RemoveAllItems();
    for (const CExporterInfo& exporter : LoadGraphicsExporters())
        menu->AppendItem(exporter.mExtension + " (" + exporter.mDescription + ")");
    menu->AppendItem("webarchive (Web Archive)");
    menu->AppendItem("pdf (Portable Document Format)");
    // A minimum of 0 allows the state with no item selected, used when nothing is stored or the
    // stored format is not in the menu.
    popup->SetMinValue(0);
    popup->SetMaxValue(menu->CountItems());
    SInt16 selected = 0;
    const std::string stored = CopyStringPreference(kBatchImagingKey);
    // With exporters png, jpeg and pdf the menu has five items; a stored "PDF" matches items 3 and
    // 5, and 5 is selected, the item that stores "PDF".
    if (!stored.empty())
        for (SInt16 item = 1; item <= menu->CountItems(); ++item)
            if (EqualsNoCase(ExtensionOfItem(menu->GetItemText(item)), stored))
                selected = item; // the last such item wins
    popup->SetValue(selected);
    popup->AddListener(this);
}

// Runs both while the window is filled and whenever the configuration files change, so it rebuilds
// the menu from nothing and selects the stored name again.
void CPreferencesWindow::RebuildConfigurationPopup()
{
    auto* popup = FindPaneByIDAs<LPopupButton>(kDefaultConfigurationPopupID);
    if (!popup)
        return;
    // The earlier state is restored at the end instead of false, because FillControls calls this
    // with mFilling already true and still has work to do.
    const bool filling = mFilling;
    mFilling = true;
    LMenu* menu = popup->GetMenu();
    menu->RemoveAllItems();
    menu->AppendItem(kDefaultConfigurationName);
    CFixedStringList names;
    ListConfigurationNames(names);
    std::vector<std::string> shown;
    names.Walk(
        [&](auto& inName)
        {
            std::string name(inName.c_str());
            // Names starting with a dot, which mark hidden files, are left out, as are empty ones.
            if (!name.empty() && name[0] != '.')
                shown.push_back(std::move(name));
        });
    // The separator is added only when names follow it, so the menu does not end in a bare line.
    if (!shown.empty())
        menu->AppendItem("-");
    for (const std::string& name : shown)
        menu->AppendItem(name);
    popup->SetMinValue(1);
    popup->SetMaxValue(menu->CountItems());

    const auto [present, wanted] = ReadPreference("Default Configuration");
    // An absent preference selects item 1, the default configuration. A stored name starts from 0
    // and is searched for; if no item matches, the popup's value is not set here.
    SInt16 selected = present ? SInt16(0) : SInt16(1);
    if (present)
        for (SInt16 item = 1; item <= menu->CountItems() && !selected; ++item)
            if (!menu->GetItems()[std::size_t(item - 1)].IsSeparator() &&
                EqualsNoCase(menu->GetItemText(item), wanted))
                selected = item;
    if (selected)
        popup->SetValue(selected);
    mFilling = filling;
}

// Switching takes two passes when there is a tab control. The first call changes the control's
// value, whose message leads ListenToMessage to call this again; the values then agree and the
// second pass swaps the panes. Without a tab control the panes are swapped directly.
void CPreferencesWindow::SelectTab(SInt16 inTab)
{
    if (inTab < 1 || inTab > kTabCount)
        return;
    if (mTabs && mTabs->GetValue() != inTab)
    {
        mTabs->SetValue(inTab); // broadcasts: ListenToMessage switches the pane
        return;
    }
    if (inTab == mCurrentTab)
        return;
    // mCurrentTab still names the old tab here, so it must be updated only after this pane is
    // hidden.
    if (LPane* pane = FindPaneByID(kFirstTabPaneID + mCurrentTab - 1))
        pane->Hide();
    if (LPane* pane = FindPaneByID(kFirstTabPaneID + inTab - 1))
        pane->Show();
    mCurrentTab = inTab;
}

// Stores the present value of one switch or choice, found by its pane. A pane that is in neither
// table, or not in the window, is ignored.
void CPreferencesWindow::StoreControl(PaneIDT inPaneID)
{
    const auto* control = FindPaneByIDAs<LControl>(inPaneID);
    if (!control)
        return;
    for (const SSwitch& entry : kSwitches)
        if (entry.mPane == inPaneID)
        {
            const bool on = control->GetValue() != 0;
            Store(entry.mKey, on ? "true" : "false");
            // These three settings also have a copy in the program's globals, updated here so that
            // the running program and the stored preference agree.
            if (gAppGlobals)
            {
                if (inPaneID == 1029)
                    gAppGlobals->mAutoRedirect = on;
                else if (inPaneID == 1005)
                    gAppGlobals->mDisplayHelpTags = on;
                else if (inPaneID == 1008)
                    gAppGlobals->mCreateAliases = on;
            }
            // This switch concerns menu items, so the commands' status is marked for updating.
            if (inPaneID == 1032)
                LCommander::SetUpdateCommandStatus(true);
            if (inPaneID == 999)
                if (auto* previewIn = FindPaneByIDAs<LControl>(1000))
                {
                    if (on)
                        previewIn->Enable();
                    else
                        previewIn->Disable();
                }
            return;
        }
    for (const SChoice& entry : kChoices)
        if (entry.mPane == inPaneID)
        {
            Store(entry.mKey, std::to_string(control->GetValue()));
            return;
        }
}

// Sorts messages by who handles them: special controls first, then the switch and choice tables,
// and the base class for what is left. While mFilling is true everything is dropped, including
// msg_Update.
void CPreferencesWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (mFilling)
        return;
    if (inMessage == msg_Update)
    {
        RebuildConfigurationPopup();
        return;
    }
    if (inMessage == msg_TabChanged)
    {
        // The control already holds the new tab here, so SelectTab goes straight to swapping the
        // panes.
        if (mTabs)
            SelectTab(SInt16(mTabs->GetValue()));
        return;
    }
    if (inMessage == msg_TagDelay)
    {
        if (const auto* arrows = FindPaneByIDAs<LLittleArrows>(kTagDelayArrowsID))
        {
            const SInt32 seconds = arrows->GetValue();
            Store("Tag Delay", std::to_string(seconds));
            if (auto* text = FindPaneByIDAs<LStaticText>(kTagDelayTextID))
                text->SetDescriptorText(std::to_string(seconds));
            // The arrows count seconds while the call takes milliseconds: 2 becomes 2000.
            HMSetTagDelay(seconds * 1000);
        }
        return;
    }
    if (inMessage == msg_ChooseAliasesFolder)
    {
        ChooseAliasesFolder();
        return;
    }
    if (inMessage == FOUR_CHAR_CODE("HELP"))
    {
        OpenHelpPage("PreferencesWindow.html");
        return;
    }
    if (inMessage == kBatchImagingCommand)
    {
        if (const auto* popup = FindPaneByIDAs<LPopupButton>(kBatchImagingPopupID))
        {
            const SInt16 item = popup->GetCurrentMenuItem();
            const SInt16 count = popup->GetMenu()->CountItems();
            // Item 0 means that nothing is selected; the stored format is then left unchanged.
            if (item >= 1 && item <= count)
            {
                // The last item is stored as "PDF" in capitals; the others give their extension,
                // such as "png" or "webarchive". Readers of this key must therefore ignore case.
                const std::string extension =
                    item == count ? std::string("PDF") : ExtensionOfItem(popup->GetMenu()->GetItemText(item));
                SetStringPreference(kBatchImagingKey, extension);
            }
        }
        return;
    }
    if (inMessage == kDefaultConfigurationCommand)
    {
        if (const auto* popup = FindPaneByIDAs<LPopupButton>(kDefaultConfigurationPopupID))
        {
            const SInt16 item = popup->GetCurrentMenuItem();
            // The item's text is itself the stored value, which RebuildConfigurationPopup later
            // compares with the menu, ignoring case.
            if (item >= 1 && item <= popup->GetMenu()->CountItems())
                Store("Default Configuration", popup->GetMenu()->GetItemText(item));
        }
        return;
    }
    if (inMessage == msg_PatternChanged)
    {
        StorePatterns();
        return;
    }
    // The message names the command, not the control, so the table supplies the pane whose value
    // StoreControl then reads.
    for (const SSwitch& entry : kSwitches)
        if (entry.mCommand == inMessage)
        {
            StoreControl(entry.mPane);
            return;
        }
    for (const SChoice& entry : kChoices)
        if (entry.mCommand == inMessage)
        {
            StoreControl(entry.mPane);
            return;
        }
    GGrayscaleWindow::ListenToMessage(inMessage, ioParam);
}

Boolean CPreferencesWindow::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    if (inPaneID == kTabControlID)
    {
        // The tag is appended to the caller's text and describes the tab now shown, not the one
        // under the pointer.
        ioText += TabHelpTag(mCurrentTab);
        return true;
    }
    return GGrayscaleWindow::GetHelpTag(inPaneID, ioText);
}

void CPreferencesWindow::StorePatterns()
{
    const auto* start = FindPaneByIDAs<LEditText>(kStartPatternFieldID);
    const auto* end = FindPaneByIDAs<LEditText>(kEndPatternFieldID);
    // A field missing from the window leaves its preference as it was instead of storing empty
    // text over it.
    if (end)
        Store("EndPattern", end->GetText());
    if (start)
        Store("StartPattern", start->GetText());
}

void CPreferencesWindow::ChooseAliasesFolder()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFolder;
    request.title = "Choose the Aliases Folder";
    // When the chooser returns no path, neither the shown folder nor the stored one changes.
    if (const std::optional<std::string> chosen = RunFileChooser(request))
        SetAliasesFolder(*chosen);
}

void CPreferencesWindow::SetAliasesFolder(const std::string& inPath)
{
    auto* text = FindPaneByIDAs<LStaticText>(kAliasesFolderTextID);
    struct stat info;
    // The empty test must come first, as it guards the look at the first character. Only absolute
    // paths of existing folders pass; stat follows links, so a link to a folder passes too.
    // Otherwise the error text is shown and the stored folder stays.
    if (inPath.empty() || inPath[0] != '/' || ::stat(inPath.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    {
        if (text)
            text->SetDescriptorText(kAliasesFolderErrorText);
        return;
    }
    // Converted only after the check, because stat needs the path as the file system knows it; the
    // converted text is what is shown and stored.
    const std::string path = UTF8ToProgramText(inPath);
    if (text)
        text->SetDescriptorText(path);
    Store(kPrefAliasesFolderLocation, path);
}

void CPreferencesWindow::StoreOnClose()
{
    if (mClosed)
        return;
    // Set before the work starts, so a second call stores nothing again.
    mClosed = true;
    Store("Last Preference Pane", std::to_string(mCurrentTab));
    const auto text = [this](PaneIDT inPane) -> std::string
    {
        const auto* field = FindPaneByIDAs<LEditText>(inPane);
        return field ? field->GetText() : std::string();
    };
    // The pane is checked first because the helper above returns empty text for a missing field,
    // which would overwrite the stored setting.
    for (const STextField& entry : kNetworkFields)
        if (FindPaneByID(entry.mPane))
            Store(entry.mKey, text(entry.mPane));
    if (gAppGlobals)
    {
        // An emptied field is stored as empty text, yet the running program gets the fallback: a
        // blank timeout counts as 15 here.
        gAppGlobals->mNetworkTimeout = FieldNumber(text(1025), 15);
        gAppGlobals->mMessageRetries = FieldNumber(text(1026), 0);
        gAppGlobals->mMessageRetriesInterval = FieldNumber(text(1027), 3);
    }
    for (const STextField& entry : kMailFields)
        if (FindPaneByID(entry.mPane))
            Store(entry.mKey, text(entry.mPane));
    const std::string server = text(1017);
    const std::string user = text(1019);
    const std::string password = text(kPasswordFieldID);
    // The keychain entry is written only when server, user and password are all filled in, so a
    // blank password field writes no entry.
    if (!server.empty() && !user.empty() && !password.empty())
    {
        std::string reason;
        // A failure is logged with its reason, if the globals exist to log it, and does not stop
        // the window from closing.
        if (StoreKeychainPassword(server.c_str(), user.c_str(), password.c_str(), &reason) != errSecSuccess &&
            gAppGlobals)
            gAppGlobals->WriteLogLine(("The mail password could not be stored: " + reason).c_str());
    }
}

CPreferencesWindow* OpenPreferencesWindow()
{
    // An open window is brought forward instead of building a second one. A new one registers
    // itself in its constructor, so the next call finds it here.
    if (CPreferencesWindow* open = CPreferencesWindow::GetInstance())
    {
        open->Select();
        return open;
    }
    auto* window = CreateWindowOrThrow<CPreferencesWindow>(
        CPreferencesWindow::kResourceID, LApplication::GetApplication(), "OpenPreferencesWindow");
    window->Show();
    window->Select();
    return window;
}

void ShowPreferencesWindow()
{
    // A new window opens on the tab stored last; this then moves it, or a window already open, to
    // the first tab.
    OpenPreferencesWindow()->SelectTab(1);
}

void UpdatePreferencesWindow()
{
    // The message is delivered by a direct call, not a broadcast. With no window open there is
    // nothing to do, as the next one reads the names when it is filled.
    if (CPreferencesWindow* open = CPreferencesWindow::GetInstance())
        open->ListenToMessage(CPreferencesWindow::msg_Update, nullptr);
}
