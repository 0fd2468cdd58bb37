/*
 * Registers the pane and control classes with URegistrar in a single call, passing each class as a
 * template argument, so no pane is created here. A further class needs its header above as well as
 * a line in RegisterClasses, because the template must see the full type. LStdCheckBox and
 * LEditField have no include named after them and arrive through the other headers. Windows and
 * dialog boxes are not in this list, so this call does not register them.
 */
#include "UControlRegistry.h"

#include "LBevelButton.h"
#include "LChasingArrows.h"
#include "LCheckBox.h"
#include "LClock.h"
#include "LEditText.h"
#include "LIconPane.h"
#include "LLittleArrows.h"
#include "LMultiPanelView.h"
#include "LPicture.h"
#include "LPopupButton.h"
#include "LProgressBar.h"
#include "LPushButton.h"
#include "LRadioButton.h"
#include "LRadioGroupView.h"
#include "LStaticText.h"
#include "LStdButton.h"
#include "LTabGroup.h"
#include "LTabsControl.h"
#include "LTextEditView.h"
#include "URegistrar.h"

namespace UControlRegistry
{
void RegisterClasses()
{
    URegistrar::RegisterClass_<LPushButton>();
    URegistrar::RegisterClass_<LStdButton>();
    URegistrar::RegisterClass_<LBevelButton>();
    URegistrar::RegisterClass_<LCheckBox>();
    URegistrar::RegisterClass_<LStdCheckBox>();
    URegistrar::RegisterClass_<LRadioButton>();
    URegistrar::RegisterClass_<LRadioGroupView>();
    URegistrar::RegisterClass_<LLittleArrows>();
    URegistrar::RegisterClass_<LStaticText>();
    URegistrar::RegisterClass_<LIconPane>();
    URegistrar::RegisterClass_<LPicture>();
    URegistrar::RegisterClass_<LProgressBar>();
    URegistrar::RegisterClass_<LChasingArrows>();
    URegistrar::RegisterClass_<LPopupButton>();
    URegistrar::RegisterClass_<LTabsControl>();
    URegistrar::RegisterClass_<LMultiPanelView>();
    URegistrar::RegisterClass_<LClock>();
    URegistrar::RegisterClass_<LEditText>();
    URegistrar::RegisterClass_<LEditField>();
    URegistrar::RegisterClass_<LTextEditView>();
    URegistrar::RegisterClass_<LTabGroup>();
}
} // namespace UControlRegistry
