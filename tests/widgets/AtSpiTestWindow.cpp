// The program of the AT-SPI window test (atspi_window_test.py): it opens a
// window with a field and its caption, a push button, a check box, a
// drag-and-drop table and a results outline under its heading, reports the
// controls' messages as it hears them, and when its input closes reports what
// its models hold: the field's text, the check box, the table's selected row
// and whether the outline's "home" row is open.

#include "AtSpiTestProgram.h"
#include "CDDTextField.h"
#include "CDragAndDropTable.h"
#include "CHeadingButton.h"
#include "CHierOutlineTable.h"
#include "CNodeItem.h"
#include "COutlineTable.h"
#include "CQuickTimeView.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "GtkToolkit.h"
#include "LCheckBox.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "PaneTestSupport.h"
#include "SystemLibraryLeaks.h"

#include <filesystem>
#include <memory>

using testing_support::ReportLine;

namespace
{
constexpr ResIDT kAtSpiWindow = 24;

void FillOutline(LWindow* inWindow)
{
    auto* heading = inWindow->FindPaneByIDAs<CResizableHeading>(8);
    heading->InsertCols(3, 0);
    const char* titles[] = {"Name", "Size", "Last Modified"};
    for (TableIndexT col = 1; col <= 3; ++col)
    {
        Str255 title;
        TextToPString(titles[col - 1], title);
        heading->SetColumnHeading(col, title, CHeadingButton::kAlignFlushLeft, col == 1 ? 20 : 5);
    }
    auto* outline = inWindow->FindPaneByIDAs<CHierOutlineTable>(9);
    outline->SetAccessibleName("Search Results");
    CFixedStringList path;
    for (const char* name : {"Root", "home"})
        path.Append(name);
    for (const char* file : {"/home/a.txt", "/home/b.txt"})
    {
        CResultFileEntry entry;
        entry.file = FSRef{file};
        entry.name.Assign(std::filesystem::path(file).filename().c_str());
        entry.size = 1000;
        outline->AddResult(path, entry);
    }
    outline->RefreshResults();
}
} // namespace

int main()
{
    if (!StartGtkToolkit())
    {
        ReportLine("no display");
        return 2;
    }
    testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    URegistrar::RegisterClass_<CDDTextField>();
    URegistrar::RegisterClass_<CDragAndDropTable>();
    URegistrar::RegisterClass_<CHierOutlineTable>();
    URegistrar::RegisterClass_<CResizableHeading>();
    URegistrar::RegisterClass_<CResizerTrackerView>();

    LApplication app;
    std::unique_ptr<LWindow> window(LWindow::CreateWindow(kAtSpiWindow, &app));
    if (!window)
        return 3;
    testing_support::CReportingListener listener;
    for (PaneIDT id : {3, 4})
        window->FindPaneByIDAs<LControl>(id)->AddListener(&listener);
    FillOutline(window.get());
    window->Show();
    testing_support::QuitWhenInputCloses(app);
    ReportLine("ready");
    app.Run();

    auto* field = window->FindPaneByIDAs<CDDTextField>(2);
    auto* table = window->FindPaneByIDAs<CDragAndDropTable>(6);
    auto* outline = window->FindPaneByIDAs<CHierOutlineTable>(9);
    const LOutlineItem* home = outline->FindItemForRow(3);
    ReportLine("field " + field->GetText());
    ReportLine("check box " + std::to_string(window->FindPaneByID(4)->GetValue()));
    ReportLine("table selected " + std::to_string(table->GetSelectedCell().row));
    ReportLine(std::string("home expanded ") + (home && home->IsExpanded() ? "1" : "0"));
    window.reset();
    StopGtkToolkit();
    return 0;
}
