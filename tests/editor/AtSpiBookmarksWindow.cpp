// The program of the bookmarks window's AT-SPI test (atspi_bookmarks_test.py): it
// opens the bookmarks window on a small bookmarks file and, when its input closes,
// reports the tree it saved.
#include "AtSpiTestProgram.h"
#include "BookmarkTestSupport.h"
#include "BookmarksWindowClasses.h"
#include "CBookmarksWindow.h"
#include "CHierBookmarkTable.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LWindow.h"
#include "PaneTestSupport.h"
#include "SystemLibraryLeaks.h"
#include "UControlRegistry.h"

#include <cstdlib>
#include <memory>
#include <sstream>

using testing_support::ReportLine;

int main()
{
    if (!StartGtkToolkit())
    {
        ReportLine("no display");
        return 2;
    }
    bookmark_test::UseBookmarksWindowDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    const char* home = std::getenv("HOME");
    FSRef file{std::string(home ? home : "/tmp") + "/Bookmarks2"};
    CBookmarkGroup tree;
    tree.AddBookmark(ConfiguredURL("http://zeta.example/", "Deep"));
    tree.FindOrCreateChild(CGroupPathStep("News", ""))->AddBookmark(ConfiguredURL("http://paper.example/"));
    tree.WriteBookmarksFile(file);
    CHierBookmarkTable::SetBookmarksFileOverride(&file);

    LApplication app;
    std::unique_ptr<LWindow> window(LWindow::CreateWindow(1002, &app));
    if (!window)
        return 3;
    window->Show();
    testing_support::QuitWhenInputCloses(app);
    ReportLine("ready");
    app.Run();
    window.reset();
    CBookmarkGroup saved;
    saved.ReadBookmarksFile(file);
    std::istringstream lines(bookmark_test::Dump(saved));
    for (std::string line; std::getline(lines, line);)
        ReportLine("saved " + line);
    StopGtkToolkit();
    return 0;
}
