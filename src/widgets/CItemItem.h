#pragma once
// A file row of the search-results outline: name (with the file's icon), size in
// bytes and last-modified date, on a light gray band. A click shows the file in
// the Quick Look window (when there is one); a double click opens it with its
// default application.

#include "CResultFolderNode.h"
#include "FSRef.h"
#include "Icons.h"
#include "LOutlineItem.h"

class CItemItem : public LOutlineItem
{
public:
    // The band behind a file row.
    static constexpr RGBColor kBandColor{0xDDDD, 0xDDDD, 0xDDDD};

    explicit CItemItem(const CResultFileEntry& inEntry);
    ~CItemItem() override;

    const FSRef& GetFile() const { return mFile; }
    std::string GetNameText() const { return PStringToText(mName); }
    std::string GetSizeText() const { return PStringToText(mSize); }
    std::string GetDateText() const { return PStringToText(mDate); }
    // The file's icon (looked up on first use); null when the lookup gives none.
    IconRef GetIcon();
    // What a screen reader says: the name, the size in bytes ("1000 bytes"), the date.
    std::string GetAccessibleText(const STableCell& inCell, const Rect& inCellRect) override;

protected:
    void GetDrawContentsSelf(const STableCell& inCell, SOutlineDrawContents& ioContents) override;
    void DrawRowAdornments(LCanvas& inCanvas, const Rect& inRowRect) override;
    void SingleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;
    void DoubleClick(const STableCell& inCell, const SMouseDownEvent& inMouseDown,
                     const SOutlineDrawContents& inContents, Boolean inHitText) override;

private:
    Str255 mName;
    Str255 mSize;
    Str255 mDate;
    // The file's icon (ours; none when the lookup gave none). Finder labels have no
    // counterpart here, so a row keeps none.
    IconRef mIcon = nullptr;
    bool mIconLookedUp = false;
    FSRef mFile;
};
