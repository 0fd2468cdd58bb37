#pragma once
// The search window's results outline: one root row "Search Results", below it a
// row per volume, the folders down to each found file, and the files. The search
// thread adds each file to the result tree the table keeps (AddResult), touching
// no row; when the search ends, RefreshResults opens every row at once. Folder
// rows (CNodeItem) list their files first, then their sub-folders, each in the
// order first found. A click on a file row shows the file in the Quick Look
// window; a double click opens the file, or a folder row's folder, with its
// default application.
//
// Main thread and the cooperative threads (which never run at the same time as
// it): no lock.

#include "CFixedStringList.h"
#include "CResultFolderNode.h"
#include "LCommander.h"
#include "LOutlineTable.h"

#include <functional>
#include <string>

class CNodeItem;

class CHierOutlineTable : public LOutlineTable, public LCommander
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("CHOT");
    static constexpr UInt16 kColumnWidth = 250;
    static constexpr UInt16 kRowHeight = 20;

    // The outline table's fields; then a geometry of 250-pixel columns and
    // 20-pixel rows, a row selector, and the outline key selector and key-scroll
    // attachment. The columns come from the heading above the table.
    explicit CHierOutlineTable(LStream* inStream);
    ~CHierOutlineTable() override;

    // Empties the tree (the root keeps its name) and closes the root row.
    void ClearResults();
    // Files the entry under the folders inComponents names (volume first), making
    // the missing folders; a file already listed (same file) is not listed again.
    // Returns the folder that holds the entry.
    CResultFolderNode* AddResult(const CFixedStringList& inComponents, const CResultFileEntry& inEntry);
    // Opens the root row and every row below it.
    void RefreshResults();

    CResultFolderNode& GetRoot() { return mRoot; }
    CNodeItem* GetRootRow() const { return mRootRow; }

    // Who shows a file when its row is clicked: the Quick Look window while there
    // is one (the program sets it; without it a click shows nothing).
    using QuickLookHandler = std::function<void(const std::string& inPOSIXPath)>;
    static void SetQuickLookHandler(QuickLookHandler inHandler);
    static const QuickLookHandler& GetQuickLookHandler();

protected:
    void FinishCreateSelf() override;

private:
    CResultFolderNode mRoot;
    CNodeItem* mRootRow = nullptr;
};
