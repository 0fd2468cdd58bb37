#pragma once
// The bookmarks window ('BOOK'): the bookmark table (pane 2) under a heading of
// three resizable columns ("URL", "Search", "Configuration", widths kept in
// "Bookmark Column Widths") and a row of buttons for the table's commands, which
// follow the selection. Closing it stores "Show Bookmarks" false, so the next
// start makes no bookmarks window until the user asks for it.
#include "GGrayscaleWindow.h"
#include <array>
#include <vector>

class CHierBookmarkTable;
class CResizableHeading;
class CTextBuffer;
class LControl;

class CBookmarksWindow : public GGrayscaleWindow
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("BOOK");
    static constexpr PaneIDT kTableID = 2;
    static constexpr PaneIDT kHeadingID = FOUR_CHAR_CODE("Head");
    static constexpr SInt32 kHelpMessage = FOUR_CHAR_CODE("HELP");

    struct SButton
    {
        PaneIDT mPaneID;
        SInt32 mCommand;
        const char* mHelpTag;
    };
    static const std::array<SButton, 11>& Buttons();

    explicit CBookmarksWindow(LStream* inStream);
    ~CBookmarksWindow() override;

    CHierBookmarkTable* GetTable() const { return mTable; }
    CResizableHeading* GetHeading() const { return mHeading; }

    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    Boolean GetHelpTag(PaneIDT inPaneID, std::string& ioText) override;
    void ListenToMessage(MessageT inMessage, void* ioParam) override;
    // Each bookmark's URL and a CR, a folder's bookmarks before its subfolders'.
    void AppendBookmarkURLs(CTextBuffer& ioText) const;
    // Enables each command button as the table's command status says.
    void UpdateButtons();

    // "Bookmark Column Widths" read into up to three widths (absent: none).
    static std::vector<UInt16> ParseColumnWidths(const char* inValue);

protected:
    void FinishCreateSelf() override;

private:
    CResizableHeading* mHeading = nullptr;
    CHierBookmarkTable* mTable = nullptr;
};

// The one bookmarks window, or null (the application keeps it; the table reads it).
CBookmarksWindow* GetBookmarksWindowObject();
