// What assistive technology hears of panes, headless: the name from the
// window's word, the pane's own label, the caption beside it (on its left on
// the same line, or just above it; not one too far away or in another view)
// or its help tag, and the caption that labels each pane.

#include "AccessibleNames.h"
#include "LCaption.h"
#include "LEditText.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LView.h"
#include "LWindow.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace
{
SPaneInfo At(PaneIDT inID, SInt32 inLeft, SInt32 inTop, SInt16 inWidth, SInt16 inHeight, LView* inSuper)
{
    return SPaneInfo{inID, inLeft, inTop, inWidth, inHeight, true, true, {}, 0, inSuper};
}

// The help tag of pane 30 only.
OSStatus HelpTags(LWindow* inWindow, Point inGlobalMouse, SInt16, SInt16& outProvided,
                  SHelpContent& ioContent)
{
    outProvided = kHMContentNotProvided;
    Point port = inGlobalMouse;
    inWindow->GlobalToPortPoint(port);
    LPane* pane = inWindow->FindDeepSubPaneContaining(port.h, port.v);
    if (!pane || pane->GetPaneID() != 30)
        return noErr;
    Rect frame;
    pane->CalcPortFrameRect(frame);
    Point topLeft{frame.top, frame.left};
    pane->PortToGlobalPoint(topLeft);
    ioContent.hotRect = Rect{topLeft.v, topLeft.h, SInt16(topLeft.v + 10), SInt16(topLeft.h + 10)};
    ioContent.text = "Pages done:";
    outProvided = kHMContentProvided;
    return noErr;
}

class AccessibleNamesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mWindow = std::make_unique<LWindow>();
        mWindow->SetHelpContentCallback(&HelpTags);
        mWindow->Show();
    }
    LWindow* W() { return mWindow.get(); }
    std::unique_ptr<LWindow> mWindow;
};
} // namespace

TEST_F(AccessibleNamesTest, FieldsAreNamedByTheCaptionBesideThemAndOnlyThatOne)
{
    new LCaption(At(1, 10, 10, 60, 20, W()), "URL:");
    auto* url = new LEditText(At(2, 74, 8, 200, 24, W()), nullptr, "http://example.com/");
    new LCaption(At(3, 10, 50, 200, 16, W()), "Download folder");
    auto* folder = new LEditText(At(4, 10, 68, 300, 24, W()), nullptr, "/tmp");
    new LCaption(At(5, 10, 110, 60, 20, W()), "Far:");
    auto* far = new LEditText(At(6, 200, 108, 100, 24, W()), nullptr, "x"); // 130 pixels right of it
    new LCaption(At(7, 400, 10, 100, 16, W()), "Shifted");
    auto* shifted = new LEditText(At(8, 440, 30, 100, 24, W()), nullptr, "y"); // above, but 40 pixels right
    auto* box = new LView(At(9, 10, 150, 300, 40, W()), SViewInfo{});
    auto* inside =
        new LEditText(At(10, 74, 2, 200, 24, box), nullptr, "z"); // the caption on its left is outside
    new LCaption(At(11, 10, 152, 60, 20, W()), "Other:");

    const struct
    {
        LPane* pane;
        const char* name;
        PaneIDT caption;
    } cases[] = {
        {url, "URL", 1},                // on its left, ':' dropped
        {folder, "Download folder", 3}, // just above it
        {far, "", 0},                   // too far away
        {shifted, "", 0},               // above, but not at its left edge
        {inside, "", 0},                // in another view
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(AccessibleNameOf(*test.pane), test.name);
        const LPane* caption = FindLabellingCaption(*test.pane);
        EXPECT_EQ(caption ? caption->GetPaneID() : 0, test.caption);
    }
    // A caption is named by what it shows, and is labelled by nothing.
    EXPECT_EQ(AccessibleNameOf(*W()->FindPaneByID(1)), "URL:");
    EXPECT_EQ(FindLabellingCaption(*W()->FindPaneByID(3)), nullptr);
}

TEST_F(AccessibleNamesTest, TheWindowsWordThenTheOwnLabelThenTheCaptionThenTheHelpTag)
{
    new LCaption(At(1, 10, 10, 100, 20, W()), "Progress");
    auto* button = new LPushButton(At(2, 114, 8, 80, 24, W()), FOUR_CHAR_CODE("GRAB"), "Start");
    auto* untitled = new LPushButton(At(3, 200, 8, 24, 24, W()), FOUR_CHAR_CODE("INFO"), "");
    auto* bar = new LProgressBar(At(30, 114, 40, 200, 16, W()), 0, 0, 100);
    new LCaption(At(4, 10, 40, 100, 16, W()), "Pages:");

    // A titled button says its title, though a caption lies on its left.
    EXPECT_EQ(AccessibleNameOf(*button), "Start");
    EXPECT_EQ(FindLabellingCaption(*button), nullptr);
    EXPECT_EQ(AccessibleNameOf(*untitled), "");
    // The caption beside the bar wins over its help tag; without it, the tag names it.
    EXPECT_EQ(AccessibleNameOf(*bar), "Pages");
    W()->FindPaneByID(4)->SetDescriptorText("");
    EXPECT_EQ(AccessibleNameOf(*bar), "Pages done");
    // The window's word wins over everything; a named caption over the one beside.
    untitled->SetAccessibleName("Show Information");
    EXPECT_EQ(AccessibleNameOf(*untitled), "Show Information");
    bar->SetLabelledBy(1);
    EXPECT_EQ(AccessibleNameOf(*bar), "Progress");
    bar->SetLabelledBy(2); // not a caption: names nothing
    EXPECT_EQ(FindLabellingCaption(*bar), nullptr);
}
