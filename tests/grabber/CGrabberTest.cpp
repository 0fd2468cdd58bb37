// The second grabber window class ('GRAB') without a display: its set-up, a
// grab through the crawl's URL Access transport watched in its counters and log,
// its start, cancel and skip buttons, its notices and its printed log.

#include "CGrabber.h"

#include "CDirtyText.h"
#include "CGrabberList.h"
#include "LChasingArrows.h"
#include "LDialogBox.h"
#include "LPushButton.h"
#include "StandardAlert.h"
#include "TextPrinting.h"

#include "GrabberWindowFixture.h"
#include "RecordingCrawlServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace
{
using Window = std::unique_ptr<CGrabber>;

class Grabber : public testing_support::GrabberWindowFixture
{
protected:
    void SetUp() override
    {
        GrabberWindowFixture::SetUp();
        Serve({
            {"/", R"(<html><body><a href="a.html">a</a> <a href="b.html">b</a></body></html>)"},
            {"/a.html", "<html><body>a</body></html>"},
            {"/b.html", "<html><body>b</body></html>"},
        });
        SaveDownloadConfiguration("Site", DownloadFolder(),
                                  [](CConfiguration& ioConfiguration)
                                  { ioConfiguration.misc.generateLog = true; });
    }

    static std::string LogView(CGrabber* inWindow)
    {
        return PaneOf<CDirtyText>(inWindow, FOUR_CHAR_CODE("Text"))->GetText();
    }
    static bool Enabled(CGrabber* inWindow, PaneIDT inID)
    {
        return inWindow->FindPaneByID(inID)->IsEnabled();
    }
    static bool RunUntilEnded(CGrabber* inWindow, std::chrono::milliseconds inTimeout = 60s)
    {
        return RunUntil([&] { return !inWindow->IsCrawlThreadRunning(); }, inTimeout);
    }
    static void Press(CGrabber* inWindow, const char* inButton) { Click(inWindow, Code(inButton)); }
};
} // namespace

TEST_F(Grabber, ItStartsIdleWithItsClockRunning)
{
    const int listed = gGrabbers.Count();
    Window window(OpenGrabber());
    EXPECT_EQ(gGrabbers.Count(), listed + 1);
    EXPECT_EQ(window->GetStateKey(), "Grabber Window");
    EXPECT_TRUE(PaneOf<LPushButton>(window.get(), FOUR_CHAR_CODE("Star"))->IsDefaultButton());
    EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("Star")));
    for (const char* disabled : {"CNCL", "SKIP", "Bwse", "SMAP"})
        EXPECT_FALSE(Enabled(window.get(), Code(disabled))) << disabled;
    EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("MENU")),
              (std::vector<std::string>{"Site", "-", "Default", "-", "(Configurations..."}));
    EXPECT_TRUE(PaneOf<CDDTextField>(window.get(), FOUR_CHAR_CODE("Url "))->IsTarget());

    // The clock shows the time of day, to the second.
    ASSERT_TRUE(RunUntil([&] { return !Text(window.get(), FOUR_CHAR_CODE("TIME")).empty(); }, 3s));
    const std::string shown = Text(window.get(), FOUR_CHAR_CODE("TIME"));
    EXPECT_TRUE(RunUntil([&] { return Text(window.get(), FOUR_CHAR_CODE("TIME")) != shown; }, 3s));

    // Counters answer help under their upper- and lower-case IDs.
    for (const char* id : {"REQU", "requ"})
    {
        std::string tag;
        EXPECT_TRUE(window->GetHelpTag(Code(id), tag)) << id;
        EXPECT_EQ(tag, "The number of requests made");
    }
    std::string tag;
    EXPECT_TRUE(window->GetHelpTag(FOUR_CHAR_CODE("CNCL"), tag));
    EXPECT_EQ(tag, "Stop the download; Close this window");
    EXPECT_FALSE(window->GetHelpTag(FOUR_CHAR_CODE("cncl"), tag));

    // Cancel (disabled until a grab runs) closes a window without a grab, without asking.
    CGrabber* closing = window.release();
    closing->ListenToMessage(msg_Cancel, nullptr);
    Pump();
    EXPECT_FALSE(gGrabbers.Contains(closing));
}

TEST_F(Grabber, AGrabIsWatchedInTheCountersAndTheLog)
{
    testing_support::RecordingCrawlServices services;
    Window window(OpenGrabber());
    Type(window.get(), URL("/"));
    Choose(window.get(), FOUR_CHAR_CODE("MENU"), "Site");
    Press(window.get(), "Star");
    EXPECT_EQ(window->GetState(), CGrabber::kRunning);
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("Url ")));
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("MENU")));
    EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("CNCL")));
    EXPECT_TRUE(PaneOf<LChasingArrows>(window.get(), FOUR_CHAR_CODE("SPIN"))->IsVisible());
    ASSERT_TRUE(RunUntil([&] { return Text(window.get(), FOUR_CHAR_CODE("CNCL")) == "Stop"; }));
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Star")), "Pause");

    ASSERT_TRUE(RunUntilEnded(window.get()));
    EXPECT_EQ(window->GetState(), CGrabber::kDone);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("CNCL")), "Done");
    EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("CNCL")));
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Star")), "Start");
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("Star")));
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("TASK")), "Idle");
    EXPECT_FALSE(PaneOf<LChasingArrows>(window.get(), FOUR_CHAR_CODE("SPIN"))->IsVisible());
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("REQU")), "3");
    for (const char* counter : {"STIM", "FTIM", "BYTE"})
        EXPECT_FALSE(Text(window.get(), Code(counter)).empty()) << counter;
    EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("Bwse")));
    EXPECT_FALSE(window->FindPaneByID(FOUR_CHAR_CODE("SMAP"))->IsVisible());
    EXPECT_NE(LogView(window.get()).find("Crawling: " + URL("/")), std::string::npos)
        << LogView(window.get());
    EXPECT_TRUE(fs::exists(DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port()) / "a.html"));

    // Its grab log is named ".log" and is private.
    const fs::path log = DownloadFolder() / ("127.0.0.1:" + std::to_string(Site().Port()) + ".log");
    struct stat info;
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::stringstream text;
    text << std::ifstream(log, std::ios::binary).rdbuf();
    EXPECT_NE(text.str().find("Crawling: "), std::string::npos);
    EXPECT_TRUE(services.mNotices.empty()) << "no notices were asked for";

    // Done: Cancel closes the window.
    CGrabber* closing = window.release();
    Press(closing, "CNCL");
    Pump();
    EXPECT_FALSE(gGrabbers.Contains(closing));
}

TEST_F(Grabber, StartPausesAndResumesAndCancelStops)
{
    std::string page = "<html><body>";
    for (int i = 0; i < 30; ++i)
        page +=
            "<a href=\"/slow?delay=0.2&amp;body=" + std::to_string(i) + "\">" + std::to_string(i) + "</a> ";
    Serve({{"/slow-site/", page + "</body></html>"}});
    Window window(OpenGrabber());
    window->SetStartURLAndConfiguration(URL("/slow-site/").c_str(), "Site");
    // Return in the URL field of an idle window starts the grab.
    EventRecord key;
    key.what = keyDown;
    key.message = char_Return;
    PaneOf<CDDTextField>(window.get(), FOUR_CHAR_CODE("Url "))->ProcessKeyPress(key);
    ASSERT_EQ(window->GetState(), CGrabber::kRunning);
    ASSERT_TRUE(RunUntil([&] { return Site().Requests().size() >= 6; }));

    Press(window.get(), "Star");
    EXPECT_EQ(window->GetState(), CGrabber::kPaused);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Star")), "Resume");
    EXPECT_TRUE(CGrabber::AnyBusy());
    Press(window.get(), "Star");
    EXPECT_EQ(window->GetState(), CGrabber::kRunning);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Star")), "Pause");
    Press(window.get(), "Star");
    Press(window.get(), "CNCL"); // paused: resumed, then stopped
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("CNCL")));
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("Star")));
    ASSERT_TRUE(RunUntilEnded(window.get(), 30s));
    EXPECT_TRUE(window->WasAbortedByUser());
    EXPECT_FALSE(CGrabber::AnyBusy());
    const std::string log = LogView(window.get());
    const std::size_t paused = log.find("Grabber Paused.\r");
    const std::size_t resumed = log.find("Grabber Resumed.\r", paused);
    const std::size_t stopping = log.find("Grabber stopping at your request.\r", resumed);
    EXPECT_NE(paused, std::string::npos) << log;
    EXPECT_NE(resumed, std::string::npos);
    EXPECT_NE(stopping, std::string::npos);
    EXPECT_LT(Site().Requests().size(), 32u);
}

TEST_F(Grabber, SkipEndsTheTransferOfTheURLBeingFetched)
{
    Serve({{"/waits/", R"(<html><body><a href="/slow?delay=20&amp;body=x">slow</a></body></html>)"}});
    Window window(OpenGrabber());
    window->SetStartURLAndConfiguration(URL("/waits/").c_str(), "Site");
    Press(window.get(), "Star");
    ASSERT_TRUE(RunUntil(
        [&]
        {
            for (const std::string& request : Site().Requests())
                if (request.rfind("GET /slow", 0) == 0)
                    return true;
            return false;
        }));
    const auto skipped = std::chrono::steady_clock::now();
    Press(window.get(), "SKIP");
    ASSERT_TRUE(RunUntilEnded(window.get(), 15s)) << "the skipped URL did not end its transfer";
    EXPECT_LT(std::chrono::steady_clock::now() - skipped, 10s);
    EXPECT_FALSE(window->WasAbortedByUser()) << "a skip is no stop";
}

TEST_F(Grabber, NoticesGoOutOnlyWithARecipientServerAndReplyAddress)
{
    struct Case
    {
        const char* name;
        const char* mailTo;
        const char* mailServer;
        const char* replyTo;
        bool sent;
    };
    const Case cases[] = {
        {"all three", "to@example.org", "mail.example.org", "me@example.org", true},
        {"no server", "to@example.org", "", "me@example.org", false},
        {"no recipient", "", "mail.example.org", "me@example.org", false},
        {"no reply address", "to@example.org", "mail.example.org", "", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SaveDownloadConfiguration("Mail", DownloadFolder(),
                                  [&](CConfiguration& ioConfiguration)
                                  {
                                      ioConfiguration.misc.generateEmail = true;
                                      ioConfiguration.misc.mailTo.Assign(c.mailTo);
                                      ioConfiguration.misc.mailServer.Assign(c.mailServer);
                                      ioConfiguration.misc.replyTo.Assign(c.replyTo);
                                  });
        testing_support::RecordingCrawlServices services;
        Window window(OpenGrabber());
        window->SetStartURLAndConfiguration(URL("/b.html").c_str(), "Mail");
        Press(window.get(), "Star");
        ASSERT_TRUE(RunUntilEnded(window.get()));
        if (!c.sent)
        {
            EXPECT_TRUE(services.mNotices.empty());
            continue;
        }
        ASSERT_EQ(services.mNotices.size(), 2u);
        EXPECT_EQ(services.mNotices[0].mTo, "to@example.org");
        EXPECT_EQ(services.mNotices[0].mFrom, "me@example.org");
        EXPECT_EQ(services.mNotices[0].mSubject, "Quillfin Notification");
        EXPECT_EQ(services.mNotices[0].mBody, "Quillfin is starting to crawl.");
        EXPECT_EQ(services.mNotices[1].mBody, "Quillfin has finished a crawl.");
    }
}

TEST_F(Grabber, TheLogIsPrintedAndDownloadErrorsShowInRed)
{
    Window window(OpenGrabber());
    window->Log("http://user:secret@example.com/ was grabbed");
    window->LogDownloadError("http://example.com/missing could not be grabbed");
    auto* view = PaneOf<CDirtyText>(window.get(), FOUR_CHAR_CODE("Text"));
    EXPECT_EQ(view->GetText(),
              "http://example.com/ was grabbed\rhttp://example.com/missing could not be grabbed\r");
    ASSERT_FALSE(view->GetRuns().empty());
    const auto& last = view->GetRuns().back();
    EXPECT_EQ(last.start, SInt32(std::string("http://example.com/ was grabbed\r").size()));
    EXPECT_EQ(last.color.red, CDirtyText::kErrorColor.red);

    Boolean enabled = false;
    Boolean usesMark = false;
    UInt16 mark = 0;
    Str255 name = {0};
    window->ProcessCommandStatus(9, enabled, usesMark, mark, name);
    EXPECT_TRUE(enabled) << "Print";
    std::vector<SPrintRequest> printed;
    SetTextPrinter(
        [&](const SPrintRequest& inRequest)
        {
            printed.push_back(inRequest);
            return OSStatus(noErr);
        });
    window->ProcessCommand(9);
    SetTextPrinter(nullptr);
    ASSERT_EQ(printed.size(), 1u);
    EXPECT_EQ(printed[0].title, "Site Grabber");
    EXPECT_EQ(printed[0].text, view->GetText());
    EXPECT_EQ(printed[0].window, window.get());
}

TEST_F(Grabber, AnUnusableStartURLAsksAndTheWindowIsIdleAgain)
{
    std::vector<std::string> shown;
    SetModalScript(
        [&](LWindow* inModal)
        {
            shown.push_back(inModal->FindPaneByID(1)->GetDescriptorText());
            PaneOf<LControl>(inModal, PaneIDT(msg_OK))->SimulateHotSpotClick(kControlButtonPart);
        });
    Window window(OpenGrabber());
    Type(window.get(), "http://");
    Press(window.get(), "Star");
    SetModalScript(nullptr);
    EXPECT_EQ(shown, (std::vector<std::string>{"The starting URL cannot be used."}));
    EXPECT_EQ(window->GetState(), CGrabber::kIdle);
    for (const char* enabled : {"Url ", "MENU", "Star"})
        EXPECT_TRUE(Enabled(window.get(), Code(enabled))) << enabled;
    EXPECT_FALSE(PaneOf<LChasingArrows>(window.get(), FOUR_CHAR_CODE("SPIN"))->IsVisible());
}
