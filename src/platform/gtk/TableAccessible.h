#pragma once
// The accessible of a table that draws itself (a CAccessibleTable shown by a
// CGtkDrawnViewPeer): a table, or a tree table for an outline, whose children
// are its cells and then the widgets of its subpanes (an in-place edit field).
// It implements AtkTable and AtkSelection, says it manages its descendants (so
// the AT-SPI bridge never walks 10,000 rows), and makes a cell's accessible
// only when asked for it (CellAccessible.h), keeping it while its row exists:
// inserted and removed rows move the cells that follow, a removed row's cells
// become defunct.
//
// Everything is read from the model when asked. The model's changes
// (CAccessibleTable::TakeAccessibleChanges) are brought here once per pass of
// the loop by the peer, and before any question is answered: rows inserted or
// deleted, the selection (and the focused row, as the active descendant), a
// row opened or closed, cell names. Main thread only.

#include "TableTypes.h"

#include <cstddef>

#include <gtk/gtk.h>

class CAccessibleTable;
class CGtkDrawnViewPeer;
struct QfTableAccessible;

// The content widget of a drawn table: a pane layout whose accessible is the table's.
GtkWidget* TableLayoutNew();
// Brings the table's accessible up to date with the model's changes; without an
// accessible (nobody asked for one) the changes are dropped.
void TableAccessibleSync(GtkWidget* inTableLayout);

// How many cells' accessibles the table's accessible holds (tests check that
// they are made only when asked for); 0 without an accessible.
std::size_t TableAccessibleCellCount(GtkWidget* inTableLayout);

// ---- for the cells (CellAccessible.cpp)
// The peer and the model behind the table's accessible; null once the widget or
// the pane is gone. Bring pending changes in first.
CGtkDrawnViewPeer* TableAccessiblePeer(QfTableAccessible* inTable);
CAccessibleTable* TableAccessibleModel(QfTableAccessible* inTable);
// The cell's accessible (a new reference), made when missing; null for a cell
// that is not there.
AtkObject* TableAccessibleRefCell(QfTableAccessible* inTable, const STableCell& inCell);
// Whether the table's widget has the keyboard focus.
bool TableAccessibleHasFocus(QfTableAccessible* inTable);
