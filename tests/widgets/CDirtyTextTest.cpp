// The log view: appends at the end, starts over instead of passing its limit,
// colours error lines red and marks itself changed once.

#include "CDirtyText.h"
#include "LCommander.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(DirtyText, AppendingManyTextsAtOnceEndsAsAppendingThemOneByOne)
{
    // Texts sized around the limit, so that a batch starts the log over never,
    // once or many times, or begins with a text longer than the limit.
    const SInt32 limit = CDirtyText::kMaxLength;
    const struct
    {
        const char* name;
        SInt32 before;
        std::vector<SInt32> sizes;
        bool startOver;
    } cases[] = {
        {"no start-over", 100, {10, 20, 30}, false},
        {"the first text starts over", limit - 5, {10, 20}, false},
        {"a later text starts over", 0, {limit - 100, 60, 60, 30}, false},
        {"many start-overs", 500, std::vector<SInt32>(200, 700), false},
        {"a text alone longer than the limit", 0, {limit + 500, 10}, false},
        {"a long text after others", 300, {40, limit * 2, 25}, false},
        {"started over before the texts", 2000, {30, 40}, true},
        {"nothing but the start-over", 2000, {}, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<std::string> texts;
        for (std::size_t i = 0; i < c.sizes.size(); ++i)
        {
            // Each text its own letter and an end, so that a misplaced cut shows.
            std::string text(std::size_t(c.sizes[i]), char('a' + i % 26));
            text.back() = '\r';
            texts.push_back(text);
        }
        const std::string before(std::size_t(c.before), '.');
        CDirtyText oneByOne = MakeLog();
        oneByOne.Insert(before.data(), c.before);
        if (c.startOver)
        {
            oneByOne.SelectAll();
            oneByOne.LTextEditView::Insert("", 0);
        }
        for (const std::string& text : texts)
            oneByOne.Insert(text.data(), SInt32(text.size()));

        CDirtyText batch = MakeLog();
        batch.Insert(before.data(), c.before);
        (void)batch.TakeTextChange();
        batch.InsertTexts(texts, c.startOver);
        EXPECT_EQ(batch.GetText(), oneByOne.GetText());
        EXPECT_EQ(batch.CountLines(), oneByOne.CountLines());
        EXPECT_LE(batch.GetTextLength(), limit);
        SInt32 start = 0;
        SInt32 end = 0;
        batch.GetSelectionRange(start, end);
        EXPECT_EQ(start, batch.GetTextLength()) << "the insertion point stays at the end";
    }
}
