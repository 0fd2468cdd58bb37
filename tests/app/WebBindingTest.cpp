// The program's side of the web window without a display: which text loads
// which URL, a plug-in library that is missing or lacks its initialiser, the
// graphics exporters and the snapshot file names, and the web commands of a
// program whose plug-in was removed.

#include "CExporterInfo.h"
#include "CFPreferences.h"
#include "CoreFoundation.h"
#include "FileChooser.h"
#include "Frameworks.h"
#include "LEditText.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "PageSnapshots.h"
#include "PromptDialog.h"
#include "RegisterClasses.h"
#include "SnapshotSaveChooser.h"
#include "StandardAlert.h"
#include "URegistrar.h"
#include "WebCommands.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace
{
void SetExtensionPreference(const char* inExtension)
{
    CFRef<CFStringRef> key(
        CFStringCreateWithCString(nullptr, "Last ImageURL Extension", kCFStringEncodingUTF8));
    CFRef<CFStringRef> value(
        inExtension ? CFStringCreateWithCString(nullptr, inExtension, kCFStringEncodingUTF8) : nullptr);
    CFPreferencesSetAppValue(key, value.Get(), kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

OSType Type(const char* inText)
{
    return OSType(UInt8(inText[0])) << 24 | OSType(UInt8(inText[1])) << 16 | OSType(UInt8(inText[2])) << 8 |
           OSType(UInt8(inText[3]));
}

CExporterInfo Exporter(const char* inType, const char* inExtension)
{
    CExporterInfo info;
    info.mType = Type(inType);
    info.mExtension = inExtension;
    return info;
}
} // namespace

TEST(WebWindowBinding, ATextWithoutAWebOrFileSchemeGetsHTTP)
{
    const struct
    {
        const char* text;
        const char* url;
    } cases[] = {
        {"example.com/a/b.html", "http://example.com/a/b.html"},
        {"http://example.com/", "http://example.com/"},
        {"https://example.com/", "https://example.com/"},
        {"file:///tmp/page.html", "file:///tmp/page.html"},
        {"HTTP://EXAMPLE.COM/", "HTTP://EXAMPLE.COM/"}, // a scheme in capitals is still a scheme
        {"Https://example.com/", "Https://example.com/"},
        {"ftp://example.com/", "http://ftp://example.com/"},
        {"", "http://"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PageURLForText(c.text), c.url);
    }
}

TEST(WebWindowBinding, TheWindowIsTitledWithTheTextAsGivenWithoutALogin)
{
    const struct
    {
        const char* text;
        const char* title;
    } cases[] = {
        {"example.com/a.html", "example.com/a.html"},
        {"http://example.com/", "http://example.com/"},
        {"https://joe:secret@example.com/a", "https://example.com/a"},
        {"joe:secret@example.com/a", "example.com/a"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(WebWindowTitle(c.text), c.title);
    }
}

TEST(WebWindowBinding, AMissingPlugInOrOneWithoutItsInitialiserLoadsNoPage)
{
    testing_support::Sandbox sandbox;
    CPageliftBinding missing("libpagelift_nowhere.so");
    WindowRef window = nullptr;
    EXPECT_EQ(missing.CreateWebWindow(kWebWindowNibName, kWebWindowName, true, &window), nullptr);
    EXPECT_EQ(window, nullptr);
    EXPECT_FALSE(missing.IsLoaded());
    EXPECT_EQ(missing.LoadPage(nullptr, nullptr, "example.com"), kPageliftNotLoaded);
    SInt32 width = 7;
    SInt32 height = 9;
    missing.GetDocumentSize(nullptr, &width, &height);
    EXPECT_EQ(width, 7);
    EXPECT_EQ(height, 9);
    EXPECT_FALSE(missing.SendTestMail());
    EXPECT_EQ(missing.DocumentTitle(nullptr), "");

    // The window is made, but without the initialiser nothing is ever loaded or measured.
    CPageliftBinding partial("libpagelift_partial_test.so");
    HIViewRef view = partial.CreateWebWindow(kWebWindowNibName, kWebWindowName, true, &window);
    ASSERT_NE(view, nullptr);
    EXPECT_NE(window, nullptr);
    EXPECT_FALSE(partial.IsLoaded());
    EXPECT_EQ(partial.LoadPage(view, window, "example.com"), kPageliftNotLoaded);
    partial.GetDocumentSize(view, &width, &height);
    EXPECT_EQ(width, 7);
    CFBundleRef library = nullptr;
    ASSERT_EQ(LoadFramework(CFSTR("libpagelift_partial_test.so"), &library), noErr);
    auto loads = reinterpret_cast<int (*)()>(
        CFBundleGetFunctionPointerForName(library, CFSTR("PartialPageliftLoads")));
    ASSERT_NE(loads, nullptr);
    EXPECT_EQ(loads(), 0);
}

TEST(GraphicsExporters, AnExtensionFindsTheLastExporterOfThatNameIgnoringCase)
{
    CExporterTable table = {Exporter("JPEG", "jpg"), Exporter("JPG2", "JPG"), Exporter("PNGf", "png")};
    table[0].mOtherExtensions = {"jpeg", "jpe"};
    const struct
    {
        const char* extension;
        const char* type; // null: none found
    } cases[] = {
        {"jpg", "JPG2"}, {"Jpg", "JPG2"}, {"png", "PNGf"}, {"jpeg", "JPEG"}, {"gif", nullptr}, {"", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.extension);
        OSType type = FOUR_CHAR_CODE("none");
        EXPECT_EQ(FindExporterForExtension(table, c.extension, type), c.type != nullptr);
        EXPECT_EQ(type, Type(c.type ? c.type : "none"));
    }
}

TEST(GraphicsExporters, TheTableHoldsWhatThisMachineWritesPNGFirstAndPDFLast)
{
    const CExporterTable& table = LoadGraphicsExporters();
    ASSERT_GE(table.size(), 4u);
    EXPECT_EQ(&LoadGraphicsExporters(), &table) << "built once";
    EXPECT_EQ(table.front().mType, FOUR_CHAR_CODE("PNGf"));
    EXPECT_EQ(table.front().mExtension, "png");
    EXPECT_EQ(table.front().mMIMEType, "image/png");
    EXPECT_EQ(table.back().mType, FOUR_CHAR_CODE("PDF "));
    EXPECT_EQ(table.back().mTypeText, "PDF ");
    for (const char* name : {"page.jpg", "page.JPEG", "page.tif", "page.tiff", "page.bmp", "a.b.pdf"})
    {
        SCOPED_TRACE(name);
        OSType type = 0;
        EXPECT_TRUE(FindExporterForFile(FSRef{std::string("/pictures/") + name}, type));
    }
    OSType type = 0;
    EXPECT_FALSE(FindExporterForFile(FSRef{"/pictures/page"}, type));
    EXPECT_FALSE(FindExporterForFile(FSRef{"/pictures.png/page"}, type));
    EXPECT_FALSE(FindExporterForFile(FSRef{"/pictures/.png"}, type));
}

TEST(SnapshotNames, TheFormatsExtensionReplacesTheNamesLast)
{
    const struct
    {
        const char* name;
        const char* renamed;
    } cases[] = {
        {"Page", "Page.tiff"}, {"Page.", "Page.tiff"}, {"a.b.jpg", "a.b.tiff"},
        {"", ".tiff"},         {".png", ".tiff"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(NameWithExtension(c.name, "tiff"), c.renamed);
    }
}

TEST(SnapshotNames, TheOfferedNameIsTheTitleElseTheURLsFileNameMadeSafe)
{
    const std::string longTitle(400, 'x');
    const struct
    {
        const char* title;
        const char* url;
        std::string name;
    } cases[] = {
        {"Snapshot Test Page", "http://example.com/a.html", "Snapshot Test Page.png"},
        {"", "http://example.com/dir/", "Untitled.png"},
        {"", "http://example.com", "Untitled.png"},
        {"", "http://example.com/dir/page.html?x=1#top", "page.html.png"},
        {"  ", "http://example.com/b.html", "b.html.png"},
        {"Reports / 2024: Q1", "http://example.com/", "Reports - 2024- Q1.png"},
        {"..", "http://example.com/", "--.png"},
        {".hidden", "http://example.com/", "hidden.png"},
        {"two\nlines", "http://example.com/", "two lines.png"},
        {longTitle.c_str(), "http://example.com/", std::string(239, 'x') + ".png"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.title);
        EXPECT_EQ(DefaultSnapshotName(c.title, c.url, "png"), c.name);
    }
}

TEST(SnapshotNames, TheOfferedExtensionIsTheLastChosenWhenAnExporterWritesIt)
{
    testing_support::Sandbox sandbox;
    const CExporterTable table = {Exporter("PNGf", "png"), Exporter("JPEG", "jpg")};
    const struct
    {
        const char* stored; // null: none
        const char* offered;
    } cases[] = {{nullptr, "png"}, {"jpg", "jpg"}, {"JPG", "JPG"}, {"webarchive", "png"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stored ? c.stored : "none");
        SetExtensionPreference(c.stored);
        EXPECT_EQ(SnapshotExtension(table), c.offered);
    }
    EXPECT_EQ(SnapshotExtension({}), "");
}

// The resource folder moves to a copy with no plug-in beside it, as in an
// installation whose plug-in was removed (each test runs in a process of its own).
TEST(WebCommands, WithThePlugInRemovedTheCommandsDoNothingMore)
{
    testing_support::Sandbox sandbox;
    const fs::path share = sandbox.Root() / "prefix/share/quillfin";
    fs::create_directories(share);
    fs::copy(std::getenv("QUILLFIN_SHARE_DIR"), share, fs::copy_options::recursive);
    ::setenv("QUILLFIN_SHARE_DIR", share.c_str(), 1);
    URegistrar::UnregisterAll();
    RegisterClasses();
    InstallWindowResources();

    int prompts = 0;
    std::vector<std::string> alerts;
    SetModalScript(
        [&](LWindow* inModal)
        {
            if (LPane* message = inModal->FindPaneByID(kAlertMessageID))
            {
                alerts.push_back(message->GetDescriptorText());
                inModal->FindPaneByIDAs<LPushButton>(kAlertStdAlertOKButton)
                    ->SimulateHotSpotClick(kControlButtonPart);
                return;
            }
            ++prompts;
            auto* field = inModal->FindPaneByIDAs<LEditText>(2);
            ASSERT_NE(field, nullptr);
            field->SelectAll();
            field->UserInsertText("example.com/page.html");
            inModal->FindPaneByIDAs<LPushButton>(msg_PromptOK)->SimulateHotSpotClick(kControlButtonPart);
        });
    int choosers = 0;
    const FileChooser previous = SetFileChooser(
        [&](const SFileChooserRequest&) -> std::optional<std::string>
        {
            ++choosers;
            return std::nullopt;
        });

    for (CommandT command : {cmd_OpenURL, cmd_ImageURL, cmd_ImageWebWindow})
        EXPECT_TRUE(ObeyWebCommand(command));
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(choosers, 0) << "no snapshot without a web view";
    EXPECT_EQ(gWebView, nullptr);
    EXPECT_EQ(gWebWindow, nullptr);
    EXPECT_FALSE(PluginIsLoaded());
    ASSERT_NE(gImageURL, nullptr);
    EXPECT_EQ(static_cast<const CFString*>(gImageURL)->UTF8(), "http://example.com/page.html");
    Boolean enabled = true;
    ASSERT_TRUE(FindWebCommandStatus(cmd_ImageWebWindow, enabled));
    EXPECT_FALSE(enabled);
    ASSERT_TRUE(FindWebCommandStatus(cmd_OpenURL, enabled));
    EXPECT_TRUE(enabled);
    EXPECT_FALSE(FindWebCommandStatus(FOUR_CHAR_CODE("Grab"), enabled)) << "not a web command";

    // This desktop has no front browser to ask: the commands say so.
    EXPECT_TRUE(ObeyWebCommand(cmd_ImageBrowserURLToClipboard));
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "The current web browser URL is empty.");
    EXPECT_EQ(choosers, 0);
    SetModalScript(nullptr);
    SetFileChooser(previous);
    SetImageURL(nullptr);
}
