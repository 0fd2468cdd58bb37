// The quick grabber window without a display: its three forms as the program
// builds them, the configuration and recent popups, the queue the fetchers fill,
// and what the crawl shows in it.

#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CDirtyText.h"
#include "CLogFile.h"
#include "CQuickerGrabberList.h"
#include "CRecentItems.h"
#include "CSiteIterator.h"
#include "CURL.h"
#include "ConfigurationMenu.h"
#include "LCheckBox.h"
#include "LCommander.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "Preferences.h"
#include "TransferProgressText.h"

#include "GrabberWindowFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

TEST(TransferProgressText, ReadsAsTheWindowsShowIt)
{
    struct Case
    {
        SInt64 received, expected, rate;
        const char* text;
    };
    const Case cases[] = {
        {1500, 3000, 2500, "(50%, 1 KB, 2 KB/sec)"},
        {999, 0, 0, "(999 bytes)"},
        {0, 0, 0, "(0 bytes)"},
        {-1, 100, 5, "Ooops, an error occurred."},
        {1000, 0, 0, "(1 KB)"},
        {10, 0, 999, "(10 bytes, 999 bytes/sec)"},
        {1, 3, -4, "(33%, 1 bytes)"},
        {6000000000, 12000000000, 1000, "(50%, 6000000 KB, 1 KB/sec)"}, // past 32 bits
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TransferProgressText(c.received, c.expected, c.rate), c.text);
    }
}

namespace
{
using Window = std::unique_ptr<CQuickerGrabber>;

class QuickerGrabber : public testing_support::GrabberWindowFixture
{
protected:
    std::string ProgramLog() const
    {
        std::ifstream in(mSandbox.Home() / ".local/share/Varnock Software/Quillfin/Quillfin.log",
                         std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    static std::string LogView(CQuickerGrabber* inWindow)
    {
        auto* view = PaneOf<CDirtyText>(inWindow, FOUR_CHAR_CODE("Text"));
        return view ? view->GetText() : "(no log view)";
    }
    static bool Visible(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        LPane* pane = inWindow->FindPaneByID(inID);
        return pane && pane->IsVisible();
    }
    static bool Enabled(CQuickerGrabber* inWindow, PaneIDT inID)
    {
        LPane* pane = inWindow->FindPaneByID(inID);
        return pane && pane->IsEnabled();
    }
};

// A commander above the windows that offers the configurations window, as the
// application does once that window exists.
class ConfigurationsOffered : public LCommander
{
public:
    Boolean ObeyCommand(CommandT inCommand, void*) override
    {
        mObeyed.push_back(inCommand);
        return true;
    }
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean&, UInt16&, Str255) override
    {
        outEnabled = inCommand == FOUR_CHAR_CODE("Cnfg");
    }
    std::vector<CommandT> mObeyed;
};
} // namespace

TEST_F(QuickerGrabber, EachFormHasItsControlsAndStartsIdle)
{
    SaveDownloadConfiguration("Alpha", DownloadFolder());
    SaveDownloadConfiguration("Beta", DownloadFolder());
    struct Case
    {
        ResIDT id;
        const char* title;
        bool logView;
        bool media;
    };
    const Case cases[] = {
        {PPob_StandardGrabber, "Grabber", true, false},
        {PPob_QuickGrabber, "Quick Grabber", false, false},
        {PPob_MediaGrabber, "Media Grabber", false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.title);
        const int listed = gQuickerGrabbers.Count();
        Window window(Open(c.id));
        EXPECT_EQ(gQuickerGrabbers.Count(), listed + 1);
        EXPECT_EQ(window->GetDescriptorText(), c.title);
        EXPECT_EQ(window->GetState(), CQuickerGrabber::kIdle);
        EXPECT_EQ(window->WantsServerResponse(), c.logView);
        EXPECT_EQ(window->IsMediaGrabber(), c.media);
        EXPECT_TRUE(PaneOf<CDDTextField>(window.get(), FOUR_CHAR_CODE("URL "))->IsTarget());

        // The names in the reverse of their order, "Default" chosen; the last item
        // waits for the configurations window.
        EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("MENU")),
                  (std::vector<std::string>{"Beta", "Alpha", "-", "Default", "-", "(Configurations..."}));
        EXPECT_EQ(PaneOf<LPopupButton>(window.get(), FOUR_CHAR_CODE("MENU"))->GetCurrentMenuItem(), 4);
        EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("Rcnt")),
                  (std::vector<std::string>{"(No Recent Items"}));

        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("GRAB")), "Grab");
        EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("GRAB")));
        for (const char* hidden : {"PAUS", "SPIN", "Lvel", "Prog"})
            EXPECT_FALSE(Visible(window.get(), Code(hidden))) << hidden;
        // Nothing to open before a grab saved something; the search and editor
        // windows and the help pages are not linked in yet.
        for (const char* disabled : {"Bwse", "SMAP", "Srch", "EDIT", "HELP"})
            EXPECT_FALSE(Enabled(window.get(), Code(disabled))) << disabled;
        for (const char* enabled : {"Down", "cWeb", "Stay"})
            EXPECT_TRUE(Enabled(window.get(), Code(enabled))) << enabled;
        for (const char* empty : {"Mess", "Task", "Byte", "Crnt"})
            EXPECT_EQ(Text(window.get(), Code(empty)), "") << empty;

        std::string tag;
        EXPECT_TRUE(window->GetHelpTag(FOUR_CHAR_CODE("GRAB"), tag));
        EXPECT_EQ(tag, "Start or Stop the download");
        tag.clear();
        EXPECT_TRUE(window->GetHelpTag(FOUR_CHAR_CODE("Down"), tag));
        EXPECT_EQ(tag, "Reveal the download directory in the Finder");
        EXPECT_FALSE(window->GetHelpTag(FOUR_CHAR_CODE("Byte"), tag));
    }
    EXPECT_TRUE(gQuickerGrabbers.IsEmpty());
}

TEST_F(QuickerGrabber, TheMediaWindowsChoicesStartFromThePreferences)
{
    struct Case
    {
        const char *stay, *levels, *kind, *flatten;
        bool expectStay;
        SInt32 expectLevels, expectKind;
        bool expectFlatten;
    };
    const Case cases[] = {
        {"true", "3", "2", "false", true, 3, 2, false},
        {"false", "2", "3", "true", false, 2, 3, true},
        {"false", "9", "0", "", false, 3, 1, true}, // out of range: kept within the popups
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.stay) + " " + c.levels + " " + c.kind + " " + c.flatten);
        SetPreference(c.stay, kPrefStayInFolder);
        SetPreference(c.levels, kPrefMediaGrabberLevels);
        SetPreference(c.kind, kPrefImageGrabberType);
        SetPreference(c.flatten, kPrefFlattenWhenSaving);
        Window window(Open(PPob_MediaGrabber));
        EXPECT_EQ(window->StaysInFolder(), c.expectStay);
        EXPECT_EQ(PaneOf<LCheckBox>(window.get(), FOUR_CHAR_CODE("Stay"))->GetValue(), c.expectStay ? 1 : 0);
        EXPECT_EQ(window->GetMediaLevels(), c.expectLevels);
        EXPECT_EQ(window->GetMediaKind(), c.expectKind);
        EXPECT_EQ(window->FlattenWhenSaving(), c.expectFlatten);

        // The controls change the choices the crawl reads.
        Click(window.get(), FOUR_CHAR_CODE("Stay"));
        EXPECT_EQ(window->StaysInFolder(), !c.expectStay);
        Click(window.get(), FOUR_CHAR_CODE("FLAT"));
        EXPECT_EQ(window->FlattenWhenSaving(), !c.expectFlatten);
        Choose(window.get(), FOUR_CHAR_CODE("MDIA"), "PDF Documents");
        EXPECT_EQ(window->GetMediaKind(), kMediaPDF);
        Choose(window.get(), FOUR_CHAR_CODE("ONLY"), "2 Levels");
        EXPECT_EQ(window->GetMediaLevels(), 2);

        // A grab's crawl gets the choices in its request, with a copy of the configuration.
        CConfiguration configuration;
        configuration.linkDepth = 7;
        const CCrawlRequest request = window->CrawlRequest(configuration, CURL("http://h/a/"));
        EXPECT_EQ(request.mKind, ECrawlKind::kQuickerGrabber);
        EXPECT_EQ(request.mMode, ECrawlMode::kMedia);
        EXPECT_EQ(request.mStayInFolder, !c.expectStay);
        EXPECT_EQ(request.mMediaLevels, 2);
        EXPECT_EQ(request.mMediaKind, kMediaPDF);
        EXPECT_EQ(request.mFlatten, !c.expectFlatten);
        EXPECT_EQ(request.mConfiguration.linkDepth, 7);
        EXPECT_STREQ(request.mStartURL.mURLText.c_str(), "http://h/a/");
    }
    // Only the media window has the kind, levels and flatten controls.
    SetPreference("true", kPrefFlattenWhenSaving);
    Window standard(Open(PPob_StandardGrabber));
    EXPECT_FALSE(standard->FlattenWhenSaving());
    EXPECT_EQ(standard->CrawlRequest(CConfiguration(), CURL("http://h/")).mMode, ECrawlMode::kSite);
    Window onePage(Open(PPob_QuickGrabber));
    onePage->SetDownloadOnePage();
    EXPECT_EQ(onePage->CrawlRequest(CConfiguration(), CURL("http://h/")).mMode, ECrawlMode::kOnePage);
}

TEST_F(QuickerGrabber, TheConfigurationPopupFollowsTheConfigurationsFolder)
{
    SaveDownloadConfiguration("Alpha", DownloadFolder());
    SaveDownloadConfiguration("Beta", DownloadFolder());
    Window window(Open());
    auto* popup = PaneOf<LPopupButton>(window.get(), FOUR_CHAR_CODE("MENU"));

    // The opener names a configuration; an unknown one gives the default one,
    // which the preference may name.
    window->SetStartURLAndConfiguration("example.com", "beta");
    EXPECT_EQ(configuration_menu::CurrentName(*popup), "Beta");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("URL ")), "example.com");
    window->SetStartURLAndConfiguration("example.com", "Gone");
    EXPECT_EQ(configuration_menu::CurrentName(*popup), "Default");
    SetPreference("Alpha", kPrefDefaultConfiguration);
    window->SetStartURLAndConfiguration("example.com", "Gone");
    EXPECT_EQ(configuration_menu::CurrentName(*popup), "Alpha");

    // 'UPDT' rebuilds the menu around the configuration chosen; when that one is
    // gone, the default.
    Choose(window.get(), FOUR_CHAR_CODE("MENU"), "Beta");
    SaveDownloadConfiguration("Gamma", DownloadFolder());
    CQuickerGrabber::BroadcastUpdate();
    EXPECT_EQ(
        Items(window.get(), FOUR_CHAR_CODE("MENU")),
        (std::vector<std::string>{"Gamma", "Beta", "Alpha", "-", "Default", "-", "(Configurations..."}));
    EXPECT_EQ(configuration_menu::CurrentName(*popup), "Beta");
    ASSERT_EQ(DeleteConfigurationFile("Beta"), noErr);
    CQuickerGrabber::BroadcastUpdate();
    EXPECT_EQ(configuration_menu::CurrentName(*popup), "Default");

    // A file named "Default" cannot be a configuration: the built-in one stands.
    std::ofstream(ConfigurationsFolder() / "Default") << "linkDepth 1";
    CQuickerGrabber::BroadcastUpdate();
    EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("MENU")),
              (std::vector<std::string>{"Gamma", "Alpha", "-", "Default", "-", "(Configurations..."}));
}

TEST_F(QuickerGrabber, ConfigurationsOpensTheConfigurationsWindowOnceTheApplicationOffersIt)
{
    SaveDownloadConfiguration("Alpha", DownloadFolder());
    ConfigurationsOffered application;
    Window window(Open(PPob_StandardGrabber, &application));
    EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("MENU")).back(), "Configurations...");
    Choose(window.get(), FOUR_CHAR_CODE("MENU"), "Alpha");
    auto* popup = PaneOf<LPopupButton>(window.get(), FOUR_CHAR_CODE("MENU"));
    EXPECT_FALSE(popup->ChooseItem(popup->GetMenu()->CountItems())) << "the choice goes back";
    EXPECT_EQ(application.mObeyed, (std::vector<CommandT>{FOUR_CHAR_CODE("Cnfg")}));
    EXPECT_EQ(configuration_menu::CurrentName(*popup), "Alpha")
        << "the configuration chosen before stays chosen";
    window.reset();
}

TEST_F(QuickerGrabber, TheRecentPopupIsFilledAtSetUpAndAfterItsOwnClear)
{
    Window before(Open(PPob_QuickGrabber));
    for (const char* url : {"http://one.example/", "http://two.example/", "http://three.example/"})
        mSettings->mRecentItems->AddProgramText(url);
    Window window(Open());
    EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("Rcnt")),
              (std::vector<std::string>{"Clear Menu", "-", "http://three.example/", "http://two.example/",
                                        "http://one.example/"}));
    EXPECT_EQ(PaneOf<LPopupButton>(window.get(), FOUR_CHAR_CODE("Rcnt"))->GetCurrentMenuItem(), 2);
    EXPECT_EQ(Items(before.get(), FOUR_CHAR_CODE("Rcnt")), (std::vector<std::string>{"(No Recent Items"}))
        << "a window already open keeps its popup";

    Choose(window.get(), FOUR_CHAR_CODE("Rcnt"), "http://two.example/");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("URL ")), "http://two.example/");

    Window other(Open(PPob_MediaGrabber));
    Choose(window.get(), FOUR_CHAR_CODE("Rcnt"), "Clear Menu");
    EXPECT_EQ(Items(window.get(), FOUR_CHAR_CODE("Rcnt")), (std::vector<std::string>{"(No Recent Items"}));
    EXPECT_EQ(mSettings->mRecentItems->Count(), 0);
    EXPECT_EQ(Items(other.get(), FOUR_CHAR_CODE("Rcnt")).size(), 5u) << "clearing leaves other windows alone";
    // The one item left is disabled: nothing can be chosen.
    EXPECT_FALSE(PaneOf<LPopupButton>(window.get(), FOUR_CHAR_CODE("Rcnt"))->ChooseItem(1));
}

TEST_F(QuickerGrabber, ResponsesGoToTheLogsAndProgressToTheTransferCaption)
{
    Window window(Open());
    window->PostProgress(1500, 3000, 2500);
    window->PostServerResponse("http://joe:secret@example.com:8080/a@b?q", "HTTP/1.1 200 OK\nServer: test\n");
    window->PostProgress(10, 0, 0);
    window->PostProgress(999, 0, 0); // replaces the one before: only the newest is shown
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Byte")), "") << "nothing is shown before the drain";

    CQuickerGrabber::DrainMessages(window.get());
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Byte")), "(999 bytes)");
    const std::string view = LogView(window.get());
    EXPECT_EQ(view.rfind("\rURL: http://example.com:8080/a@b?q\rDate-Time: ", 0), 0u) << view;
    EXPECT_NE(view.find(" +0000\rServer Response: \rHTTP/1.1 200 OK\rServer: test\r\r\r"), std::string::npos)
        << view;
    EXPECT_EQ(view.find("bytes"), std::string::npos) << "a progress text never reaches the log view";
    EXPECT_EQ(view.find('\n'), std::string::npos);
    EXPECT_EQ(view.find("secret"), std::string::npos);

    const std::string log = ProgramLog();
    EXPECT_NE(log.find("\rURL: http://example.com:8080/a@b?q\r"), std::string::npos);
    EXPECT_EQ(log.find("secret"), std::string::npos);
    EXPECT_EQ(log.find("bytes)"), std::string::npos);

    // The queue was emptied: a second drain changes nothing.
    CQuickerGrabber::DrainMessages(window.get());
    EXPECT_EQ(LogView(window.get()), view);
}

TEST_F(QuickerGrabber, AWindowWithoutALogViewKeepsOnlyTheProgramLogLine)
{
    Window window(Open(PPob_QuickGrabber));
    window->PostServerResponse("http://example.com/", "HTTP/1.1 404 Not Found");
    CQuickerGrabber::DrainMessages(window.get());
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Byte")), "");
    EXPECT_NE(ProgramLog().find("404 Not Found"), std::string::npos);
}

TEST_F(QuickerGrabber, TextsFromManyPosixThreadsAllArriveInTheirOrder)
{
    Window window(Open());
    constexpr int kThreads = 4;
    constexpr int kPosts = 200;
    std::vector<std::thread> fetchers;
    for (int t = 0; t < kThreads; ++t)
        fetchers.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kPosts; ++i)
                {
                    window->PostServerResponse(
                        ("http://h" + std::to_string(t) + "/" + std::to_string(i)).c_str(), "x");
                    window->PostProgress(i, kPosts, 0);
                }
            });
    // Drains while the fetchers still post.
    for (int i = 0; i < 50; ++i)
        CQuickerGrabber::DrainMessages(window.get());
    for (auto& fetcher : fetchers)
        fetcher.join();
    CQuickerGrabber::DrainMessages(window.get());

    // The log view starts over at its length cap: the program log has every line.
    const std::string log = ProgramLog();
    for (int t = 0; t < kThreads; ++t)
    {
        std::size_t at = 0;
        for (int i = 0; i < kPosts; ++i)
        {
            const std::string url = "URL: http://h" + std::to_string(t) + "/" + std::to_string(i) + "\r";
            const std::size_t found = log.find(url, at);
            ASSERT_NE(found, std::string::npos) << url;
            at = found + url.size();
        }
    }
    EXPECT_LE(LogView(window.get()).size(), std::size_t(CDirtyText::kMaxLength));
}

TEST_F(QuickerGrabber, ResponsesDrainedInBatchesLeaveTheLogViewAsOneAppendEachWould)
{
    // Hundreds of responses between two drains, as a fast crawl gives them. The
    // program log has every one in order, and the log view the very text that
    // appending them one at a time gives (it starts over at its limit).
    Window window(Open());
    ASSERT_EQ(LogView(window.get()), "");
    const std::string body(400, 'x');
    int posted = 0;
    const auto post = [&](int inCount)
    {
        for (int i = 0; i < inCount; ++i, ++posted)
            window->PostServerResponse(("http://h/" + std::to_string(posted)).c_str(), body.c_str());
    };
    const auto expectOneAppendEach = [&]
    {
        // Each response as the view gets it: its text and CR, as the program log
        // holds it.
        const std::string log = ProgramLog();
        SPaneInfo pane;
        pane.width = 300;
        pane.height = 200;
        CDirtyText oneByOne(pane, SViewInfo{});
        std::size_t at = 0;
        for (int i = 0; i < posted; ++i)
        {
            const std::size_t begin = log.find("\rURL: http://h/" + std::to_string(i) + "\r", at);
            ASSERT_NE(begin, std::string::npos) << i;
            at = log.find("x\r\r", begin);
            ASSERT_NE(at, std::string::npos) << i;
            at += 3;
            oneByOne.Insert(log.data() + begin, SInt32(at - begin));
        }
        const std::string view = LogView(window.get());
        EXPECT_EQ(view, oneByOne.GetText());
        EXPECT_EQ(view.rfind("\rURL: http://h/", 0), 0u) << "the view starts with a whole response";
        EXPECT_NE(view.find("\rURL: http://h/" + std::to_string(posted - 1) + "\r"), std::string::npos);
    };

    post(300); // about five times what the view holds
    CQuickerGrabber::DrainMessages(window.get());
    expectOneAppendEach();

    // Several drains in a row, with more than twice the view's length between
    // them: shown together once the view's interval (a second) has passed.
    for (int round = 0; round < 3; ++round)
    {
        post(70 + round);
        CQuickerGrabber::DrainMessages(window.get());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    CQuickerGrabber::DrainMessages(window.get());
    expectOneAppendEach();
}

TEST_F(QuickerGrabber, TheWindowObservesTheFetchesItStarts)
{
    Window window(Open());
    CURL url(URL("/trickle?chunks=5&size=100&pause=0.3").c_str());
    bool networkError = true;
    ASSERT_TRUE(url.GetForQuickGrabber(window.get(), 10, &networkError));
    EXPECT_FALSE(networkError);
    EXPECT_EQ(url.mObserver, window.get());

    CQuickerGrabber::DrainMessages(window.get());
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Byte")).rfind("(100%, 500 bytes, ", 0), 0u)
        << Text(window.get(), FOUR_CHAR_CODE("Byte"));
    const std::string view = LogView(window.get());
    EXPECT_NE(view.find("\rURL: " + URL("/trickle")), std::string::npos) << view;
    EXPECT_NE(view.find("Server Response: \rHTTP/1.1 200 OK\rServer: "), std::string::npos) << view;
}

TEST_F(QuickerGrabber, StatusGoesToTheCaptionTheProgramLogAndTheLogView)
{
    Window window(Open());
    const std::string longText(300, 'x');
    window->SetStatus(longText.c_str());
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")), std::string(255, 'x'));
    EXPECT_EQ(LogView(window.get()), longText + "\r") << "only the caption is cut";
    EXPECT_NE(ProgramLog().find(longText), std::string::npos);
    window->SetActivity("Grab content");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Task")), "Grab content");
    EXPECT_EQ(ProgramLog().find("Grab content"), std::string::npos) << "activity is not logged";

    window->SetStatus("Redirected to: http://joe:secret@example.com/a@b");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Mess")), "Redirected to: http://example.com/a@b");
    EXPECT_EQ(LogView(window.get()).find("secret"), std::string::npos);
    EXPECT_EQ(ProgramLog().find("secret"), std::string::npos);
}

TEST_F(QuickerGrabber, LevelProgressShowsTheLevelCaptionOutsideOnePageMode)
{
    for (const bool onePage : {false, true})
    {
        SCOPED_TRACE(onePage ? "one page" : "whole site");
        Window window(Open(PPob_QuickGrabber));
        if (onePage)
            window->SetDownloadOnePage();
        window->SetLevelCaption("3 of 7 (12 URLs on next level)");
        window->HideLevelProgress();
        window->ShowLevelProgress();
        window->SetProgressRange(0, 40);
        window->SetLevelProgress(2, 17);
        auto* bar = PaneOf<LProgressBar>(window.get(), FOUR_CHAR_CODE("Prog"));
        EXPECT_TRUE(bar->IsVisible());
        EXPECT_EQ(bar->GetMaxValue(), 40);
        EXPECT_EQ(bar->GetValue(), 17);
        EXPECT_EQ(Visible(window.get(), FOUR_CHAR_CODE("Lvel")), !onePage);
        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Lvel")), onePage ? "Level:" : "Level: 2");
        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Crnt")), "3 of 7 (12 URLs on next level)");

        window->SetActivity("Saving url");
        window->HideActivityCaptions();
        window->HideByteCaption();
        EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Task")), "Saving url");
        for (const char* hidden : {"Task", "Crnt", "Byte"})
            EXPECT_FALSE(Visible(window.get(), Code(hidden))) << hidden;
        window->HideLevelProgress();
        EXPECT_FALSE(bar->IsVisible());
        EXPECT_FALSE(Visible(window.get(), FOUR_CHAR_CODE("Lvel")));
    }
}

TEST_F(QuickerGrabber, TheFirstSaveAndTheCrawlsEndEnableWhatOpensTheFiles)
{
    struct Case
    {
        const char* name;
        bool saved;
        bool siteMap;
        bool onePage;
    };
    const Case cases[] = {
        {"saved with a site map", true, true, false},
        {"saved without", true, false, false},
        {"nothing saved", false, false, false},
        {"one page", true, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Window window(Open(PPob_QuickGrabber));
        if (c.onePage)
            window->SetDownloadOnePage();
        const std::string title = window->GetDescriptorText();
        if (c.saved)
            window->StartPageSaved(FSRef{"/downloads/127.0.0.1/8080/Index.html"}, "127.0.0.1:8080",
                                   c.siteMap);
        EXPECT_EQ(window->HasSavedFile(), c.saved);
        EXPECT_EQ(window->GetDescriptorText(), c.saved ? title + ": 127.0.0.1:8080" : title);
        EXPECT_EQ(Enabled(window.get(), FOUR_CHAR_CODE("Bwse")), c.saved);
        EXPECT_EQ(Enabled(window.get(), FOUR_CHAR_CODE("SMAP")), c.siteMap);

        window->ShowCrawlEnded();
        EXPECT_EQ(window->GetState(), CQuickerGrabber::kDone);
        EXPECT_EQ(Enabled(window.get(), FOUR_CHAR_CODE("Bwse")), c.saved);
        EXPECT_FALSE(Enabled(window.get(), FOUR_CHAR_CODE("SMAP")));
        EXPECT_EQ(Visible(window.get(), FOUR_CHAR_CODE("SMAP")), !c.saved);
        EXPECT_TRUE(Enabled(window.get(), FOUR_CHAR_CODE("Down")));
        auto* start = PaneOf<LPushButton>(window.get(), FOUR_CHAR_CODE("GRAB"));
        EXPECT_EQ(start->GetValueMessage(), MessageT(FOUR_CHAR_CODE("DONE")));
        EXPECT_EQ(start->GetDescriptorText(), "Done");
    }
}

TEST_F(QuickerGrabber, DownloadOnePageRetitlesTheWindowAndItsRevealButton)
{
    Window window(Open(PPob_QuickGrabber));
    window->SetDownloadOnePage();
    EXPECT_TRUE(window->IsDownloadOnePage());
    EXPECT_EQ(window->GetDescriptorText(), "Download One Page");
    EXPECT_EQ(Text(window.get(), FOUR_CHAR_CODE("Down")), "Reveal File");
    std::string tag;
    EXPECT_TRUE(window->GetHelpTag(FOUR_CHAR_CODE("Down"), tag));
    EXPECT_EQ(tag, "Reveal the downloaded file in the Finder");
}
