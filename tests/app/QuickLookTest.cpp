// The Quick Look window without a display: the preview it picks for a file (the
// file's own picture, its thumbnail, the icon of its kind), the words sheet and
// its toggle, hiding on close, a new preview at a new size, and the words of the
// latest file winning.

#include "AccessibleNames.h"
#include "CBitmapContext.h"
#include "CHierOutlineTable.h"
#include "CItemItem.h"
#include "CQuickLookWindow.h"
#include "CQuickTimeView.h"
#include "FilePreview.h"
#include "LControl.h"
#include "LWindow.h"
#include "RegisterClasses.h"
#include "ThreadManager.h"
#include "Thumbnails.h"
#include "WindowEvents.h"
#include "WindowResources.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
std::unique_ptr<CBitmapContext> Picture(SInt32 inWidth, SInt32 inHeight)
{
    auto picture = CBitmapContext::Create(inWidth, inHeight);
    picture->SetFillColor(0.2, 0.4, 0.8);
    picture->FillRect(0, 0, inWidth, inHeight);
    return picture;
}

SImageRect Shown(const CQuickLookWindow& inWindow)
{
    const auto* well = inWindow.GetWindow()->FindPaneByIDAs<CQuickTimeView>(CQuickLookWindow::kImageWellID);
    SImageRect bounds;
    if (well && well->GetImage())
        well->GetImage()->GetNaturalBounds(bounds);
    return bounds;
}

class QuickLook : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterClasses();
        InstallWindowResources();
        mWindow = std::make_unique<CQuickLookWindow>();
        ASSERT_NE(mWindow->GetWindow(), nullptr);
    }
    void TearDown() override
    {
        SetFileIconSource(nullptr);
        mWindow.reset();
    }

    fs::path Write(const std::string& inName, const std::string& inBytes)
    {
        const fs::path path = mSandbox.Root() / inName;
        std::ofstream(path, std::ios::binary) << inBytes;
        return path;
    }
    void WaitForWords()
    {
        ASSERT_TRUE(YieldUntil([&] { return !mWindow->IsFindingWords(); }, 30s));
    }

    testing_support::Sandbox mSandbox;
    std::unique_ptr<CQuickLookWindow> mWindow;
};
} // namespace

TEST_F(QuickLook, TheWindowStartsHiddenWithTheProgramsIcon)
{
    EXPECT_FALSE(mWindow->GetWindow()->IsVisible());
    EXPECT_GT(Shown(*mWindow).Width(), 0);
    EXPECT_FALSE(mWindow->IsWordsSheetVisible());
}

TEST_F(QuickLook, APreviewIsTheFilesPictureElseItsThumbnailElseTheIconOfItsKind)
{
    std::vector<SInt32> askedSides;
    SetFileIconSource(
        [&](const std::string&, SInt32 inSide)
        {
            askedSides.push_back(inSide);
            return Picture(inSide, inSide)->EncodePNG();
        });

    // A picture shows itself.
    const fs::path png = Write("photo.png", std::string());
    ASSERT_TRUE(Picture(300, 200)->EncodePNG().size() > 0);
    {
        const std::vector<UInt8> bytes = Picture(300, 200)->EncodePNG();
        std::ofstream(png, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    mWindow->SetFile(png.string());
    EXPECT_EQ(Shown(*mWindow).Width(), 300);
    EXPECT_TRUE(mWindow->GetWindow()->IsVisible());
    EXPECT_EQ(mWindow->GetWindow()->GetDescriptorText(), "photo.png");
    EXPECT_EQ(AccessibleNameOf(*mWindow->GetWindow()->FindPaneByID(CQuickLookWindow::kImageWellID)),
              "Preview of photo.png");

    // A page with a thumbnail in the desktop's cache shows the thumbnail.
    const fs::path page = Write("page.html", "<p>words</p>");
    ASSERT_EQ(WriteThumbnail(page.string(), kThumbnailLargeSide, *Picture(256, 100)), noErr);
    mWindow->SetFile(page.string());
    EXPECT_EQ(Shown(*mWindow).Width(), 256);
    EXPECT_TRUE(askedSides.empty());

    // Without one, the icon of its kind at the well's size.
    const fs::path notes = Write("notes.txt", "plain words");
    mWindow->SetFile(notes.string());
    ASSERT_EQ(askedSides.size(), 1u);
    EXPECT_EQ(askedSides[0], 520); // the well is 520 by 540
    EXPECT_EQ(Shown(*mWindow).Width(), 520);

    // A bigger window asks for a bigger preview.
    Rect bounds;
    mWindow->GetWindow()->GetGlobalBounds(bounds);
    mWindow->GetWindow()->PlatformBoundsChanged(
        MakeRect(bounds.left, bounds.top, bounds.right + 100, bounds.bottom + 100),
        kWindowBoundsChangeUserResize | kWindowBoundsChangeSizeChanged);
    ASSERT_EQ(askedSides.size(), 2u);
    EXPECT_EQ(askedSides[1], 620);
    WaitForWords();
}

TEST_F(QuickLook, WithoutAnyPreviewTheWellKeepsItsPictureAndTheWindowStaysHidden)
{
    const SImageRect before = Shown(*mWindow);
    mWindow->SetFile(Write("notes.txt", "plain words").string());
    EXPECT_EQ(Shown(*mWindow), before);
    EXPECT_FALSE(mWindow->GetWindow()->IsVisible());
    // Its words are still found.
    WaitForWords();
    EXPECT_EQ(mWindow->GetWords(), "plain\nwords\n");
}

TEST_F(QuickLook, TheWordsSheetTogglesAndFollowsTheLatestFile)
{
    mWindow->GetWindow()->Show();
    EXPECT_EQ(mWindow->ProcessCommand(FOUR_CHAR_CODE("othr")), eventNotHandledErr);
    EXPECT_EQ(mWindow->ProcessCommand(CQuickLookWindow::kToggleWordsCommand), noErr);
    EXPECT_TRUE(mWindow->IsWordsSheetVisible());
    // The sheet's Done sends the same command.
    mWindow->GetWindow()->FindPaneByIDAs<LControl>(FOUR_CHAR_CODE("DONE"))->SimulateHotSpotClick(1);
    EXPECT_FALSE(mWindow->IsWordsSheetVisible());

    // Alphabetically by UTF-16, a word a line.
    mWindow->SetFile(Write("a.txt", "web Grab grab \xC3\xA9t\xC3\xA9 web").string());
    WaitForWords();
    EXPECT_EQ(mWindow->GetWords(), "Grab\ngrab\nweb\n\xC3\xA9t\xC3\xA9\n");

    // Two files in a row: the later one's words stay, whatever ends first.
    mWindow->SetFile(Write("b.txt", "first").string());
    mWindow->SetFile(Write("c.txt", "second").string());
    WaitForWords();
    EXPECT_EQ(mWindow->GetWords(), "second\n");

    // A file without words empties the sheet.
    mWindow->SetFile(Write("empty.txt", "").string());
    WaitForWords();
    EXPECT_EQ(mWindow->GetWords(), "");
    // A missing file changes nothing.
    mWindow->SetFile((mSandbox.Root() / "missing.txt").string());
    EXPECT_FALSE(mWindow->IsFindingWords());
}

TEST_F(QuickLook, AWindowDeletedByOthersIsNotDeletedAgain)
{
    delete mWindow->GetWindow();
    EXPECT_EQ(mWindow->GetWindow(), nullptr);
    mWindow->SetFile(Write("notes.txt", "words").string());
    EXPECT_FALSE(mWindow->IsFindingWords());
    EXPECT_EQ(mWindow->ProcessCommand(CQuickLookWindow::kToggleWordsCommand), noErr);
}

TEST_F(QuickLook, ClosingHidesTheWindowAndAClickedResultShowsItsFile)
{
    SetFileIconSource([](const std::string&, SInt32 inSide) { return Picture(inSide, inSide)->EncodePNG(); });
    const fs::path file = Write("found.txt", "found words");
    mWindow->SetFile(file.string());
    ASSERT_TRUE(mWindow->GetWindow()->IsVisible());
    LWindow* window = mWindow->GetWindow();
    window->AttemptClose();
    EXPECT_EQ(mWindow->GetWindow(), window);
    EXPECT_FALSE(window->IsVisible());
    WaitForWords();

    // The start-up's window takes the clicks of the search results.
    gQuickLookWindow = mWindow.release();
    StartQuickLook();
    CResultFileEntry entry;
    entry.file = FSRef{file.string()};
    entry.name.Assign("found.txt");
    CItemItem row(entry);
    const CHierOutlineTable::QuickLookHandler& handler = CHierOutlineTable::GetQuickLookHandler();
    ASSERT_TRUE(handler);
    handler(file.string());
    EXPECT_TRUE(gQuickLookWindow->GetWindow()->IsVisible());
    EXPECT_EQ(gQuickLookWindow->GetPath(), file.string());
    mWindow.reset(gQuickLookWindow);
    WaitForWords();
    EXPECT_EQ(mWindow->GetWords(), "found\nwords\n");
}
