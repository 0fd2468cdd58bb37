#pragma once
// The accessible of one cell of a drawn table (TableAccessible.h): a table
// cell named by the cell's text for assistive technology, with the states of
// its row (selected, expandable and expanded for an outline's rows, showing
// while it lies in the frame), the level of an outline row (the object
// attribute "level" and the node relations to its parent row and sub rows),
// its place on the screen (AtkComponent), its row and column (AtkTableCell) and
// the actions "click" (a click on the cell's text), "activate" (a double
// click) and, on a row that opens, "expand or contract". Actions run at the
// loop's next pass, not inside the caller's request.
//
// A cell knows its table, row and column; the table moves it when rows are
// inserted or removed before it, and makes it defunct when its row goes.

#include "TableTypes.h"

#include <gtk/gtk.h>

struct QfTableAccessible;

struct QfCellAccessible
{
    AtkObject parent;
    QfTableAccessible* table; // not owned; null once defunct
    TableIndexT row;
    TableIndexT col;
    // What assistive technology was last told, to tell it only of changes.
    gchar* name;
    gboolean selected;
    gboolean expanded;
};

AtkObject* CellAccessibleNew(QfTableAccessible* inTable, const STableCell& inCell);
// The cell's row or column moved (no notice: the table tells of rows).
void CellAccessibleMoveTo(QfCellAccessible* inCell, const STableCell& inTo);
// The cell's row went: it answers nothing more.
void CellAccessibleMakeDefunct(QfCellAccessible* inCell);
// Tells assistive technology what changed of the cell: its name, its selection,
// its row's opening (each only when asked for and only when it changed).
void CellAccessibleRefresh(QfCellAccessible* inCell, bool inName, bool inSelection, bool inExpansion);
