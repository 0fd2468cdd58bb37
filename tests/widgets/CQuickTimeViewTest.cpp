// The picture view, headless: nothing drawn before a picture is set, each setter
// replacing the picture with one redraw, and the drawing: the well and the
// picture, 8 pixels outside the frame.

#include "TableWindowFixture.h"

#include "CBitmapContext.h"
#include "LPaneObserver.h"
#include "RecordingCanvas.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <vector>

using testing_support::RecordingCanvas;

namespace
{
// Counts each pane's notices of changes.
class CountingObserver : public LPaneObserver
{
public:
    void PaneChanged(LPane* inPane) override
    {
        if (inPane == mWatched)
            ++mNotices;
    }
    void PaneDeleted(LPane*) override {}
    void UpdateNow() override {}
    LPane* mWatched = nullptr;
    int mNotices = 0;
};

std::vector<UInt8> PNGOf(SInt32 inWidth, SInt32 inHeight)
{
    auto picture = CBitmapContext::Create(inWidth, inHeight);
    picture->SetFillColor(0, 0.5, 1);
    picture->FillRect(0, 0, inWidth, inHeight);
    return picture->EncodePNG();
}
using PictureViewTest = testing_support::TableWindowFixture;
} // namespace

TEST_F(PictureViewTest, DrawsOnlyOnceItHasAPicture)
{
    auto* view = Pane<CQuickTimeView>(7);
    ASSERT_NE(view, nullptr);
    RecordingCanvas before;
    view->Draw(before);
    EXPECT_TRUE(before.mCalls.empty()); // not even the well

    testing_support::Sandbox sandbox;
    const std::vector<UInt8> png = PNGOf(50, 20);
    const auto path = sandbox.Root() / "p.png";
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));

    CountingObserver observer;
    observer.mWatched = view;
    view->TakePendingChanges();
    LPane::SetObserver(&observer);
    view->SetImageFile(FSRef{path.string()});
    LPane::SetObserver(nullptr);
    EXPECT_EQ(observer.mNotices, 1);
    EXPECT_EQ(view->TakePendingChanges(), UInt32(kPaneRedrawNeeded));
    ASSERT_NE(view->GetImage(), nullptr);
    EXPECT_TRUE(view->GetImage()->IsOK());

    RecordingCanvas canvas;
    view->Draw(canvas);
    const auto pixels = canvas.Calls("pixels");
    ASSERT_EQ(pixels.size(), 1u);
    Rect frame;
    view->CalcLocalFrameRect(frame);
    EXPECT_EQ(pixels[0].point, (Point{SInt16(frame.top - 8), SInt16(frame.left - 8)}));
    EXPECT_EQ(pixels[0].width, 100 + 16);
    EXPECT_EQ(pixels[0].height, 80 + 16);
    EXPECT_EQ(view->GetDrawingOutset(), 8);

    Handle data = NewHandleFromData(png.data(), SInt64(png.size()));
    view->SetImageHandle(data);
    DisposeHandle(data);
    EXPECT_NE(view->GetImage(), nullptr);
    EXPECT_TRUE(view->GetImage()->IsOK());
    view->SetImageResource("NoSuchPicture", "png");
    EXPECT_FALSE(view->GetImage()->IsOK()); // a source with no picture: only the well
    RecordingCanvas well;
    view->Draw(well);
    EXPECT_EQ(well.Calls("pixels").size(), 1u);
}
