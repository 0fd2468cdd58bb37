/*
 * Edits one of a configuration's three filter sets at a time as lists of words in text fields.
 * mFilterSetIndex says which set the fields show, and both filling and storing go through it.
 * Entry i of mLists belongs to pane i + 1, so the table's order must match the pane IDs.
 */
#include "CFilterListsPanel.h"

#include "CConfiguration.h"
#include "FilterFields.h"
#include "LControl.h"

// Returns a reference into the configuration; any number other than 2 or 3 means the grab set.
CFilterSet& FilterSetOf(CConfiguration& inConfiguration, SInt32 inIndex)
{
    switch (inIndex)
    {
    case 2:
        return inConfiguration.crawlFilters;
    case 3:
        return inConfiguration.saveFilters;
    default:
        return inConfiguration.grabFilters;
    }
}

CFilterListsPanel::CFilterListsPanel(LStream* inStream, const ListTable& inLists)
    : CEditConfigurationPanel(inStream), mLists(inLists)
{
}

void CFilterListsPanel::ListenToControls()
{
    ListenTo(kSetPopup);
    mFilterSetIndex = kGrabSet;
    // The pop-up shows the set the panel starts with, whatever its description says.
    if (LControl* popup = FindControl(kSetPopup))
    {
        // Must be silent: the panel already listens, and SwitchSet would store the still unfilled
        // fields over the set.
        popup->StopBroadcasting();
        popup->SetValue(kGrabSet);
        popup->StartBroadcasting();
    }
    ShowMimeField(false);
}

CFilterSet* CFilterListsPanel::ShownSet() const
{
    CConfiguration* edited = Edited();
    return edited ? &FilterSetOf(*edited, mFilterSetIndex) : nullptr;
}

void CFilterListsPanel::FillControls()
{
    const CFilterSet* set = ShownSet();
    if (!set)
        return;
    for (std::size_t i = 0; i < mLists.size(); ++i)
        SetTextField(PaneIDT(i + 1), filter_fields::JoinWords(set->*mLists[i]));
    MakeTarget(1);
}

void CFilterListsPanel::StoreControls()
{
    CFilterSet* set = ShownSet();
    if (!set)
        return;
    bool changed = false;
    for (std::size_t i = 0; i < mLists.size(); ++i)
        if (FindPaneByID(PaneIDT(i + 1)))
        {
            filter_fields::SplitWords(GetTextField(PaneIDT(i + 1)), set->*mLists[i]);
            changed = true;
        }
    // Runs once, after all the lists are in, because the predicates are built from them.
    if (changed)
        set->BuildPredicates();
}

void CFilterListsPanel::ShowMimeField(bool inShown)
{
    for (PaneIDT pane : {kMimeCaption, kMimeField, kMimeNote})
        if (LPane* found = FindPaneByID(pane))
        {
            if (inShown)
                found->Show();
            else
                found->Hide();
        }
}

void CFilterListsPanel::SwitchSet()
{
    // Stores while the index still names the old set. Going from 2 to 3, the text lands in
    // crawlFilters, then saveFilters is shown.
    StoreControls();
    if (LControl* popup = FindControl(kSetPopup))
    {
        const SInt32 chosen = popup->GetValue();
        if (chosen >= kGrabSet && chosen <= kSaveSet)
        {
            mFilterSetIndex = chosen;
            ShowMimeField(chosen != kGrabSet);
        }
    }
    FillControls();
}

void CFilterListsPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    if (inMessage == kSetPopup)
    {
        SwitchSet();
        return;
    }
    CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
}
