#pragma once
// The grabber windows as the program builds them (its class registry and window
// descriptions), in a sandboxed home with a test site on 127.0.0.1: a test opens
// windows, types, clicks and reads their panes, and pumps what the event loop
// would (the windows' queues, the work posted to the main thread, the
// cooperative threads' turns).

#include "CDDTextField.h"
#include "CGrabber.h"
#include "CGrabberList.h"
#include "CQuickerGrabber.h"
#include "CQuickerGrabberList.h"
#include "ConfigurationFiles.h"
#include "CrawlFixture.h"
#include "LApplication.h"
#include "LControl.h"
#include "LPopupButton.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "ThreadManager.h"
#include "UReanimator.h"
#include "URegistrar.h"
#include "WindowResources.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace testing_support
{
// The description of a window of the second grabber class, which the program has none of.
inline constexpr ResIDT kGrabberTestWindow = 9100;

class GrabberWindowFixture : public CrawlFixture
{
protected:
    void SetUp() override
    {
        URegistrar::UnregisterAll();
        RegisterClasses();
        UseGrabberDescriptions();
        std::filesystem::create_directories(ConfigurationsFolder());
        mSettings->mConfigurationsFolder.mPath = ConfigurationsFolder().string();
    }

    // The program's descriptions, and the tests' own beside them.
    static void UseGrabberDescriptions()
    {
        UReanimator::SetDescriptionLookup(
            [](ResIDT inResID) -> std::optional<std::vector<UInt8>>
            {
                std::string path =
                    std::string(QUILLFIN_TEST_WINDOWS_DIR) + "/" + std::to_string(inResID) + ".desc";
                if (!std::filesystem::exists(path))
                    path = FindWindowDescriptionPath(inResID);
                std::ifstream file(path, std::ios::binary);
                if (path.empty() || !file)
                    return std::nullopt;
                return std::vector<UInt8>(std::istreambuf_iterator<char>(file),
                                          std::istreambuf_iterator<char>());
            });
    }

    void TearDown() override
    {
        SetModalScript(nullptr);
        // Whatever a test left open goes, its crawl stopped.
        CQuickerGrabber::CloseAll(std::chrono::seconds(30));
        CGrabber::CloseAll(std::chrono::seconds(30));
        EXPECT_TRUE(gQuickerGrabbers.IsEmpty());
        EXPECT_TRUE(gGrabbers.IsEmpty());
        LApplication::ProcessModalPass(std::chrono::milliseconds(0));
    }

    std::filesystem::path ConfigurationsFolder() const { return mSandbox.Root() / "Configurations"; }

    // A configuration file that downloads into inFolder (logs there too).
    void SaveDownloadConfiguration(const char* inName, const std::filesystem::path& inFolder,
                                   const std::function<void(CConfiguration&)>& inChange = {})
    {
        CConfiguration configuration;
        configuration.localPath.Assign(inFolder.c_str());
        configuration.misc.logFolder.Assign(inFolder.c_str());
        if (inChange)
            inChange(configuration);
        ASSERT_EQ(SaveConfiguration(configuration, inName), noErr);
    }

    // Built and shown, as the application's commands open it.
    static CQuickerGrabber* Open(ResIDT inResID = PPob_StandardGrabber, LCommander* inSuper = nullptr)
    {
        auto* window = CreateWindowOrThrow<CQuickerGrabber>(inResID, inSuper, "Open");
        window->Show();
        return window;
    }

    static CGrabber* OpenGrabber(LCommander* inSuper = nullptr)
    {
        auto* window = CreateWindowOrThrow<CGrabber>(kGrabberTestWindow, inSuper, "OpenGrabber");
        window->Show();
        return window;
    }

    // One pass of what the event loop does for the windows.
    static void Pump()
    {
        YieldToAnyThread();
        gQuickerGrabbers.Walk([](CQuickerGrabber* inWindow) { CQuickerGrabber::DrainMessages(inWindow); });
        LApplication::ProcessModalPass(std::chrono::milliseconds(0));
    }
    // Pumps until inDone holds; false when inTimeout passed first.
    static bool RunUntil(const std::function<bool()>& inDone,
                         std::chrono::milliseconds inTimeout = std::chrono::seconds(60))
    {
        return YieldUntil(
            [&]
            {
                Pump();
                return inDone();
            },
            inTimeout);
    }

    // A pane ID from its four characters, for tables of IDs.
    static PaneIDT Code(const char* inCode)
    {
        return PaneIDT(UInt8(inCode[0])) << 24 | PaneIDT(UInt8(inCode[1])) << 16 |
               PaneIDT(UInt8(inCode[2])) << 8 | PaneIDT(UInt8(inCode[3]));
    }
    template <class T = LPane> static T* PaneOf(LWindow* inWindow, PaneIDT inID)
    {
        return dynamic_cast<T*>(inWindow->FindPaneByID(inID));
    }
    static std::string Text(LWindow* inWindow, PaneIDT inID)
    {
        LPane* pane = inWindow->FindPaneByID(inID);
        return pane ? pane->GetDescriptorText() : "(no pane)";
    }
    // A click on a control, as the user makes it.
    static void Click(LWindow* inWindow, PaneIDT inID)
    {
        auto* control = PaneOf<LControl>(inWindow, inID);
        ASSERT_NE(control, nullptr);
        control->SimulateHotSpotClick(kControlButtonPart);
    }
    // The user replaces the URL field's text.
    static void Type(LWindow* inWindow, const std::string& inText)
    {
        auto* field = PaneOf<CDDTextField>(inWindow, FOUR_CHAR_CODE("URL "));
        if (!field)
            field = PaneOf<CDDTextField>(inWindow, FOUR_CHAR_CODE("Url "));
        ASSERT_NE(field, nullptr);
        field->SetText("");
        field->UserInsertText(inText);
    }
    // The user chooses the popup's item of that text.
    static void Choose(LWindow* inWindow, PaneIDT inPopup, const std::string& inItem)
    {
        auto* popup = PaneOf<LPopupButton>(inWindow, inPopup);
        ASSERT_NE(popup, nullptr);
        for (SInt16 item = 1; item <= popup->GetMenu()->CountItems(); ++item)
            if (popup->GetMenu()->GetItemText(item) == inItem)
            {
                EXPECT_TRUE(popup->ChooseItem(item));
                return;
            }
        ADD_FAILURE() << "no item " << inItem;
    }
    static std::vector<std::string> Items(LWindow* inWindow, PaneIDT inPopup)
    {
        std::vector<std::string> items;
        if (auto* popup = PaneOf<LPopupButton>(inWindow, inPopup))
            for (const LMenu::SItem& item : popup->GetMenu()->GetItems())
                items.push_back(item.enabled ? item.text : "(" + item.text);
        return items;
    }
    // Waits until the window's crawl thread has ended and the window noticed.
    static bool WaitForTheEnd(CQuickerGrabber* inWindow,
                              std::chrono::milliseconds inTimeout = std::chrono::seconds(60))
    {
        return RunUntil([&] { return !inWindow->IsCrawlThreadRunning(); }, inTimeout);
    }
};
} // namespace testing_support
