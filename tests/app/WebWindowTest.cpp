// The web window on an X server of its own (cmake/RunUnderXvfb.sh), with the
// real plug-in (build/lib/quillfin/libpagelift.so) and pages of the test server:
// the URL prompt loads a page into the shown window, snapshots have the
// document's size plus 20 and read back in every format, the save chooser's
// popups rename the file, loads end on failure and at their time-out, the
// user's input waits for the load, and the plug-in's auxiliaries and test mail.

#include "CExporterInfo.h"
#include "Clipboard.h"
#include "CoreFoundation.h"
#include "ExtendedAttributes.h"
#include "FSRef.h"
#include "FileChooser.h"
#include "Frameworks.h"
#include "LEditText.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "PageSnapshots.h"
#include "PictureCodec.h"
#include "Preferences.h"
#include "PromptDialog.h"
#include "RegisterClasses.h"
#include "SmtpTestServer.h"
#include "StandardAlert.h"
#include "TestMailHost.h"
#include "URegistrar.h"
#include "WebCommands.h"
#include "WebWindowBinding.h"
#include "WindowResources.h"

#include "FileText.h"
#include "GtkTestFixture.h"
#include "HttpTestServer.h"
#include "TestSupport.h"
#include "WebKitLeaks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace
{
GtkWindow* WebGtkWindow()
{
    return reinterpret_cast<GtkWindow*>(gWebWindow);
}

GtkWidget* ViewWidget()
{
    return reinterpret_cast<GtkWidget*>(gWebView);
}

// The address the view shows, read as a property: the test does not link WebKit,
// whose engine must keep its own copies of the library templates the program has.
std::string ViewURI()
{
    gchar* uri = nullptr;
    g_object_get(G_OBJECT(gWebView), "uri", &uri, nullptr);
    std::string text(uri ? uri : "");
    g_free(uri);
    return text;
}

// Answers the URL prompt with inText (OK), or cancels it when there is none.
void AnswerPromptWith(const std::optional<std::string>& inText)
{
    SetModalScript(
        [inText](LWindow* inPrompt)
        {
            if (!inText)
            {
                inPrompt->FindPaneByIDAs<LPushButton>(msg_PromptCancel)
                    ->SimulateHotSpotClick(kControlButtonPart);
                return;
            }
            auto* field = inPrompt->FindPaneByIDAs<LEditText>(2);
            ASSERT_NE(field, nullptr);
            field->SelectAll();
            field->UserInsertText(*inText);
            inPrompt->FindPaneByIDAs<LPushButton>(msg_PromptOK)->SimulateHotSpotClick(kControlButtonPart);
        });
}

std::string ImageURLText()
{
    return gImageURL ? static_cast<const CFString*>(gImageURL)->UTF8() : std::string();
}

CFRef<CFStringRef> Text(const std::string& inUTF8)
{
    return CFRef<CFStringRef>(CFStringCreateWithCString(nullptr, inUTF8.c_str(), kCFStringEncodingUTF8));
}

struct Colour
{
    int red, green, blue;
};

// The pixel is that colour within a JPEG's tolerance.
::testing::AssertionResult PixelIs(const CBitmapContext& inPicture, SInt32 inX, SInt32 inY, Colour inColour)
{
    const RGBA8 pixel = inPicture.PixelAt(inX, inY);
    if (std::abs(pixel.red - inColour.red) <= 24 && std::abs(pixel.green - inColour.green) <= 24 &&
        std::abs(pixel.blue - inColour.blue) <= 24)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << inX << ", " << inY << ") is " << int(pixel.red)
                                         << "," << int(pixel.green) << "," << int(pixel.blue);
}

constexpr Colour kRed{255, 0, 0};
constexpr Colour kBlue{0, 0, 255};
constexpr Colour kWhite{255, 255, 255};

// The page of fixtures/web/page.html (800 x 3000: red above, blue below) in a
// picture of 820 x 3020: white beyond the document.
void ExpectPagePicture(const CBitmapContext* inPicture)
{
    ASSERT_NE(inPicture, nullptr);
    EXPECT_EQ(inPicture->Width(), 820);
    EXPECT_EQ(inPicture->Height(), 3020);
    EXPECT_TRUE(PixelIs(*inPicture, 10, 10, kRed));
    EXPECT_TRUE(PixelIs(*inPicture, 790, 1400, kRed));
    EXPECT_TRUE(PixelIs(*inPicture, 10, 2990, kBlue));
    EXPECT_TRUE(PixelIs(*inPicture, 810, 10, kWhite));
    EXPECT_TRUE(PixelIs(*inPicture, 10, 3010, kWhite));
}

// GTK's and WebKit's warnings and criticals fail the test that caused them (the
// shared fixture); the web window and its view live through the whole program.
class WebWindow : public testing_support::GtkFixture
{
protected:
    static void SetUpTestSuite()
    {
        // One home for the whole run: WebKit keeps the folders it found first.
        sSandbox = new testing_support::Sandbox;
        GtkFixture::SetUpTestSuite();
        sServer = new testing_support::HttpTestServer(fs::path(QUILLFIN_WEB_FIXTURES));
        URegistrar::UnregisterAll();
        RegisterClasses();
        InstallWindowResources();
        PageliftBinding().SetLoadTimeout(30s);
    }
    static void TearDownTestSuite()
    {
        delete sServer;
        sServer = nullptr;
    }

    void SetUp() override
    {
        GtkFixture::SetUp();
        // The toolkit's chooser, put back after each test that scripts its own.
        mChooser = SetFileChooser(nullptr);
        SetFileChooser(mChooser);
        mFolder = sSandbox->Root() / ("out-" + std::to_string(++sCase));
        fs::create_directories(mFolder);
    }
    void TearDown() override
    {
        SetModalScript(nullptr);
        SetFileChooser(mChooser);
        Pump(50ms);
        GtkFixture::TearDown();
    }

    // Lets GTK and WebKit work for that long.
    void Pump(std::chrono::milliseconds inFor)
    {
        RunUntil([] { return false; }, inFor);
    }

    // The web window with page.html loaded at 600 x 400, so the page is wider than the view.
    void LoadTestPage()
    {
        ASSERT_NE(ObtainWebView(), nullptr);
        gtk_window_resize(WebGtkWindow(), 600, 400);
        // The view has its new size before the page is laid out in it.
        ASSERT_TRUE(RunUntil([] { return gtk_widget_get_allocated_width(ViewWidget()) <= 600; }));
        ASSERT_EQ(PluginLoadPage(gWebView, sServer->URL("/page.html").c_str()), kPageliftLoaded);
        SetImageURL(Text(sServer->URL("/page.html")));
    }

    static testing_support::Sandbox* sSandbox;
    static testing_support::HttpTestServer* sServer;
    static int sCase;
    fs::path mFolder;
    FileChooser mChooser;
};

testing_support::Sandbox* WebWindow::sSandbox = nullptr;
testing_support::HttpTestServer* WebWindow::sServer = nullptr;
int WebWindow::sCase = 0;
} // namespace

TEST_F(WebWindow, ThePromptLoadsThePageIntoTheShownWindowWhichItsCloseBoxHides)
{
    const std::string typed = "127.0.0.1:" + std::to_string(sServer->Port()) + "/small.html";
    AnswerPromptWith(typed);
    ASSERT_TRUE(ObeyWebCommand(cmd_OpenURL));
    ASSERT_NE(gWebView, nullptr);
    ASSERT_NE(gWebWindow, nullptr);
    GtkWindow* window = WebGtkWindow();
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
    EXPECT_STREQ(gtk_window_get_title(window), typed.c_str()) << "titled with the text as typed";
    EXPECT_EQ(gtk_bin_get_child(GTK_BIN(window)), ViewWidget()) << "the view fills the window";
    EXPECT_EQ(ViewURI(), "http://" + typed);
    EXPECT_EQ(ImageURLText(), "http://" + typed);
    Boolean enabled = false;
    ASSERT_TRUE(FindWebCommandStatus(cmd_ImageWebWindow, enabled));
    EXPECT_TRUE(enabled);

    // What the window shows: the page's green.
    GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
    GdkPixbuf* shown = nullptr;
    EXPECT_TRUE(RunUntil(
        [&]
        {
            if (shown)
                g_object_unref(shown);
            shown = gdk_pixbuf_get_from_window(surface, 0, 0, 40, 40);
            const guchar* pixel = shown
                                      ? gdk_pixbuf_get_pixels(shown) + 20 * gdk_pixbuf_get_rowstride(shown) +
                                            20 * gdk_pixbuf_get_n_channels(shown)
                                      : nullptr;
            return pixel && pixel[0] < 40 && pixel[1] > 215 && pixel[2] < 40;
        }))
        << "the page is drawn in the window";
    if (shown)
        g_object_unref(shown);

    // The close box hides the window; the next page shows the same window again.
    gtk_window_close(window);
    Pump(50ms);
    EXPECT_FALSE(gtk_widget_get_visible(GTK_WIDGET(window)));
    ASSERT_TRUE(FindWebCommandStatus(cmd_ImageWebWindow, enabled));
    EXPECT_FALSE(enabled) << "no snapshot of a hidden window";
    AnswerPromptWith(sServer->URL("/page.html"));
    ASSERT_TRUE(ObeyWebCommand(cmd_OpenURL));
    EXPECT_EQ(WebGtkWindow(), window);
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(window)));
    EXPECT_EQ(ViewURI(), sServer->URL("/page.html"));

    // Cancel: nothing is loaded and no URL is kept.
    AnswerPromptWith(std::nullopt);
    ASSERT_TRUE(ObeyWebCommand(cmd_OpenURL));
    EXPECT_EQ(gImageURL, nullptr);
    EXPECT_EQ(ViewURI(), sServer->URL("/page.html"));
}

TEST_F(WebWindow, SnapshotsHaveTheDocumentSizeAndReadBackInEveryFormat)
{
    LoadTestPage();
    SInt32 width = 0;
    SInt32 height = 0;
    PluginGetDocumentSize(gWebView, &width, &height);
    EXPECT_EQ(width, 820) << "the document's width, not the window's, plus 20";
    EXPECT_EQ(height, 3020) << "the document's height, not the window's, plus 20";

    // The URL is kept with the files, but never a login.
    const std::string withLogin =
        "http://joe:secret@127.0.0.1:" + std::to_string(sServer->Port()) + "/page.html";
    SetImageURL(Text(withLogin));
    const FSRef folder{mFolder.string()};
    for (const char* name : {"shot.png", "shot.jpg", "shot.tiff", "shot.bmp"})
    {
        SCOPED_TRACE(name);
        std::string error;
        ASSERT_TRUE(SaveWebViewImage(gWebView, folder, Text(name), &error)) << error;
        ExpectPagePicture(DecodePictureFile((mFolder / name).c_str()).get());
        std::string origin;
        if (GetUserAttribute((mFolder / name).string(), kOriginURLAttribute, origin) == noErr)
        {
            EXPECT_EQ(origin, sServer->URL("/page.html")) << "the URL is kept with the file";
        }
    }
    std::string error;
    ASSERT_TRUE(SaveWebViewPDF(gWebView, folder, Text("shot.pdf"), &error)) << error;
    const std::string pdf = testing_support::FileText(mFolder / "shot.pdf");
    ExpectPagePicture(RenderPDFFirstPage(pdf.data(), SInt64(pdf.size())).get());

    // A second picture of the same name gets a name of its own; a name that names
    // no format writes nothing.
    ASSERT_TRUE(SaveWebViewImage(gWebView, folder, Text("shot.png")));
    int pngs = 0;
    for (const auto& entry : fs::directory_iterator(mFolder))
        pngs += entry.path().extension() == ".png";
    EXPECT_EQ(pngs, 2);
    EXPECT_FALSE(SaveWebViewImage(gWebView, folder, Text("shot.xyz"), &error));
    EXPECT_NE(error.find(".xyz"), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(mFolder / "shot.xyz")) << "no empty file is left";

    // The clipboard offers the picture as PNG to other programs.
    ASSERT_TRUE(ImageWebWindow(gWebView, true, &error)) << error;
    GtkSelectionData* data = gtk_clipboard_wait_for_contents(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD),
                                                             gdk_atom_intern("image/png", FALSE));
    ASSERT_NE(data, nullptr);
    gint length = 0;
    const guchar* bytes = gtk_selection_data_get_data_with_length(data, &length);
    ExpectPagePicture(DecodePicture(bytes, length).get());
    gtk_selection_data_free(data);
}

TEST_F(WebWindow, TheSaveChooserOffersEveryFormatAndItsChoiceRenamesTheFile)
{
    LoadTestPage();
    struct Seen
    {
        std::string firstName;
        std::vector<std::string> formats;
        int formatShown = -2;
        std::string qualityShown;
        std::vector<std::string> spokenNames; // what assistive technology calls the popups
        std::string renamed;
        bool answered = false;
    } seen;
    const std::string folder = mFolder.string();
    // Drives GTK's own dialog as a user would, once it shows: reads it, picks the
    // JPEG format and high quality, goes to the folder and saves once GTK shows it.
    struct Driver
    {
        Seen* mSeen;
        std::string mFolder;
        bool mFolderSet = false;
    } driver{&seen, folder};
    const guint timer = g_timeout_add(
        50,
        [](gpointer inDriver) -> gboolean
        {
            auto* drive = static_cast<Driver*>(inDriver);
            GtkWidget* dialog = testing_support::ShownFileChooser();
            if (!dialog)
                return G_SOURCE_CONTINUE;
            Seen& seen = *drive->mSeen;
            GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
            if (drive->mFolderSet)
            {
                gchar* now = gtk_file_chooser_get_current_folder(chooser);
                const bool there = now && drive->mFolder == now;
                g_free(now);
                if (!there)
                    return G_SOURCE_CONTINUE;
                seen.answered = true;
                gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
                return G_SOURCE_REMOVE;
            }
            gchar* name = gtk_file_chooser_get_current_name(chooser);
            seen.firstName = name ? name : "";
            g_free(name);
            GtkWidget* extra = gtk_file_chooser_get_extra_widget(chooser);
            GList* children = extra ? gtk_container_get_children(GTK_CONTAINER(extra)) : nullptr;
            std::vector<GtkComboBox*> combos;
            for (GList* child = children; child; child = child->next)
                if (GTK_IS_COMBO_BOX(child->data))
                    combos.push_back(GTK_COMBO_BOX(child->data));
            g_list_free(children);
            for (GtkComboBox* combo : combos)
            {
                const gchar* spoken = atk_object_get_name(gtk_widget_get_accessible(GTK_WIDGET(combo)));
                seen.spokenNames.emplace_back(spoken ? spoken : "");
            }
            if (combos.size() == 2)
            {
                GtkTreeModel* model = gtk_combo_box_get_model(combos[0]);
                GtkTreeIter iter;
                for (gboolean more = gtk_tree_model_get_iter_first(model, &iter); more;
                     more = gtk_tree_model_iter_next(model, &iter))
                {
                    gchar* text = nullptr;
                    gtk_tree_model_get(model, &iter, 0, &text, -1);
                    seen.formats.push_back(text ? text : "");
                    g_free(text);
                }
                seen.formatShown = gtk_combo_box_get_active(combos[0]);
                gchar* quality = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(combos[1]));
                seen.qualityShown = quality ? quality : "";
                g_free(quality);
                for (std::size_t i = 0; i < seen.formats.size(); ++i)
                    if (seen.formats[i] == "jpg (JPEG image)")
                        gtk_combo_box_set_active(combos[0], gint(i));
                gtk_combo_box_set_active(combos[1], 2);
                name = gtk_file_chooser_get_current_name(chooser);
                seen.renamed = name ? name : "";
                g_free(name);
            }
            drive->mFolderSet = gtk_file_chooser_set_current_folder(chooser, drive->mFolder.c_str());
            return drive->mFolderSet ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
        },
        &driver);

    std::string error;
    const bool saved = ImageWebWindow(gWebView, false, &error);
    if (!seen.answered)
        g_source_remove(timer);
    ASSERT_TRUE(seen.answered);
    EXPECT_TRUE(saved) << error;
    EXPECT_EQ(seen.firstName, "Snapshot Test Page.png")
        << "the page's title and the first format's extension";
    EXPECT_GE(seen.formats.size(), 4u);
    ASSERT_FALSE(seen.formats.empty());
    EXPECT_EQ(seen.formats.front(), "png (PNG image)");
    EXPECT_EQ(seen.formats.back(), "pdf (PDF document)");
    EXPECT_EQ(seen.formatShown, 0);
    EXPECT_EQ(seen.qualityShown, "Normal");
    EXPECT_EQ(seen.spokenNames, (std::vector<std::string>{"Format", "Quality"}));
    EXPECT_EQ(seen.renamed, "Snapshot Test Page.jpg");
    const fs::path file = mFolder / "Snapshot Test Page.jpg";
    ASSERT_TRUE(fs::exists(file));
    const std::string bytes = testing_support::FileText(file);
    ASSERT_GE(bytes.size(), 3u);
    EXPECT_EQ(bytes.substr(0, 3), "\xFF\xD8\xFF") << "a JPEG file";
    ExpectPagePicture(DecodePictureFile(file.c_str()).get());

    // The format chosen is offered first next time.
    SFileChooserRequest asked;
    SetFileChooser(
        [&](const SFileChooserRequest& inRequest) -> std::optional<std::string>
        {
            asked = inRequest;
            return std::nullopt; // cancelled
        });
    EXPECT_FALSE(ImageWebWindow(gWebView, false, &error));
    EXPECT_EQ(error, "") << "a cancelled chooser is no failure to report";
    EXPECT_EQ(asked.defaultName, "Snapshot Test Page.jpg");
    EXPECT_EQ(asked.folder, sSandbox->Home().string()) << "the home folder, as there is no pictures folder";
}

TEST_F(WebWindow, LoadsEndWhenTheyFailOrTimeOutAndTheViewLoadsAgainAfterwards)
{
    ASSERT_NE(ObtainWebView(), nullptr);
    // A port that was just free: nothing listens there.
    const std::string refused = []
    {
        testing_support::HttpTestServer gone;
        return gone.URL("/");
    }();
    const struct
    {
        const char* name;
        std::string url;
        EPageliftLoad result;
        std::chrono::milliseconds timeout;
    } cases[] = {
        {"nothing listens", refused, kPageliftLoadFailed, 30s},
        {"a file the view cannot show", sServer->URL("/archive.zip"), kPageliftLoadFailed, 30s},
        {"a page whose frame holds such a file", sServer->URL("/frame.html"), kPageliftLoaded, 30s},
        {"a server that never answers", sServer->URL("/hang?limit=30"), kPageliftTimedOut, 1500ms},
        {"a page after all that", sServer->URL("/small.html"), kPageliftLoaded, 30s},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PageliftBinding().SetLoadTimeout(c.timeout);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(PluginLoadPage(gWebView, c.url.c_str()), c.result);
        const auto took = std::chrono::steady_clock::now() - start;
        if (c.result == kPageliftTimedOut)
        {
            EXPECT_GE(took, c.timeout);
        }
        EXPECT_LT(took, 15s);
    }
    PageliftBinding().SetLoadTimeout(30s);
    const fs::path downloads = sSandbox->Home() / "Downloads";
    EXPECT_TRUE(!fs::exists(downloads) || fs::is_empty(downloads)) << "nothing was downloaded";
}

TEST_F(WebWindow, PreviewsLoadWithoutWaitingAndTheNextLoadWaitsForItsOwnPage)
{
    ASSERT_NE(ObtainWebView(), nullptr);
    gtk_window_close(WebGtkWindow());
    Pump(50ms);
    // A crawl's previews: each starts its load and returns; the last one shows.
    const auto start = std::chrono::steady_clock::now();
    PluginShowPreview(sServer->URL("/slow?delay=2&body=first").c_str());
    PluginShowPreview(sServer->URL("/slow?delay=2&body=second").c_str());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "a preview is not waited for";
    EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(WebGtkWindow()))) << "a preview shows the window";
    EXPECT_EQ(ViewURI(), sServer->URL("/slow?delay=2&body=second"));
    // A load asked for while a preview loads ends with its own page, not the preview's end.
    EXPECT_EQ(PluginLoadPage(gWebView, sServer->URL("/small.html").c_str()), kPageliftLoaded);
    EXPECT_EQ(ViewURI(), sServer->URL("/small.html"));
    SetImageURL(Text(sServer->URL("/small.html")));
    std::unique_ptr<CBitmapContext> picture = SnapshotWebView(gWebView);
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(PixelIs(*picture, 5, 5, {0, 255, 0})) << "the page that was asked for is the one drawn";
}

TEST_F(WebWindow, TheUsersInputWaitsUntilTheLoadEndsAndLoadsNeverOverlap)
{
    ASSERT_NE(ObtainWebView(), nullptr);
    GtkWidget* other = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_widget_show(other);
    ASSERT_TRUE(RunUntil([&] { return gtk_widget_get_mapped(other); }));
    struct During
    {
        GtkWidget* mOther;
        HIViewRef mView;
        std::string mURL;
        int mKeys = 0;
        int mCloses = 0;
        int mKeysThen = -1;
        int mClosesThen = -1;
        int mNestedLoad = -1;
    } during{other, gWebView, sServer->URL("/small.html")};
    g_signal_connect(other, "key-press-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer inDuring) -> gboolean
                                {
                                    ++static_cast<During*>(inDuring)->mKeys;
                                    return TRUE;
                                }),
                     &during);
    g_signal_connect(other, "delete-event",
                     G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer inDuring) -> gboolean
                                {
                                    ++static_cast<During*>(inDuring)->mCloses;
                                    return TRUE;
                                }),
                     &during);
    // While the slow page loads: a key and a close reach the other window, and
    // something asks for another load.
    g_timeout_add(
        200,
        [](gpointer inDuring) -> gboolean
        {
            auto* state = static_cast<During*>(inDuring);
            GdkWindow* target = gtk_widget_get_window(state->mOther);
            GdkEvent* key = gdk_event_new(GDK_KEY_PRESS);
            key->key.window = GDK_WINDOW(g_object_ref(target));
            key->key.keyval = GDK_KEY_a;
            key->key.time = GDK_CURRENT_TIME;
            gdk_event_set_device(
                key, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
            gdk_event_put(key);
            gdk_event_free(key);
            GdkEvent* close = gdk_event_new(GDK_DELETE);
            close->any.window = GDK_WINDOW(g_object_ref(target));
            gdk_event_put(close);
            gdk_event_free(close);
            g_timeout_add(
                200,
                [](gpointer inState) -> gboolean
                {
                    auto* now = static_cast<During*>(inState);
                    now->mKeysThen = now->mKeys;
                    now->mClosesThen = now->mCloses;
                    now->mNestedLoad = PluginLoadPage(now->mView, now->mURL.c_str());
                    return G_SOURCE_REMOVE;
                },
                state);
            return G_SOURCE_REMOVE;
        },
        &during);
    EXPECT_EQ(PluginLoadPage(gWebView, sServer->URL("/slow?delay=1&body=slow").c_str()), kPageliftLoaded);
    EXPECT_EQ(during.mKeysThen, 0) << "no key reached the window during the load";
    EXPECT_EQ(during.mClosesThen, 0) << "no close reached the window during the load";
    EXPECT_EQ(during.mNestedLoad, kPageliftNotLoaded) << "a load asked for during a load is refused";
    EXPECT_EQ(ViewURI(), sServer->URL("/slow?delay=1&body=slow"));
    EXPECT_TRUE(RunUntil([&] { return during.mKeys == 1 && during.mCloses == 1; }))
        << "the held input arrives afterwards";
    gtk_widget_destroy(other);
}

TEST_F(WebWindow, ThePlugInsAuxiliariesAndItsTestMail)
{
    CFBundleRef plugin = nullptr;
    ASSERT_EQ(LoadFramework(Text(kPageliftLibraryName), &plugin), noErr);
    auto mimeType = reinterpret_cast<char* (*)(const char*)>(
        CFBundleGetFunctionPointerForName(plugin, CFSTR("MimeTypeForPath")));
    auto localized = reinterpret_cast<const char* (*)(const char*)>(
        CFBundleGetFunctionPointerForName(plugin, CFSTR("LocalizedStringNS")));
    auto setServices = reinterpret_cast<void (*)(const PageliftHostServices*)>(
        CFBundleGetFunctionPointerForName(plugin, CFSTR("SetPageliftHostServices")));
    ASSERT_TRUE(mimeType && localized && setServices);

    const struct
    {
        const char* path;
        const char* type; // null: none
    } types[] = {
        {"/pages/index.html", "text/html"}, {"/pages/Picture.PNG", "image/png"},
        {"/a/b/c.pdf", "application/pdf"},  {"/pages/README", nullptr},
        {"/pages/folder/", nullptr},        {"/home/.profile", nullptr},
        {"/pages/file.zzqx", nullptr},
    };
    for (const auto& t : types)
    {
        SCOPED_TRACE(t.path);
        char* type = mimeType(t.path);
        EXPECT_EQ(type ? std::string(type) : std::string("<none>"), t.type ? t.type : "<none>");
        std::free(type);
    }
    EXPECT_STREQ(localized(""), "");
    EXPECT_STREQ(localized("Grüße"), "Grüße");

    // The test mail through the program's mail client, to a server on this machine.
    testing_support::SmtpTestServer smtp(mFolder, {});
    for (const auto& [key, value] : {std::pair{kPrefTestMailServer, std::string("127.0.0.1")},
                                     {kPrefTestMailPort, std::to_string(smtp.Port())},
                                     {kPrefTestMailSender, std::string("quillfin@example.test")},
                                     {kPrefTestMailRecipient, std::string("owner@example.test")}})
        SetPreference(value.c_str(), key);
    ASSERT_TRUE(PageliftBinding().IsLoaded());
    ::testing::internal::CaptureStderr();
    const bool sent = PageliftBinding().SendTestMail();
    const std::string console = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sent) << console;
    EXPECT_NE(console.find("Connected!\n"), std::string::npos) << console;
    EXPECT_NE(console.find("Message sent. Closing the connection.\nConnection closed. Done.\n"),
              std::string::npos)
        << console;
    const std::string summary = smtp.WaitForSummary(1);
    EXPECT_NE(summary.find("Subject: Test"), std::string::npos) << summary;
    EXPECT_NE(summary.find("owner@example.test"), std::string::npos) << summary;

    // How the plug-in tells a refused login: these lines, and no success.
    const PageliftHostServices refusing = {+[](PageliftMailReport inReport, void* inContext)
                                           {
                                               inReport(kPageliftMailConnected, "", "", inContext);
                                               inReport(kPageliftMailAuthFailed, "", "", inContext);
                                               inReport(kPageliftMailClosed, "", "", inContext);
                                               return false;
                                           }};
    setServices(&refusing);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(PageliftBinding().SendTestMail());
    EXPECT_NE(::testing::internal::GetCapturedStderr().find(
                  "Authentication failed. Closing the connection.\nConnection closed. Done.\n"),
              std::string::npos);
    const PageliftHostServices program = {&SendTestMailForPlugin};
    setServices(&program);
}
