// The log view: appends at the end, starts over instead of passing its limit,
// colours error lines red and marks itself changed once.

#include "CDirtyText.h"
#include "LCommander.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
CDirtyText MakeLog()
{
    SPaneInfo pane;
    pane.width = 300;
    pane.height = 200;
    return CDirtyText(pane, SViewInfo{});
}
} // namespace

TEST(DirtyText, AnAppendThatWouldPassTheLimitStartsTheLogOver)
{
    const struct
    {
        SInt32 before, appended;
        SInt32 after;
        bool cleared;
    } cases[] = {
        {31700, 43, 31743, false},
        {31700, 44, 44, true},
        {0, 31743, 31743, false},
        {10, 40000, 31743, true}, // alone longer than the limit: its end is kept
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.before) + " + " + std::to_string(c.appended));
        CDirtyText log = MakeLog();
        log.Insert(std::string(std::size_t(c.before), 'o').c_str(), c.before);
        std::string appended(std::size_t(c.appended), 'n');
        appended.back() = 'E';
        log.Insert(appended.data(), c.appended);
        EXPECT_EQ(log.GetTextLength(), c.after);
        EXPECT_EQ(log.GetText().front(), c.before > 0 && !c.cleared ? 'o' : 'n');
        EXPECT_EQ(log.GetText().back(), 'E');
    }
}

TEST(DirtyText, AppendsGoAtTheEndAndErrorsAreRed)
{
    CDirtyText log = MakeLog();
    log.Insert("fetched a\r", 10);
    log.SetSelectionRange(0, 3); // appends ignore the selection
    log.InsertColoured("failed b\r", 9);
    log.Insert("fetched c\r", 10);
    EXPECT_EQ(log.GetText(), "fetched a\rfailed b\rfetched c\r");
    EXPECT_EQ(log.GetColorAt(9), RGBColor{});
    EXPECT_EQ(log.GetColorAt(10), CDirtyText::kErrorColor);
    EXPECT_EQ(log.GetColorAt(18), CDirtyText::kErrorColor);
    EXPECT_EQ(log.GetColorAt(19), RGBColor{});
    SInt32 start = 0;
    SInt32 end = 0;
    log.GetSelectionRange(start, end);
    EXPECT_EQ(start, log.GetTextLength());

    // A red line that restarts the log is still red.
    log.InsertColoured(std::string(31743, 'x').c_str(), 31743);
    EXPECT_EQ(log.GetTextLength(), 31743);
    EXPECT_EQ(log.GetColorAt(0), CDirtyText::kErrorColor);
}

TEST(DirtyText, TheFirstAppendMarksTheViewChangedAndAsksForTheMenusOnce)
{
    CDirtyText log = MakeLog();
    LCommander::SetUpdateCommandStatus(false);
    EXPECT_FALSE(log.IsChanged());
    log.Insert("one\r", 4);
    EXPECT_TRUE(log.IsChanged());
    EXPECT_TRUE(LCommander::GetUpdateCommandStatus());
    LCommander::SetUpdateCommandStatus(false);
    log.Insert("two\r", 4);
    EXPECT_FALSE(LCommander::GetUpdateCommandStatus()) << "asked once";
}
