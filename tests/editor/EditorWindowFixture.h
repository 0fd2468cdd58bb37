#pragma once
// The fixture of the configuration windows' headless tests: a sandboxed home
// with its "Configurations" folder, the program's classes and window
// descriptions, an application as the windows' supercommander, and a modal
// script that answers each dialog and alert with the next of the answers a test
// queued (a test that meets a modal window it did not expect fails).

#include "CCleanupList.h"
#include "CConfiguration.h"
#include "CEditConfigurationWindow.h"
#include "ConfigurationFiles.h"
#include "ConfigurationWindowLinks.h"
#include "ConfigurationWindows.h"
#include "EditorLinks.h"
#include "LApplication.h"
#include "LControl.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LWindow.h"
#include "RegisterClasses.h"
#include "StandardAlert.h"
#include "WindowResources.h"

#include "../crawl/ConfigurationFixture.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The text of a pane (a field's text, a caption's), empty when missing.
inline std::string PaneText(LWindow* inWindow, PaneIDT inPaneID)
{
    LPane* pane = inWindow ? inWindow->FindPaneByID(inPaneID) : nullptr;
    if (auto* field = dynamic_cast<LEditText*>(pane))
        return field->GetText();
    return pane ? pane->GetDescriptorText() : std::string();
}

// A click on a control, as the user makes it.
inline void Click(LWindow* inWindow, PaneIDT inPaneID)
{
    auto* control = inWindow ? inWindow->FindPaneByIDAs<LControl>(inPaneID) : nullptr;
    ASSERT_NE(control, nullptr) << "no control " << inPaneID;
    control->SimulateHotSpotClick(kControlButtonPart);
}

// The field's whole text replaced as the user types it.
inline void Type(LWindow* inWindow, PaneIDT inPaneID, const std::string& inText)
{
    auto* field = inWindow ? inWindow->FindPaneByIDAs<LEditText>(inPaneID) : nullptr;
    ASSERT_NE(field, nullptr) << "no field " << inPaneID;
    field->UserReplaceText(inText);
}

class EditorWindowFixture : public ConfigurationFixture
{
protected:
    using Answer = std::function<void(LWindow* inModal)>;

    void SetUp() override
    {
        ConfigurationFixture::SetUp();
        RegisterClasses();
        InstallWindowResources();
        InstallConfigurationWindowLinks();
        SEditorLinks links;
        links.mOpenHelpPage = [this](const std::string& inPage) -> OSErr
        {
            mHelpPages.push_back(inPage);
            return inPage == mMissingHelpPage ? fnfErr : noErr;
        };
        SetEditorLinks(links);
        mChangedKey = AddConfigurationsChangedHandler([this] { ++mChanges; });
        SetModalScript(
            [this](LWindow* inModal)
            {
                mModalTitles.push_back(inModal->GetDescriptorText());
                mModalTexts.push_back(PaneText(inModal, kAlertMessageID));
                mModalExplanations.push_back(PaneText(inModal, kAlertExplanationID));
                if (mAnswers.empty())
                {
                    ADD_FAILURE() << "an unexpected modal window: " << inModal->GetDescriptorText() << " "
                                  << mModalTexts.back();
                    inModal->AttemptClose();
                    return;
                }
                const Answer answer = mAnswers.front();
                mAnswers.pop_front();
                answer(inModal);
            });
    }

    void TearDown() override
    {
        SetModalScript(nullptr);
        RemoveConfigurationsChangedHandler(mChangedKey);
        SetEditorLinks({});
        // Every window the test left open goes, then what waits for deletion.
        while (!LWindow::GetWindowList().empty())
            delete LWindow::GetWindowList().front();
        gCleanupList.DeleteAll();
        LCommander::SwitchTarget(nullptr);
        EXPECT_TRUE(mAnswers.empty()) << mAnswers.size() << " answers were not asked for";
    }

    // Answers the next modal window with a click on the button.
    void AnswerWith(PaneIDT inButton)
    {
        mAnswers.push_back([inButton](LWindow* inModal) { Click(inModal, inButton); });
    }
    // Types the name into the name dialog, then clicks OK.
    void AnswerName(const std::string& inName)
    {
        mAnswers.push_back(
            [inName](LWindow* inModal)
            {
                Type(inModal, FOUR_CHAR_CODE("Name"), inName);
                Click(inModal, 900);
            });
    }
    // Answers an alert with OK.
    void AnswerAlert() { AnswerWith(kAlertStdAlertOKButton); }

    CEditConfigurationWindow* OpenEditor(const std::string& inName)
    {
        return ShowEditConfigurationWindow(nullptr, inName, &mApp);
    }

    // Saves the record as the configuration's file.
    void SaveNamed(const CConfiguration& inConfiguration, const std::string& inName)
    {
        ASSERT_EQ(SaveConfiguration(inConfiguration, inName.c_str()), noErr);
    }
    CConfiguration LoadNamed(const std::string& inName)
    {
        CConfiguration configuration;
        EXPECT_EQ(LoadNamedConfiguration(configuration, inName.c_str()), noErr);
        return configuration;
    }
    std::string FileBytes(const std::string& inName) const
    {
        return ReadBytes(ConfigurationsFolder() / inName);
    }
    bool FileExists(const std::string& inName) const
    {
        return std::filesystem::exists(ConfigurationsFolder() / inName);
    }

    static bool IsOpen(LWindow* inWindow)
    {
        const auto& windows = LWindow::GetWindowList();
        return std::find(windows.begin(), windows.end(), inWindow) != windows.end();
    }

    LApplication mApp;
    std::deque<Answer> mAnswers;
    std::vector<std::string> mModalTitles;
    std::vector<std::string> mModalTexts;
    std::vector<std::string> mModalExplanations;
    std::vector<std::string> mHelpPages;
    std::string mMissingHelpPage;
    int mChanges = 0;
    UInt32 mChangedKey = 0;
};
