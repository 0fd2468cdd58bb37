#pragma once
// The Other filters panel ('OTHP', the editor's tab 5, description 2105): the
// size bounds (in thousands of bytes), dates, content words, file types and
// script of the crawl or save filter set, chosen with the pop-up 'fTYP'
// (1 crawl, 2 save). Switching the set stores the fields into the set shown
// so far first. The script chooser puts the chosen file's path into the
// field; only the path is stored, and the crawl gives the script its values
// as arguments. A size bound is written back only when its text was changed,
// so a bound that is no whole number of thousands survives the panel.

#include "CEditConfigurationPanel.h"

#include <string>

class CFilterSet;

class COtherFiltersPanel : public CEditConfigurationPanel
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("OTHP");

    static constexpr PaneIDT kSizeLessThan = 1;
    static constexpr PaneIDT kSizeGreaterThan = 2;
    static constexpr PaneIDT kAfterDate = 3;
    static constexpr PaneIDT kBeforeDate = 4;
    static constexpr PaneIDT kContent = 5;
    static constexpr PaneIDT kScript = 6;
    static constexpr PaneIDT kFileTypes = 18;
    static constexpr PaneIDT kChooseScript = FOUR_CHAR_CODE("Cspt");
    static constexpr PaneIDT kSetPopup = FOUR_CHAR_CODE("fTYP");
    // The sets the panel offers: the crawl set (pop-up item 1) and the save set (2).
    static constexpr SInt32 kCrawlSet = 2;
    static constexpr SInt32 kSaveSet = 3;

    explicit COtherFiltersPanel(LStream* inStream);

    void StoreControls() override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;

    // The set shown: 2 crawl, 3 save.
    SInt32 GetFilterSetIndex() const { return mFilterSetIndex; }

protected:
    void ListenToControls() override;
    void FillControls() override;

private:
    CFilterSet* ShownSet() const;
    void SwitchSet();
    void ChooseScript();

    SInt32 mFilterSetIndex = kCrawlSet;
    // The size bounds as filled, with their texts.
    struct SShownSize
    {
        std::string text;
        SInt64 bytes = -1;
    };
    SShownSize mShownLessThan;
    SShownSize mShownGreaterThan;
};
