#pragma once
// The running log of the grabber windows, registered as 'Dtxt': a styled text
// view that is only ever appended to, that starts over rather than grow past
// kMaxLength characters, and whose appended lines may be red (download errors).
// The first append marks it changed and asks for the menus' status again.

#include "LTextEditView.h"

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class CDirtyText : public LTextEditView
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Dtxt");
    static constexpr SInt32 kMaxLength = 31743;
    static constexpr RGBColor kErrorColor{65000, 0, 0};

    explicit CDirtyText(LStream* inStream);
    CDirtyText(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);

    // Appends at the end (wherever the selection is): when the text would pass
    // kMaxLength it is cleared first; a text longer than that alone keeps its end.
    void Insert(const char* inText, SInt32 inLength, const RGBColor* inStyle = nullptr,
                Boolean inRefresh = true) override;
    // Appends as Insert does, then colours the appended characters red.
    virtual void InsertColoured(const char* inText, SInt32 inLength, const RGBColor* inStyle = nullptr,
                                Boolean inRefresh = true);

    // Appends the texts in order, ending with the text that one Insert of each
    // would leave, but changes the view once: what an earlier start-over would
    // drop is never shown. With inStartOver the log is emptied first.
    void InsertTexts(const std::vector<std::string>& inTexts, bool inStartOver = false);
    // Where appending the texts one at a time to a log of inLength characters
    // last starts it over: the index of the first text that stays, and whether
    // the log was emptied before it.
    static std::pair<std::size_t, bool> LastStartOver(SInt32 inLength,
                                                      const std::vector<std::string>& inTexts);

    Boolean IsChanged() const { return mChanged; }

protected:
    // The first change marks the view and asks for the menus' command status.
    void UserChangedText() override;

private:
    // Where the append began; -1 when it failed.
    SInt32 Append(const char* inText, SInt32 inLength, const RGBColor* inStyle, Boolean inRefresh);

    bool mChanged = false;
};
