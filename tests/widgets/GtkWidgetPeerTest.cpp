// The program's own controls on screen (an X server of their own): the log view
// appended to by a cooperative thread keeps the window's loop going and shows
// every line with its colour, and the link button draws its title and answers a
// real click.

#include "CDirtyText.h"
#include "CGtkPeerHost.h"
#include "CGtkTextViewPeer.h"
#include "CURLPushButton.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LAttachment.h"
#include "LListener.h"
#include "LPanePeer.h"
#include "LWindow.h"
#include "TextEncoding.h"
#include "ThreadManager.h"

#include "GtkTestFixture.h"
#include "ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtk/gtk.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace
{
// Counts the messages a broadcaster sends while it is alive. The notice of its death is left out,
// so a count of 1 stands for one real message.
struct Heard : LListener
{
    int mCount = 0;
    void ListenToMessage(MessageT inMessage, void*) override
    {
        if (inMessage != msg_BroadcasterDied)
            ++mCount;
    }
};

class GtkWidgetPeers : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        SWindowInfo info;
        info.bounds = MakeRect(100, 100, 500, 400);
        info.attributes = windAttr_TitleBar;
        mWindow = std::make_unique<LWindow>(info);
    }

    void TearDown() override
    {
        // The window goes before the fixture it was built on, the reverse of SetUp.
        mWindow.reset();
        GtkFixture::TearDown();
    }

    // The default time-out is not enough for ten thousand appends on a loaded machine.
    bool RunUntil(const std::function<bool()>& inDone, std::chrono::milliseconds inTimeout = 60s)
    {
        return GtkFixture::RunUntil(inDone, inTimeout);
    }

    // Puts the pane in mWindow through superView, so it can only be called once SetUp has made the
    // window. The ID is 1 each time, so two panes made this way in one window could not be told
    // apart by ID.
    SPaneInfo PaneIn(SInt16 inLeft, SInt16 inTop, SInt16 inWidth, SInt16 inHeight)
    {
        SPaneInfo pane;
        pane.paneID = 1;
        pane.left = inLeft;
        pane.top = inTop;
        pane.width = inWidth;
        pane.height = inHeight;
        pane.superView = mWindow.get();
        return pane;
    }

    static bool Shown(LPane* inPane) { return Mapped(inPane); }

    std::unique_ptr<LWindow> mWindow;
};
} // namespace

TEST_F(GtkWidgetPeers, TheLogViewKeepsUpWithTenThousandAppendsFromAThread)
{
    auto* log = new CDirtyText(PaneIn(10, 10, 380, 280), SViewInfo{});
    mWindow->Show();
    ASSERT_TRUE(RunUntil([&] { return Shown(log); }));
    // Read once the log is on screen, so updates made before that don't count against the appends.
    const UInt64 updatesBefore = log->GetPeer()->GetUpdateCount();

    constexpr int kLines = 10000;
    constexpr int kLinesPerTurn = 20;
    std::atomic<bool> done = false;
    (new testing_support::FunctionThread(
         [&]
         {
             // A crawl logging each page, and each failure in red.
             for (int i = 1; i <= kLines; ++i)
             {
                 // The log ends its lines with a carriage return; the comparison with GTK's buffer
                 // below turns these into newlines.
                 const std::string line = "fetched page " + std::to_string(i) + "\r";
                 if (i % 10 == 0)
                     log->InsertColoured(line.data(), SInt32(line.size()));
                 else
                     log->Insert(line.data(), SInt32(line.size()));
                 // Threads are cooperative, so the window's loop gets its turn here: 10000 / 20 =
                 // 500 times in the run.
                 if (i % kLinesPerTurn == 0)
                     YieldToAnyThread();
             }
             // Set last: the lambda holds the test's locals by reference and touches none of them
             // after this.
             done = true;
         }))
        ->Resume();
    // Counts calls of the predicate as passes of the loop. At least 10000 / 20 / 2 = 250 are
    // expected, half the thread's yields.
    int passes = 0;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            ++passes;
            return done.load();
        }));
    // The loop ran between the thread's turns, and the view was brought up to
    // date at most once a pass, not once an append.
    EXPECT_GE(passes, kLines / kLinesPerTurn / 2);
    const UInt64 updates = log->GetPeer()->GetUpdateCount() - updatesBefore;
    EXPECT_LE(updates, UInt64(passes) + 1);
    // A fixed ceiling of 1000, since the limit above rises with the number of passes and would
    // prove little if the loop ran very often.
    EXPECT_LT(updates, UInt64(kLines / 10));

    // The view shows the log's text (it started over at its limit), the red lines red.
    auto* peer = static_cast<CGtkTextViewPeer*>(log->GetPeer());
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(peer->GetTextView());
    std::string expected = ProgramTextToUTF8(log->GetText());
    std::replace(expected.begin(), expected.end(), '\r', '\n');
    const auto shown = [&]
    {
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        const std::string result = text;
        g_free(text);
        return result;
    };
    // The view catches up after the appends, so its buffer can still be behind when the thread is
    // done.
    ASSERT_TRUE(RunUntil([&] { return shown() == expected; }));
    EXPECT_LE(log->GetTextLength(), CDirtyText::kMaxLength);
    EXPECT_TRUE(log->GetText().ends_with("fetched page 10000\r"));

    // Takes a character offset, while rfind gives bytes; the two agree because the logged lines
    // are plain ASCII. Text without a foreground tag counts as black.
    const auto colourAt = [&](std::size_t inOffset)
    {
        GtkTextIter at;
        gtk_text_buffer_get_iter_at_offset(buffer, &at, int(inOffset));
        GdkRGBA colour{0, 0, 0, 1};
        GSList* tags = gtk_text_iter_get_tags(&at);
        // GTK lists tags in ascending priority, so the last one with a foreground decides, as it
        // does on screen.
        for (GSList* tag = tags; tag; tag = tag->next)
        {
            GdkRGBA* foreground = nullptr;
            // Hands back a copy that must be freed, or null when the tag sets no foreground.
            g_object_get(tag->data, "foreground-rgba", &foreground, nullptr);
            if (foreground)
            {
                colour = *foreground;
                gdk_rgba_free(foreground);
            }
        }
        // Frees the list alone; the tags belong to the buffer.
        g_slist_free(tags);
        return colour;
    };
    const std::size_t red = expected.rfind("fetched page 10000");
    const std::size_t black = expected.rfind("fetched page 9999");
    EXPECT_GT(colourAt(red).red, 0.9);
    EXPECT_LT(colourAt(black).red, 0.1);
}

TEST_F(GtkWidgetPeers, TheLinkButtonDrawsItsTitleAndAnswersAClick)
{
    auto* link = new CURLPushButton(PaneIn(20, 20, 200, 20), FOUR_CHAR_CODE("WWW "), "Our site",
                                    "https://example.invalid/");
    Heard heard;
    link->AddListener(&heard);
    mWindow->Show();
    // Being mapped is not enough: the pixel scan and the click rely on the button having its full
    // width.
    ASSERT_TRUE(RunUntil([&] { return Shown(link) && gtk_widget_get_allocated_width(Widget(link)) == 200; }));
    EXPECT_TRUE(GTK_IS_DRAWING_AREA(Widget(link)));

    // Its title in the link's blue.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("link-" + std::to_string(getpid()) + ".png")).string();
    ASSERT_EQ(Capture(mWindow.get(), path), noErr);
    GdkPixbuf* picture = gdk_pixbuf_new_from_file(path.c_str(), nullptr);
    // Removed before the assertion, so a picture that fails to load leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_NE(picture, nullptr);
    const guchar* pixels = gdk_pixbuf_get_pixels(picture);
    // Rows may be padded, so the step from row to row comes from the stride and not from width
    // times channels.
    const int stride = gdk_pixbuf_get_rowstride(picture);
    const int channels = gdk_pixbuf_get_n_channels(picture);
    int blue = 0;
    for (int y = 20; y < 40; ++y)
        for (int x = 20; x < 220; ++x)
        {
            const guchar* p = pixels + y * stride + x * channels;
            // Adds 1 for a strongly blue pixel. White fails on red and green, black on blue.
            blue += p[2] > 150 && p[0] < 100 && p[1] < 100;
        }
    g_object_unref(picture);
    EXPECT_GT(blue, 20);

    // A press and release on it is a click.
    GdkWindow* area = gtk_widget_get_window(Widget(link));
    ASSERT_TRUE(gdk_test_simulate_button(area, 10, 10, 1, GdkModifierType(0), GDK_BUTTON_PRESS));
    // The release waits until the press has been taken in, so the pressed look is seen before the
    // click ends.
    ASSERT_TRUE(RunUntil([&] { return link->IsShowingPressed(); }));
    ASSERT_TRUE(gdk_test_simulate_button(area, 10, 10, 1, GdkModifierType(0), GDK_BUTTON_RELEASE));
    EXPECT_TRUE(RunUntil([&] { return heard.mCount == 1; }));
    EXPECT_FALSE(link->IsShowingPressed());
}
