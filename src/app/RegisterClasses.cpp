/*
 * Enters classes in the class library's registrar, one call for each class, so that windows can
 * later be built from descriptions that name them. The library's controls come first through its
 * own routine, then other library classes, then mostly the program's windows, panels and tables.
 * Nothing is returned or kept here: the registrar holds the result. A later registration of an ID
 * wins, so the order of two calls matters wherever their classes share one.
 */
#include "RegisterClasses.h"

#include "CAboutBox.h"
#include "CBatchDownloadWindow.h"
#include "CBatchListView.h"
#include "CBookmarksWindow.h"
#include "CConfigurationTable.h"
#include "CConfigurationsWindow.h"
#include "CDDTextField.h"
#include "CDelimitersPanel.h"
#include "CDelimitersTable.h"
#include "CDirtyText.h"
#include "CDragAndDropTable.h"
#include "CEditConfigurationPanel.h"
#include "CEditConfigurationWindow.h"
#include "CGeneralPanel.h"
#include "CGrabber.h"
#include "CHeadingTable.h"
#include "CHierBookmarkTable.h"
#include "CHierOutlineTable.h"
#include "CHostsTable.h"
#include "CHostsWindow.h"
#include "CInputItemsPanel.h"
#include "CInputItemsTable.h"
#include "CLiveResizeAttachment.h"
#include "CMessageWindow.h"
#include "CMiscPanel.h"
#include "CNegativeFiltersPanel.h"
#include "COtherFiltersPanel.h"
#include "COutlineTable.h"
#include "CPositiveFiltersPanel.h"
#include "CPreferencesWindow.h"
#include "CQuickLookPanel.h"
#include "CQuickTimeView.h"
#include "CQuickerGrabber.h"
#include "CRealmsPanel.h"
#include "CRealmsTable.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "CSearcher.h"
#include "CURLPushButton.h"
#include "CUpdateIteratorWindow.h"
#include "GArrowField.h"
#include "GGrayscaleWindow.h"
#include "LCaption.h"
#include "LCheckBox.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LIconPane.h"
#include "LOffscreenView.h"
#include "LOutlineTable.h"
#include "LPicture.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LStdButton.h"
#include "LTabGroup.h"
#include "LTable.h"
#include "LTableView.h"
#include "LTextEditView.h"
#include "LView.h"
#include "LWindow.h"
#include "UControlRegistry.h"
#include "URegistrar.h"

// Must have run before the first window is created from a description, for instance by
// RunPromptDialog, since the registrar is where the class named there is looked up. A new class
// used in a description needs two additions: its header in the list above, because the template
// needs the full class, and a call in here.
void RegisterClasses()
{
    // The class library's controls, as its own registration routine does.
    UControlRegistry::RegisterClasses();

    // The class library's classes. Registering an ID again replaces its creator
    // with the same class, as the original order did.
    URegistrar::RegisterClass_<LWindow>();
    // Registration is not inherited. Each call enters just the class given as its template
    // argument, so a derived class needs its own line even when its base is registered next to it.
    URegistrar::RegisterClass_<LDialogBox>();
    URegistrar::RegisterClass_<LCaption>();
    URegistrar::RegisterClass_<LPicture>();
    URegistrar::RegisterClass_<LPlaceHolder>();
    URegistrar::RegisterClass_<LView>();
    // LCaption and, at the end of this group, LPlaceHolder come up for the second time. The calls
    // leave the registrar with the creators it already had.
    URegistrar::RegisterClass_<LCaption>();
    // No header in the list above carries this class's name, nor that of LStdCheckBox below. Both
    // are declared by one of the other headers, so a header that seems to match no call here may
    // still be needed.
    URegistrar::RegisterClass_<LEditField>();
    URegistrar::RegisterClass_<LStdButton>();
    URegistrar::RegisterClass_<LTextEditView>();
    URegistrar::RegisterClass_<LIconPane>();
    URegistrar::RegisterClass_<LTabGroup>();
    URegistrar::RegisterClass_<LStdCheckBox>();
    URegistrar::RegisterClass_<LPlaceHolder>();

    // The program's own, and the class library's push button among them.
    URegistrar::RegisterClass_<CDirtyText>();
    URegistrar::RegisterClass_<CDDTextField>();
    URegistrar::RegisterClass_<GArrowField>();
    URegistrar::RegisterClass_<GGrayscaleWindow>();
    URegistrar::RegisterClass_<CLiveResizeAttachment>();
    URegistrar::RegisterClass_<CURLPushButton>();
    URegistrar::RegisterClass_<LPushButton>();
    URegistrar::RegisterClass_<CAboutBox>();
    URegistrar::RegisterClass_<CBatchDownloadWindow>();
    URegistrar::RegisterClass_<CBatchListView>();

    // The configurations window and the configuration editor with its panels
    // (a panel is registered here with its class) and the hosts sheet.
    URegistrar::RegisterClass_<CConfigurationsWindow>();
    URegistrar::RegisterClass_<CConfigurationTable>();
    URegistrar::RegisterClass_<CEditConfigurationWindow>();
    // The panels are entered one by one like the window that holds them. Registering the window
    // does not bring them along, so a panel added to the editor needs its own line in this group.
    URegistrar::RegisterClass_<CEditConfigurationPanel>();
    URegistrar::RegisterClass_<CGeneralPanel>();
    URegistrar::RegisterClass_<CMiscPanel>();
    URegistrar::RegisterClass_<CMessageWindow>();
    URegistrar::RegisterClass_<CNegativeFiltersPanel>();
    URegistrar::RegisterClass_<CPositiveFiltersPanel>();
    URegistrar::RegisterClass_<COtherFiltersPanel>();
    URegistrar::RegisterClass_<CRealmsPanel>();
    URegistrar::RegisterClass_<CRealmsTable>();
    URegistrar::RegisterClass_<CDelimitersPanel>();
    URegistrar::RegisterClass_<CDelimitersTable>();
    URegistrar::RegisterClass_<CInputItemsPanel>();
    URegistrar::RegisterClass_<CInputItemsTable>();
    URegistrar::RegisterClass_<CHostsWindow>();
    URegistrar::RegisterClass_<CHostsTable>();

    // Tables, outlines, headings and the picture view.
    URegistrar::RegisterClass_<LTable>();
    // LTable and LTableView are separate entries, and a description may name either of them.
    URegistrar::RegisterClass_<LTableView>();
    URegistrar::RegisterClass_<LOutlineTable>();
    URegistrar::RegisterClass_<LOffscreenView>();
    URegistrar::RegisterClass_<CDragAndDropTable>();
    URegistrar::RegisterClass_<CQuickTimeView>();
    URegistrar::RegisterClass_<CHierOutlineTable>();
    URegistrar::RegisterClass_<COutlineTable>();
    URegistrar::RegisterClass_<CHeadingTable>();
    URegistrar::RegisterClass_<CResizableHeading>();
    URegistrar::RegisterClass_<CResizerTrackerView>();

    // The grabber windows.
    URegistrar::RegisterClass_<CQuickerGrabber>();
    URegistrar::RegisterClass_<CGrabber>();
    // The search window and the Quick Look window.
    URegistrar::RegisterClass_<CSearcher>();
    URegistrar::RegisterClass_<CQuickLookPanel>();
    // The bookmarks window and its outline.
    URegistrar::RegisterClass_<CBookmarksWindow>();
    // The outline is registered apart from its window. Their order has no effect as long as their
    // IDs differ, because both are entered before a description is read.
    URegistrar::RegisterClass_<CHierBookmarkTable>();

    // The update window.
    URegistrar::RegisterClass_<CUpdateIteratorWindow>();

    // The preferences window.
    URegistrar::RegisterClass_<CPreferencesWindow>();
}
