#pragma once
// A bookmark's row in the bookmark table: its site icon and URL, a search icon,
// and its configuration. A double click opens it in a grabber window (the keys
// choose which, see DoubleClick), column 2 opens the search window on its site,
// column 3 chooses its configuration (with the option key: edits it). Editing the
// URL in place files the row again in its sorted place.
#include "LEditableOutlineItem.h"
#include "LListener.h"
#include <string>

class CBookmarkGroup;
class CHierBookmarkTable;
class ConfiguredURL;

class CBookmarkItem : public LEditableOutlineItem, public LListener
{
public:
    static constexpr UInt32 kKind = FOUR_CHAR_CODE("Book");

    // inHolder: the folder that holds the bookmark; null at the top level.
    CBookmarkItem(CBookmarkGroup* inHolder, ConfiguredURL* inBookmark, CHierBookmarkTable* inTable);

    UInt32 GetKind() const { return mKind; }
    const std::string& GetText() const { return mText; }
    const std::string& GetConfigurationText() const { return mConfigurationText; }
    void SetConfigurationText(const std::string& inText) { mConfigurationText = inText; }
    CBookmarkGroup* GetHolder() const { return mHolder; }
    ConfiguredURL* GetBookmark() const { return mBookmark; }

    void DrawRowAdornments(LCanvas& inCanvas, const Rect& inRowRect) override;
    void DrawCell(LCanvas& inCanvas, const STableCell& inCell, const Rect& inCellRect) override;
    std::string GetAccessibleText(const STableCell& inCell, const Rect& inCellRect) override;
    LInPlaceEditField* StartInPlaceEdit(const STableCell& inCell) override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

    // What the double click on the cell runs with these modifier keys: a command
    // number, or 0 for the column's own action (see the .cpp).
    static SInt32 DoubleClickCommand(TableIndexT inColumn, UInt16 inModifiers);

protected:
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override;
    void DoubleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;
    // A click on the text of the selected row edits it in place.
    void SingleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;

private:
    UInt32 mKind = kKind;
    std::string mText;
    std::string mConfigurationText;
    CHierBookmarkTable* mTable;
    CBookmarkGroup* mHolder;
    ConfiguredURL* mBookmark;
};
