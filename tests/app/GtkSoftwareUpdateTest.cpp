// The software update's six windows on an X server of their own
// (cmake/RunUnderXvfb.sh): each shown with its texts in GTK's labels, buttons and
// text view, its buttons named for assistive technology, the download window's
// bar following the model, and a button clicked on screen closing its window.
// Every GTK warning or critical fails the test.

#include "CCleanupList.h"
#include "GtkTestFixture.h"
#include "LProgressBar.h"
#include "LTextEditView.h"
#include "RegisterClasses.h"
#include "SoftwareUpdateWindows.h"
#include "WindowResources.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

namespace
{
class GtkSoftwareUpdate : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        RegisterClasses();
        InstallWindowResources();
    }
    void TearDown() override
    {
        gCleanupList.DeleteAll();
        GtkFixture::TearDown();
    }

    static std::string Label(LPane* inPane)
    {
        GtkWidget* widget = Widget(inPane);
        if (widget && GTK_IS_LABEL(widget))
            return gtk_label_get_text(GTK_LABEL(widget));
        if (widget && GTK_IS_BUTTON(widget))
            return gtk_button_get_label(GTK_BUTTON(widget));
        return "(no label)";
    }
    static std::string AccessibleName(LPane* inPane)
    {
        GtkWidget* widget = Widget(inPane);
        const gchar* name = widget ? atk_object_get_name(gtk_widget_get_accessible(widget)) : nullptr;
        return name ? name : "";
    }
    static std::string TextOf(LTextEditView* inView)
    {
        GtkWidget* widget = Widget(inView);
        GtkWidget* textView = widget && GTK_IS_BIN(widget) ? gtk_bin_get_child(GTK_BIN(widget)) : widget;
        if (!textView || !GTK_IS_TEXT_VIEW(textView))
            return "(no text view)";
        GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(textView));
        GtkTextIter start;
        GtkTextIter end;
        gtk_text_buffer_get_bounds(buffer, &start, &end);
        gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
        std::string result = text ? text : "";
        g_free(text);
        return result;
    }
    static std::unique_ptr<CUpdateInfo> Info()
    {
        auto info = std::make_unique<CUpdateInfo>();
        info->mCurrentVersion = 242;
        info->mDownloadLocation = "https://www.example.com/Quillfin-2.4.2.tar.gz";
        info->mReleaseNotesLocation = "https://www.example.com/notes.html";
        return info;
    }
};
} // namespace

TEST_F(GtkSoftwareUpdate, EachWindowShowsItsTexts)
{
    SUpdateDownload saved;
    saved.mSucceeded = true;
    saved.mArchivePath = "/home/user/Downloads/Quillfin-2.4.2.tar.gz";
    SUpdateDownload cancelled;
    cancelled.mCancelled = true;
    const struct
    {
        const char* name;
        std::function<CUpdateWindowHolder*()> make;
        std::vector<std::pair<PaneIDT, std::string>> texts; // captions and buttons
    } windows[] = {
        {"checking",
         [] { return new CCheckingForSoftwareWindow(); },
         {{1, "Checking for a new version of Quillfin…"}}},
        {"available",
         [] { return new CUpdateAvailableWindow(Info(), "2.4.1", "<h1>New</h1><p>Faster grabs.</p>"); },
         {{1, "A new version of Quillfin is available."},
          {CUpdateAvailableWindow::kVersionCaptionID,
           "A newer version than yours (you have 2.4.1) is out. Download its archive into your download "
           "folder?"},
          {msg_UpdateSaveNotes, "Save Release Notes…"},
          {msg_UpdateNo, "Not Now"},
          {msg_UpdateYes, "Download"}}},
        {"up to date",
         [] { return new CUpToDateWindow(Info(), "2.4.1"); },
         {{1, "Quillfin is up to date."},
          {CUpToDateWindow::kVersionCaptionID, "You have the newest version, 2.4.1."},
          {msg_UpdateOK, "OK"}}},
        {"check failed",
         [] { return new CUpdateCheckFailedWindow(Info(), "The server answered HTTP/1.1 404"); },
         {{1, "The check for a new version failed."},
          {CUpdateCheckFailedWindow::kReasonCaptionID, "The server answered HTTP/1.1 404"},
          {msg_UpdateOK, "OK"}}},
        {"downloading",
         [] {
             return new CDownloadUpdateWindow(nullptr, "https://user:secret@www.example.com/Quillfin.tar.gz");
         },
         {{1, "Downloading the new version of Quillfin…"},
          {CDownloadUpdateWindow::kFileCaptionID, "https://www.example.com/Quillfin.tar.gz"},
          {msg_UpdateCancel, "Cancel"}}},
        {"saved",
         [&] { return new CUpdateResultWindow(saved); },
         {{CUpdateResultWindow::kMessageID, UpdateResultMessage(saved)},
          {msg_UpdateShowInFolder, "Show in Folder"},
          {msg_UpdateOK, "OK"}}},
        {"cancelled",
         [&] { return new CUpdateResultWindow(cancelled); },
         {{CUpdateResultWindow::kMessageID, "The download has been cancelled."}, {msg_UpdateOK, "OK"}}},
    };
    for (const auto& entry : windows)
    {
        SCOPED_TRACE(entry.name);
        std::unique_ptr<CUpdateWindowHolder> holder(entry.make());
        LWindow* window = holder->GetWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(ShowLaidOut(window));
        for (const auto& [pane, text] : entry.texts)
        {
            LPane* shown = window->FindPaneByID(pane);
            ASSERT_NE(shown, nullptr) << text;
            EXPECT_TRUE(Mapped(shown)) << text;
            EXPECT_EQ(Label(shown), text);
            EXPECT_EQ(AccessibleName(shown), text);
        }
    }
}

TEST_F(GtkSoftwareUpdate, TheNotesShowAsTextAndTheBarFollowsTheModel)
{
    std::unique_ptr<CUpdateAvailableWindow> available(new CUpdateAvailableWindow(
        Info(), "2.4.1", "<script>document.write('x')</script><h1>New</h1><p>Faster <b>grabs</b>.</p>"));
    ASSERT_TRUE(ShowLaidOut(available->GetWindow()));
    auto* notes = available->GetWindow()->FindPaneByIDAs<LTextEditView>(CUpdateAvailableWindow::kNotesID);
    EXPECT_EQ(TextOf(notes), "New\nFaster grabs.");
    GtkWidget* notesWidget = Widget(notes);
    GtkWidget* textView =
        notesWidget && GTK_IS_BIN(notesWidget) ? gtk_bin_get_child(GTK_BIN(notesWidget)) : notesWidget;
    ASSERT_NE(textView, nullptr);
    const gchar* spoken = atk_object_get_name(gtk_widget_get_accessible(textView));
    EXPECT_STREQ(spoken ? spoken : "", "Release notes");

    std::unique_ptr<CDownloadUpdateWindow> download(
        new CDownloadUpdateWindow(nullptr, "https://www.example.com/Quillfin.tar.gz"));
    ASSERT_TRUE(ShowLaidOut(download->GetWindow()));
    LProgressBar* bar = download->GetProgressBar();
    ASSERT_NE(bar, nullptr);
    GtkWidget* widget = Widget(bar);
    ASSERT_TRUE(widget && GTK_IS_PROGRESS_BAR(widget));
    bar->SetIndeterminate(false);
    bar->SetValue(40);
    ASSERT_TRUE(RunUntil([&] { return gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)) > 0.39; }));
    EXPECT_NEAR(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(widget)), 0.4, 0.001);
    EXPECT_EQ(Capture(download->GetWindow(), std::string(QUILLFIN_TEST_OUTPUT_DIR) + "/update-download.png"),
              noErr);
}

TEST_F(GtkSoftwareUpdate, AButtonClickedOnScreenClosesItsWindow)
{
    auto* upToDate = new CUpToDateWindow(Info(), "2.4.1");
    LWindow* window = upToDate->GetWindow();
    ASSERT_TRUE(ShowLaidOut(window));
    gtk_button_clicked(GTK_BUTTON(Widget(window->FindPaneByID(msg_UpdateOK))));
    ASSERT_TRUE(RunUntil([&] { return gCleanupList.Contains(upToDate); }));
    EXPECT_FALSE(window->IsVisible());
    gCleanupList.DeleteAll();
    EXPECT_TRUE(LWindow::GetWindowList().empty());

    // The close box does what OK does.
    auto* failed = new CUpdateCheckFailedWindow(Info(), "No answer.");
    ASSERT_TRUE(ShowLaidOut(failed->GetWindow()));
    failed->GetWindow()->AttemptClose();
    EXPECT_EQ(failed->GetWindow(), nullptr);
    EXPECT_TRUE(gCleanupList.Contains(failed));
    gCleanupList.DeleteAll();
}
