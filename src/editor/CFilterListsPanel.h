#pragma once
// The base of the Negative and Positive filters panels: eight text fields
// (panes 1 to 8), each one word list of the filter set the pop-up 'fTYP'
// chooses (1 grab, 2 crawl, 3 save). Switching the set stores the fields into
// the set shown so far, then fills them from the one chosen, so edits of
// every set reach the working copy. The MIME-type field (pane 8) with its
// caption (18) and note (26) is hidden for the grab set, whose URLs have no
// MIME type yet; its list is still filled and stored, unchanged.

#include "CEditConfigurationPanel.h"
#include "CFilterSet.h"

#include <array>

class CFilterListsPanel : public CEditConfigurationPanel
{
public:
    static constexpr PaneIDT kSetPopup = FOUR_CHAR_CODE("fTYP");
    static constexpr PaneIDT kMimeField = 8;
    static constexpr PaneIDT kMimeCaption = 18;
    static constexpr PaneIDT kMimeNote = 26;
    static constexpr SInt32 kGrabSet = 1;
    static constexpr SInt32 kCrawlSet = 2;
    static constexpr SInt32 kSaveSet = 3;

    // The word list of each field (pane i + 1).
    using ListTable = std::array<CFixedStringList CFilterSet::*, 8>;

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    // The set shown: 1 grab, 2 crawl, 3 save.
    SInt32 GetFilterSetIndex() const { return mFilterSetIndex; }

protected:
    CFilterListsPanel(LStream* inStream, const ListTable& inLists);

    void ListenToControls() override;
    void FillControls() override;

private:
    CFilterSet* ShownSet() const;
    void ShowMimeField(bool inShown);
    void SwitchSet();

    const ListTable& mLists;
    SInt32 mFilterSetIndex = kGrabSet;
};

// The filter set of that number (1 grab, 2 crawl, 3 save) in the configuration.
CFilterSet& FilterSetOf(CConfiguration& inConfiguration, SInt32 inIndex);
