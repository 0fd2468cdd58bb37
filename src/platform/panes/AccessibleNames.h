#pragma once
// What assistive technology (a screen reader, an AT-SPI test) hears of a pane:
// its name, the caption that labels it, and for the panes that draw themselves
// the kind of thing they are. Worked out from the model alone, so a headless
// test can check it; the toolkit's layer gives it to each widget's accessible.
//
// A pane's name, the first of these that says something:
// 1. the name the window set (LPane::SetAccessibleName);
// 2. the pane's own text, when that is a label: a button's, a check box's or a
//    popup's title, a caption's text, a link's title (never a field's contents);
// 3. the text of the caption that labels it (LPane::SetLabelledBy, else a
//    caption placed beside it: on its left on the same line, or just above it);
// 4. the help tag the window shows over it.

#include "PaneTypes.h"

#include <string>

class LPane;

// The kinds of drawn panes (LDrawable::GetAccessibleRole); native widgets keep
// the toolkit's own roles.
enum class EAccessibleRole : UInt8
{
    kDefault,      // whatever the toolkit makes of the widget
    kPushButton,   // a drawn button
    kLink,         // a drawn link (its name is its title)
    kColumnHeader, // a table heading's button
    kImage,        // a picture
};

// A caption: a pane whose text labels what is beside it.
bool IsCaption(const LPane& inPane);
// Whether the pane's own text is its label (not its contents).
bool OwnTextIsLabel(const LPane& inPane);
// The caption that labels the pane; null when none does (also for a titled
// control, unless the window named the caption).
LPane* FindLabellingCaption(const LPane& inPane);
// The help tag the pane's window shows over the pane; empty when none.
std::string AccessibleHelpTag(const LPane& inPane);
// The pane's name (see above); empty when nothing names it.
std::string AccessibleNameOf(const LPane& inPane);
