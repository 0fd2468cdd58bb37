#pragma once
// Registers the class library's control classes (buttons, check boxes, radio
// buttons and groups, little arrows, static text, icon panes and pictures,
// progress bars, busy indicators, popup buttons, tab controls and their panels,
// clocks, edit fields, text views, tab groups) with the registrar, so that
// window descriptions may name them.

namespace UControlRegistry
{
void RegisterClasses();
}
