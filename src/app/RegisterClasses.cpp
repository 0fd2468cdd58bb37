#include "RegisterClasses.h"

#include "CDragAndDropTable.h"
#include "CHeadingTable.h"
#include "CHierOutlineTable.h"
#include "CLiveResizeAttachment.h"
#include "COutlineTable.h"
#include "CQuickTimeView.h"
#include "CResizableHeading.h"
#include "CResizerTrackerView.h"
#include "GGrayscaleWindow.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "LOffscreenView.h"
#include "LOutlineTable.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LStdButton.h"
#include "LTable.h"
#include "LTableView.h"
#include "LView.h"
#include "LWindow.h"
#include "URegistrar.h"

void RegisterClasses()
{
    // The class library's classes. Registering an ID again replaces its creator
    // with the same class, as the original order did.
    URegistrar::RegisterClass_<LWindow>();
    URegistrar::RegisterClass_<LDialogBox>();
    URegistrar::RegisterClass_<LCaption>();
    URegistrar::RegisterClass_<LPlaceHolder>();
    URegistrar::RegisterClass_<LView>();
    URegistrar::RegisterClass_<LCaption>();
    URegistrar::RegisterClass_<LStdButton>();
    URegistrar::RegisterClass_<LPlaceHolder>();

    // The program's own, and the class library's push button among them.
    URegistrar::RegisterClass_<GGrayscaleWindow>();
    URegistrar::RegisterClass_<CLiveResizeAttachment>();
    URegistrar::RegisterClass_<LPushButton>();

    // Tables, outlines, headings and the picture view.
    URegistrar::RegisterClass_<LTable>();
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
}
