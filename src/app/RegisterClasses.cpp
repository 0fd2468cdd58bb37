#include "RegisterClasses.h"

#include "CLiveResizeAttachment.h"
#include "GGrayscaleWindow.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LStdButton.h"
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
}
