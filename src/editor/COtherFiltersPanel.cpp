/*
 * Edits the size, date, content, file type and script conditions of one filter set at a time,
 * either crawl or save. mFilterSetIndex says which, and ShownSet turns it into the set that
 * FillControls reads and StoreControls writes. A switch of the pop-up therefore has to store under
 * the old index before it changes the index and fills again. FillControls also remembers the size
 * bounds as shown, which StoreControls needs to tell an edited bound from an untouched one.
 */
#include "COtherFiltersPanel.h"

#include "CConfiguration.h"
#include "CFilterListsPanel.h"
#include "FileChooser.h"
#include "FilterFields.h"
#include "LControl.h"
#include "TextEncoding.h"

#include <filesystem>

namespace
{
struct SHelpTag
{
    PaneIDT pane;
    const char* text;
};

constexpr SHelpTag kHelpTags[] = {
    {COtherFiltersPanel::kSizeLessThan,
     "Grab (save) a URL only if its size in bytes is less than this value."},
    {COtherFiltersPanel::kSizeGreaterThan,
     "Grab (save) a URL only if its size in bytes is greater than this value."},
    {COtherFiltersPanel::kAfterDate, "Grab (save) a URL only if its modification date is after this date."},
    {COtherFiltersPanel::kBeforeDate, "Grab (save) a URL only if its modification date is before this date."},
    {COtherFiltersPanel::kContent, "Grab (save) a URL only if the content contains any of these strings."},
    {COtherFiltersPanel::kScript,
     "Run this shell script after grabbing each URL. (Refer to documentation for "
     "details on the parameters given to your script.)"},
};
} // namespace

COtherFiltersPanel::COtherFiltersPanel(LStream* inStream) : CEditConfigurationPanel(inStream) {}

void COtherFiltersPanel::ListenToControls()
{
    ListenTo(kSetPopup);
    ListenTo(kChooseScript);
    // The index and the pop-up are set together, so the panel starts on the crawl set with item 1
    // showing.
    mFilterSetIndex = kCrawlSet;
    if (LControl* popup = FindControl(kSetPopup))
    {
        // A message from this change would run SwitchSet, which stores the fields into the set
        // before anything else.
        popup->StopBroadcasting();
        popup->SetValue(1);
        popup->StartBroadcasting();
    }
}

// Points into the edited configuration, so writes through it change that configuration directly;
// null when nothing is edited.
CFilterSet* COtherFiltersPanel::ShownSet() const
{
    CConfiguration* edited = Edited();
    return edited ? &FilterSetOf(*edited, mFilterSetIndex) : nullptr;
}

void COtherFiltersPanel::FillControls()
{
    const CFilterSet* set = ShownSet();
    if (!set)
        return;
    // Text and bytes are remembered together before the fields are set, for the comparison in
    // StoreControls.
    mShownLessThan = {filter_fields::SizeText(set->sizeLessThan), set->sizeLessThan};
    mShownGreaterThan = {filter_fields::SizeText(set->sizeGreaterThan), set->sizeGreaterThan};
    SetTextField(kSizeLessThan, mShownLessThan.text);
    MakeTarget(kSizeLessThan);
    SetTextField(kSizeGreaterThan, mShownGreaterThan.text);
    SetTextField(kAfterDate, set->afterDate.c_str());
    SetTextField(kBeforeDate, set->beforeDate.c_str());
    SetTextField(kContent, filter_fields::JoinWords(set->contentQuery));
    SetTextField(kFileTypes, filter_fields::FileTypesText(set->fileTypes));
    SetTextField(kScript, set->pathToScript.c_str());
}

void COtherFiltersPanel::StoreControls()
{
    CFilterSet* set = ShownSet();
    if (!set)
        return;
    // A bound whose text is still the one shown keeps its bytes.
    const auto sizeOf = [this](PaneIDT inPane, const SShownSize& inShown)
    {
        const std::string text = GetTextField(inPane);
        // A bound of 1500 bytes whose text was left alone returns as 1500 without being parsed.
        // Retyping the shown text gives the same result, because the texts are compared and not
        // the keystrokes.
        return text == inShown.text ? inShown.bytes : filter_fields::SizeFromText(text);
    };
    if (FindPaneByID(kSizeLessThan))
        set->sizeLessThan = sizeOf(kSizeLessThan, mShownLessThan);
    if (FindPaneByID(kSizeGreaterThan))
        set->sizeGreaterThan = sizeOf(kSizeGreaterThan, mShownGreaterThan);
    if (FindPaneByID(kAfterDate))
        set->afterDate.Assign(GetTextField(kAfterDate).c_str());
    if (FindPaneByID(kBeforeDate))
        set->beforeDate.Assign(GetTextField(kBeforeDate).c_str());
    if (FindPaneByID(kContent))
        filter_fields::SplitWords(GetTextField(kContent), set->contentQuery);
    if (FindPaneByID(kFileTypes))
        filter_fields::FileTypesFromText(GetTextField(kFileTypes), set->fileTypes);
    if (FindPaneByID(kScript))
        set->pathToScript.Assign(GetTextField(kScript).c_str());
    // Runs after the last field is stored, so what it builds sees all the new values.
    set->BuildPredicates();
}

void COtherFiltersPanel::SwitchSet()
{
    // The pop-up already shows the new choice, but mFilterSetIndex still names the old set, whose
    // values are the ones in the fields.
    StoreControls();
    if (LControl* popup = FindControl(kSetPopup))
    {
        const SInt32 chosen = popup->GetValue();
        // Item 1 becomes index 2 and item 2 becomes index 3. With another value, or no pop-up, the
        // index stays and the same set is shown again.
        if (chosen == 1)
            mFilterSetIndex = kCrawlSet;
        else if (chosen == 2)
            mFilterSetIndex = kSaveSet;
    }
    FillControls();
}

void COtherFiltersPanel::ChooseScript()
{
    SFileChooserRequest request;
    request.kind = SFileChooserRequest::kChooseFile;
    request.title = "Choose the Script";
    const std::string current = ProgramTextToUTF8(GetTextField(kScript));
    std::error_code error;
    if (!current.empty())
    {
        // The chooser opens in the script's own folder: "/usr/local/run.sh" gives "/usr/local". A
        // bare "run.sh" has an empty parent, which is not absolute, so no folder is requested.
        const std::filesystem::path folder = std::filesystem::path(current).parent_path();
        if (folder.is_absolute() && std::filesystem::is_directory(folder, error))
            request.folder = folder.string();
    }
    if (const std::optional<std::string> chosen = RunFileChooser(request))
        SetTextField(kScript, UTF8ToProgramText(*chosen));
}

void COtherFiltersPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case kSetPopup:
        SwitchSet();
        return;
    case kChooseScript:
        ChooseScript();
        return;
    default:
        CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
    }
}

Boolean COtherFiltersPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    // Panes missing from the table, such as kFileTypes, fall through to false.
    for (const SHelpTag& tag : kHelpTags)
        if (tag.pane == inPaneID)
        {
            ioText += tag.text;
            return true;
        }
    return false;
}
