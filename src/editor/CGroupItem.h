#pragma once
// A folder's row in the bookmark table: the folder icon and its name in bold.
// Every folder row can open (an empty one shows nothing when it does); opening
// makes rows for the folder's bookmarks and subfolders, sorted by the table.
#include "LEditableOutlineItem.h"
#include "LListener.h"
#include <string>

class CBookmarkGroup;
class CHierBookmarkTable;

class CGroupItem : public LEditableOutlineItem, public LListener
{
public:
    static constexpr UInt32 kKind = FOUR_CHAR_CODE("Grup");

    // inHolder: the folder that holds this folder; null at the top level.
    CGroupItem(CBookmarkGroup* inHolder, CBookmarkGroup* inGroup, CHierBookmarkTable* inTable);

    UInt32 GetKind() const { return mKind; }
    const std::string& GetText() const { return mText; }
    const std::string& GetConfigurationText() const { return mConfigurationText; }
    void SetConfigurationText(const std::string& inText) { mConfigurationText = inText; }
    CBookmarkGroup* GetHolder() const { return mHolder; }
    CBookmarkGroup* GetGroup() const { return mGroup; }

    Boolean CanExpand() const override { return true; }
    LInPlaceEditField* StartInPlaceEdit(const STableCell& inCell) override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    void ExpandSelf() override;
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override;
    void DoubleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;
    // A click on the text of the selected row edits it in place.
    void SingleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;

private:
    UInt32 mKind = kKind;
    std::string mText;
    CHierBookmarkTable* mTable;
    std::string mConfigurationText;
    CBookmarkGroup* mHolder;
    CBookmarkGroup* mGroup;
};
