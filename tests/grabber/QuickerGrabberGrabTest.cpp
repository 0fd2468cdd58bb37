// Grabs started from the quick grabber window against the test server, without
// a display: typed, chosen and pressed as a user does, watched in the panes,
// paused, resumed, stopped and closed.

#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CDirtyText.h"
#include "CLogFile.h"
#include "CQuickerGrabberList.h"
#include "CRecentItems.h"
#include "LDialogBox.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "StandardAlert.h"

#include "GrabberWindowFixture.h"
#include "XdgOpenStandIn.h"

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
using Window = std::unique_ptr<CQuickerGrabber>;

// Drives a grabber window against the local test server: SetUp puts a small site on the server and
// saves a configuration named Site, StartGrab fills in the window and presses its button, and the
// crawl goes on while the test pumps the loop with RunUntil or WaitForTheEnd. The outcome is read
// from the panes by their four-character IDs, from the server's request list and from the download
// folder.
class QuickerGrabberGrab : public testing_support::GrabberWindowFixture
{
protected:
    void SetUp() override
    {
        GrabberWindowFixture::SetUp();
        // The links form a small tree: the start page leads to a.html and b.html, and c.html is
        // reached through a.html alone, so finding c.html on disk proves that the crawl went two
        // links deep. No page links to /moved, which keeps the redirect out of a crawl from the
        // root.
        Serve({
            {"/",
             R"(<html><head><title>Home</title></head><body><a href="a.html">a</a> <a href="b.html">b</a></body></html>)"},
            {"/a.html", R"(<html><body><a href="c.html">c</a></body></html>)"},
            {"/b.html", "<html><body>b</body></html>"},
            {"/c.html", "<html><body>c</body></html>"},
            testing_support::SitePage::Redirect("/moved", "/b.html", 302),
        });
        // StartGrab picks this configuration when a test names no other. The log is switched on
        // because the first test reads the log file back.
        SaveDownloadConfiguration("Site", DownloadFolder(),
                                  [](CConfiguration& ioConfiguration)
                                  { ioConfiguration.misc.generateLog = true; });
    }

    // A site whose pages take their time, so a grab is still running while a test
    // presses its buttons: the start page links to inCount slow pages.
    std::string SlowSite(int inCount = 30)
    {
        // The links carry different body numbers, so the URLs are distinct, for example
        // /slow?delay=0.2&body=7; the ampersand is written as an entity because it stands inside
        // an HTML attribute. With the default count the delays add up to about six seconds when
        // pages are fetched one after another.
        std::string page = "<html><body>";
        for (int i = 0; i < inCount; ++i)
            page += "<a href=\"/slow?delay=0.2&amp;body=" + std::to_string(i) + "\">" + std::to_string(i) +
                    "</a> ";
        Serve({{"/slow-site/", page + "</body></html>"}});
        return URL("/slow-site/");
    }

    // Types the URL, chooses the configuration and presses Grab.
    static void StartGrab(CQuickerGrabber* inWindow, const std::string& inURL,
                          const char* inConfiguration = "Site")
    {
        // The fields must be filled before the click, since a running grab disables them. The
        // click returns while the crawl is still going, so a test has to pump the loop afterwards;
        // when a start is refused, the reason is already in the status pane or the dialog.
        Type(inWindow, inURL);
        Choose(inWindow, FOUR_CHAR_CODE("MENU"), inConfiguration);
        Click(inWindow, FOUR_CHAR_CODE("GRAB"));
    }
    static std::string LogView(CQuickerGrabber* inWindow)
    {
        auto* view = PaneOf<CDirtyText>(inWindow, FOUR_CHAR_CODE("Text"));
        return view ? view->GetText() : "";
    }
    static bool Visible(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        return inWindow->FindPaneByID(inID)->IsVisible();
    }
    static bool Enabled(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        return inWindow->FindPaneByID(inID)->IsEnabled();
    }
    SInt64 RequestCount() { return SInt64(Site().Requests().size()); }
};

// Answers every modal window with the item of that message and records their texts.
struct ModalAnswer
{
    // The installed function keeps a pointer to this object, so the object must stay in place
    // until its destructor takes the function out again.
    explicit ModalAnswer(MessageT inAnswer)
    {
        SetModalScript(
            [this, inAnswer](LWindow* inModal)
            {
                // A pane that exists adds its text and a bar, so a window with two texts gives
                // "first|second|" and one with a single text gives "first|".
                std::string texts;
                for (PaneIDT id : {1, 2})
                    if (LPane* pane = inModal->FindPaneByID(id))
                        texts += pane->GetDescriptorText() + "|";
                mShown.push_back(texts);
                // The message number doubles as the pane ID of the button: msg_Cancel presses the
                // control whose ID has that value. A modal without such a control is recorded but
                // gets no click.
                if (auto* button = dynamic_cast<LControl*>(inModal->FindPaneByID(PaneIDT(inAnswer))))
                    button->SimulateHotSpotClick(kControlButtonPart);
            });
    }
    ~ModalAnswer() { SetModalScript(nullptr); }
    std::vector<std::string> mShown;
};
} // namespace

// Follows one grab from the click to the closed window. The checks on the running state come
// before the loop is pumped, because the short crawl could otherwise be over already.
TEST_F(QuickerGrabberGrab, AGrabRunsToItsEndAndTheWindowShowsItAll)
{
    Window window(Open());
    StartGrab(window.get(), URL("/").substr(std::string("http://").size())); // without its scheme
    EXPECT_EQ(window->GetState(), CQuickerGrabber::kRunning);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("URL ")), URL("/")) << "the scheme is put in front";
    for (const char* disabled : {"URL ", "MENU", "Rcnt"})
        EXPECT_FALSE(Enabled(window.get(), Code(disabled))) << disabled;
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("GRAB")), "Stop");
    EXPECT_TRUE(Visible(window.get(), FOUR_CHAR_CODE("PAUS")));
    EXPECT_TRUE(Visible(window.get(), FOUR_CHAR_CODE("SPIN")));
    EXPECT_FALSE(window->ConfirmClose()) << "nobody can answer: a running grab is not closed";

    // The level's progress shows while the crawl runs.
    bool sawProgress = false;
    ASSERT_TRUE(RunUntil(
        [&]
        {
            // The flag latches, because both panes are hidden again once the crawl has ended and a
            // check after the loop would come too late. Searching with rfind from position 0 can
            // match at the very start alone, so a result of 0 means that the text begins with
            // "Level: ".
            sawProgress =
                sawProgress || (Visible(window.get(), FOUR_CHAR_CODE("Prog")) &&
                                Text(window.get(), FOUR_CHAR_CODE("Lvel")).rfind("Level: ", 0) == 0);
            return !window->IsCrawlThreadRunning();
        }));
    EXPECT_TRUE(sawProgress);

    EXPECT_EQ(window->GetState(), CQuickerGrabber::kDone);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")).rfind("Done. Elapsed time = ", 0), 0u)
        << Text(window.get(), FOUR_CHAR_CODE("Mess"));
    EXPECT_FALSE(window->WasAbortedByUser());
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("GRAB")), "Done");
    EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("GRAB")));
    for (const char* hidden : {"PAUS", "SPIN", "Prog", "Lvel", "Byte"})
        EXPECT_FALSE(Visible(window.get(), Code(hidden))) << hidden;
    EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("Bwse")));
    EXPECT_FALSE(Visible(window.get(), FOUR_CHAR_CODE("SMAP")));
    EXPECT_EQ(window->GetDescriptorText(), "Grabber: 127.0.0.1:" + std::to_string(Site().Port()));

    const std::string site = "127.0.0.1/" + std::to_string(Site().Port()) + "/";
    // The comparison is exact, so a stray file would fail it too. The port gets a folder below
    // that of the host, and the page at the root path is saved as Index.html.
    EXPECT_EQ(FilesUnder(DownloadFolder() / "127.0.0.1"),
              (std::vector<std::string>{
                  std::to_string(Site().Port()) + "/Index.html", std::to_string(Site().Port()) + "/a.html",
                  std::to_string(Site().Port()) + "/b.html", std::to_string(Site().Port()) + "/c.html"}));
    // The log view holds the statuses and the servers' responses.
    const std::string view = LogView(window.get());
    // Lines in the view are separated by carriage returns; with one on both sides, the search
    // finds the URL as a whole line followed directly by the time line.
    EXPECT_NE(view.find("\rURL: " + URL("/a.html") + "\rDate-Time: "), std::string::npos) << view;
    EXPECT_NE(view.find("Done. Elapsed time = "), std::string::npos);
    // The grab log lies in the log folder, named after the start host, private.
    const fs::path log = DownloadFolder() / ("127.0.0.1:" + std::to_string(Site().Port()) + ".log.html");
    ASSERT_TRUE(fs::exists(log));
    struct stat info;
    ASSERT_EQ(::stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::stringstream logText;
    logText << std::ifstream(log, std::ios::binary).rdbuf();
    EXPECT_EQ(logText.str().rfind("Quillfin starting logging at ", 0), 0u);
    EXPECT_NE(logText.str().find("Done. Elapsed time = "), std::string::npos);
    // The URL as typed is the newest recent item.
    std::string recent;
    ASSERT_TRUE(mSettings->mRecentItems->GetItem(0, recent));
    EXPECT_EQ(recent, URL("/").substr(std::string("http://").size()));

    // "Done" closes the window at the loop's next pass.
    CQuickerGrabber* closing = window.release();
    // The window destroys itself once closed, so the smart pointer had to give it up first or it
    // would be deleted twice. After Pump the pointer is a mere value to look up in the list and
    // must not be followed.
    Click(closing, FOUR_CHAR_CODE("GRAB"));
    EXPECT_TRUE(gQuickerGrabbers.Contains(closing));
    Pump();
    EXPECT_FALSE(gQuickerGrabbers.Contains(closing));
}

TEST_F(QuickerGrabberGrab, PagesThatCouldNotBeGrabbedAreSaidInTheFinalStatus)
{
    // The relative link resolves to /lost/gone.html, which is not served, while /b.html still
    // comes from the pages of SetUp. One link out of two therefore fails, and the status uses the
    // singular "1 URL".
    Serve({{"/lost/", R"(<html><body><a href="gone.html">gone</a> <a href="/b.html">b</a></body></html>)"}});
    Window window(Open(PPob_QuickGrabber));
    StartGrab(window.get(), URL("/lost/"));
    ASSERT_TRUE(WaitForTheEnd(window.get()));
    const std::string status = Text(window.get(), FOUR_CHAR_CODE("Mess"));
    EXPECT_EQ(status.rfind("Done, but 1 URL failed. Elapsed time = ", 0), 0u) << status;
}

TEST_F(QuickerGrabberGrab, PauseHoldsTheCrawlResumeGoesOnAndStopEndsIt)
{
    Window window(Open(PPob_QuickGrabber));
    StartGrab(window.get(), SlowSite());
    ASSERT_TRUE(RunUntil([&] { return RequestCount() >= 6; }));

    Click(window.get(), FOUR_CHAR_CODE("PAUS"));
    EXPECT_EQ(window->GetState(), CQuickerGrabber::kPaused);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("PAUS")), "Resume");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")), "Grabber paused.");
    EXPECT_TRUE(CQuickerGrabber::AnyBusy());
    // A fetch under way may still finish; after it nothing more is asked.
    RunUntil([] { return false; }, 600ms);
    // The condition of the wait above cannot come true, so it pumps the loop for its full 600 ms,
    // three times the delay of a slow page and enough for a pending one to arrive. The 800 ms that
    // follow would let about four more pages in if the crawl were not held.
    const SInt64 paused = RequestCount();
    RunUntil([] { return false; }, 800ms);
    EXPECT_EQ(RequestCount(), paused) << "a paused crawl fetches nothing";

    Click(window.get(), FOUR_CHAR_CODE("PAUS"));
    EXPECT_EQ(window->GetState(), CQuickerGrabber::kRunning);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("PAUS")), "Pause");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")), "Grabber Resumed.");
    // Two new requests are asked for, so that one late arrival is not taken for a resumed crawl.
    ASSERT_TRUE(RunUntil([&] { return RequestCount() > paused + 1; }));

    // Stopped while paused: the crawl is resumed so that it can end.
    Click(window.get(), FOUR_CHAR_CODE("PAUS"));
    // The button means Stop by now. A paused crawl is held, so stopping has to release it or the
    // wait for the end below would run into its limit.
    Click(window.get(), FOUR_CHAR_CODE("GRAB"));
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")), "Stopping. Please wait.");
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("GRAB")));
    EXPECT_FALSE(Visible(window.get(), FOUR_CHAR_CODE("PAUS")));
    ASSERT_TRUE(WaitForTheEnd(window.get(), 30s));
    EXPECT_TRUE(window->WasAbortedByUser());
    EXPECT_EQ(window->GetState(), CQuickerGrabber::kDone);
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")).rfind("Aborted. Elapsed time = ", 0), 0u)
        << Text(window.get(), FOUR_CHAR_CODE("Mess"));
    // "Done", but it stays disabled: the window closes with its close box.
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("GRAB")), "Done");
    EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("GRAB")));
    EXPECT_FALSE(CQuickerGrabber::AnyBusy());
    // A crawl that ran through would make at least 31 requests, the start page and its thirty
    // links, so a count below 30 shows that Stop cut it short.
    EXPECT_LT(RequestCount(), 30);
}

TEST_F(QuickerGrabberGrab, ClosingARunningWindowAsksAndCancelKeepsItRunning)
{
    CQuickerGrabber* window = Open(PPob_QuickGrabber);
    StartGrab(window, SlowSite());
    ASSERT_TRUE(RunUntil([&] { return RequestCount() >= 6; }));
    {
        // The braces end this answer before the next one is made. Otherwise its destructor would
        // run later and remove the script of the second answer.
        ModalAnswer answer(msg_Cancel);
        window->ProcessCommand(4); // Close
        ASSERT_EQ(answer.mShown.size(), 1u);
        EXPECT_EQ(answer.mShown[0], "This window's grab is still running.|Closing the window stops it. Files "
                                    "already saved stay in the download folder.|");
    }
    EXPECT_TRUE(gQuickerGrabbers.Contains(window));
    EXPECT_TRUE(window->IsVisible());
    const SInt64 before = RequestCount();
    ASSERT_TRUE(RunUntil([&] { return RequestCount() > before + 1; })) << "the grab goes on";

    {
        ModalAnswer answer(msg_OK);
        window->AttemptClose();
        EXPECT_EQ(answer.mShown.size(), 1u);
    }
    // Hidden at once, stopped, and gone once its crawl thread has ended.
    ASSERT_TRUE(gQuickerGrabbers.Contains(window));
    // Listed yet invisible: the window object has to outlive its crawl thread, so it stays in the
    // list until that thread has ended.
    EXPECT_FALSE(window->IsVisible());
    EXPECT_TRUE(window->WasAbortedByUser());
    ASSERT_TRUE(RunUntil([&] { return !gQuickerGrabbers.Contains(window); }, 30s));
    const SInt64 after = RequestCount();
    RunUntil([] { return false; }, 500ms);
    EXPECT_EQ(RequestCount(), after);
}

TEST_F(QuickerGrabberGrab, ReturnOrEnterStartsOnlyWhileTheStartButtonCan)
{
    struct Case
    {
        const char* name;
        char key;
        bool disable;
        bool hide;
        bool starts;
    };
    const Case cases[] = {
        {"Return", char_Return, false, false, true}, {"Enter", char_Enter, false, false, true},
        {"a letter", 'x', false, false, false},      {"disabled", char_Return, true, false, false},
        {"hidden", char_Return, false, true, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Window window(Open(PPob_QuickGrabber));
        Type(window.get(), URL("/b.html"));
        auto* start = PaneOf<LPushButton>(window.get(), FOUR_CHAR_CODE("GRAB"));
        if (c.disable)
            start->Disable();
        if (c.hide)
            start->Hide();
        EventRecord key;
        key.what = keyDown;
        // The character sits in the low byte of the event's message. Going through UInt8 first
        // keeps a negative char from setting the higher bits.
        key.message = UInt32(UInt8(c.key));
        PaneOf<CDDTextField>(window.get(), FOUR_CHAR_CODE("URL "))->ProcessKeyPress(key);
        EXPECT_EQ(window->GetState(), c.starts ? CQuickerGrabber::kRunning : CQuickerGrabber::kIdle);
        // Rows that started nothing have to pass here too, while a running grab ends before its
        // window is destroyed at the end of the loop body.
        ASSERT_TRUE(WaitForTheEnd(window.get()));
    }
}

TEST_F(QuickerGrabberGrab, AStartThatCannotGoOnSaysWhy)
{
    // Two levels are missing, so making the last one is not enough; the final check expects that
    // the parent was not created either.
    SaveDownloadConfiguration("Nowhere", mSandbox.Root() / "missing" / "downloads");
    const UInt32 beeps = GetBeepCount();
    {
        // Nothing typed: a beep and the status; the window stays ready.
        Window window(Open());
        Type(window.get(), "   ");
        Click(window.get(), FOUR_CHAR_CODE("GRAB"));
        EXPECT_EQ(GetBeepCount() - beeps, 1u);
        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")), "The starting URL is empty!");
        EXPECT_EQ(window->GetState(), CQuickerGrabber::kIdle);
        EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("URL ")));
    }
    {
        // No host to grab: the dialog, then the window is idle again for another URL.
        ModalAnswer answer(msg_OK);
        // Made after the answer and so destroyed before it, which keeps the script in place for as
        // long as the window lives.
        Window window(Open());
        StartGrab(window.get(), "http://");
        ASSERT_EQ(answer.mShown.size(), 1u);
        // With the bar included, the first text must match as a whole; the explanation after it is
        // left open.
        EXPECT_EQ(answer.mShown[0].rfind("The starting URL cannot be used.|", 0), 0u);
        EXPECT_EQ(window->GetState(), CQuickerGrabber::kIdle);
        EXPECT_FALSE(window->IsCrawlThreadRunning());
        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("GRAB")), "Grab");
        for (const char* enabled : {"GRAB", "URL ", "MENU", "Rcnt"})
            EXPECT_TRUE(Enabled(window.get(), Code(enabled))) << enabled;
        StartGrab(window.get(), URL("/b.html"));
        EXPECT_EQ(window->GetState(), CQuickerGrabber::kRunning) << "a second try starts";
        ASSERT_TRUE(WaitForTheEnd(window.get()));
    }
    {
        // A download folder whose parent is missing: the status, and no start.
        Window window(Open());
        StartGrab(window.get(), URL("/"), "Nowhere");
        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")),
                  "The download folder for the selected configuration could not be found or created. Please "
                  "create it manually.");
        EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("GRAB")));
        EXPECT_FALSE(window->IsCrawlThreadRunning());
        EXPECT_FALSE(fs::exists(mSandbox.Root() / "missing"));
    }
}

TEST_F(QuickerGrabberGrab, ARedirectedStartURLIsNotedAndTheWindowShowsItsTarget)
{
    Window window(Open());
    StartGrab(window.get(), URL("/moved"));
    // Read without pumping the loop: the redirect is followed within the click, so the pane
    // already shows the target.
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("URL ")), URL("/b.html"));
    ASSERT_TRUE(WaitForTheEnd(window.get()));
    EXPECT_NE(LogView(window.get()).find("Note: The starting URL was redirected.\r"), std::string::npos);
    EXPECT_TRUE(fs::exists(DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port()) / "b.html"));
}

TEST_F(QuickerGrabberGrab, ThreeGrabsFillTheRecentPopupOfTheNextWindow)
{
    for (const char* page : {"/a.html", "/b.html", "/c.html"})
    {
        Window window(Open(PPob_QuickGrabber));
        StartGrab(window.get(), URL(page));
        ASSERT_TRUE(WaitForTheEnd(window.get()));
    }
    Window window(Open());
    EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("Rcnt")),
              (std::vector<std::string>{"Clear Menu", "-", URL("/c.html"), URL("/b.html"), URL("/a.html")}));
    Choose(window.get(), FOUR_CHAR_CODE("Rcnt"), URL("/a.html"));
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("URL ")), URL("/a.html"));
}

TEST_F(QuickerGrabberGrab, ANetworkErrorPausesTheGrabWhenThePreferenceSaysSo)
{
    SetPreference("true", kPrefPauseGrabberOnNetworkError);
    // The link asks for a reply with a length of 1000 of which 10 are sent, so the transfer breaks
    // off early and counts as a network error.
    Serve({{"/broken/", R"(<html><body><a href="/drop?length=1000&amp;sent=10">x</a></body></html>)"}});
    Window window(Open(PPob_QuickGrabber));
    StartGrab(window.get(), URL("/broken/"));
    ASSERT_TRUE(RunUntil([&] { return window->GetState() == CQuickerGrabber::kPaused; }));
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("PAUS")), "Resume");
    Click(window.get(), FOUR_CHAR_CODE("PAUS"));
    EXPECT_EQ(window->GetState(), CQuickerGrabber::kRunning);
    ASSERT_TRUE(WaitForTheEnd(window.get()));
}

TEST_F(QuickerGrabberGrab, CloseAllStopsEveryGrabAndClosesEveryWindow)
{
    CQuickerGrabber* running = Open(PPob_QuickGrabber);
    CQuickerGrabber* idle = Open(PPob_MediaGrabber);
    StartGrab(running, SlowSite());
    ASSERT_TRUE(RunUntil([&] { return RequestCount() >= 6; }));
    EXPECT_TRUE(CQuickerGrabber::AnyBusy());
    // No modal answer is set up, and in that case ConfirmClose gives false for a running grab.
    // CloseAll is still expected to return true, so it does not depend on an answer.
    EXPECT_TRUE(CQuickerGrabber::CloseAll());
    EXPECT_TRUE(gQuickerGrabbers.IsEmpty());
    EXPECT_FALSE(CQuickerGrabber::AnyBusy());
    // At least six requests were made before; staying below twelve leaves room for a few under way
    // but not for the rest of the slow site.
    EXPECT_LT(RequestCount(), 12);
    (void)idle;
}

TEST_F(QuickerGrabberGrab, TheFolderButtonsOpenTheSitesFolderAndTheSavedFile)
{
    testing_support::XdgOpenStandIn opener(mSandbox.Root());
    // No session bus: the file manager cannot be asked, so its folder opens.
    const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // A copy is needed, because the setenv below may invalidate what getenv returned. The old
    // pointer is used later just to tell whether the variable existed.
    const std::string savedBus = bus ? bus : "";
    ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    Window window(Open(PPob_QuickGrabber));
    window->SetDownloadOnePage();
    StartGrab(window.get(), URL("/b.html"));
    ASSERT_TRUE(WaitForTheEnd(window.get()));
    const fs::path site = DownloadFolder() / "127.0.0.1" / std::to_string(Site().Port());

    Click(window.get(), FOUR_CHAR_CODE("Bwse"));
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", site.string()}));
    // The saved page, shown by the file manager; without one on the bus, its folder opens.
    Click(window.get(), FOUR_CHAR_CODE("Down"));
    EXPECT_EQ(opener.WaitForArguments(), (std::vector<std::string>{"1", site.string()}));
    // A variable that was unset is removed again instead of left empty, since programs can tell
    // the two apart.
    if (bus)
        ::setenv("DBUS_SESSION_BUS_ADDRESS", savedBus.c_str(), 1);
    else
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
}
