/*
 * Presents a pane that is a CAccessibleTable to assistive technology as an ATK table and
 * selection, with cell objects made only when asked for. The model counts rows and columns from 1,
 * ATK from 0, and child indices run row by row. The model notes its changes; Sync turns them into
 * signals and moves the cells already made, and queries that go through Model sync first so that
 * their answers fit. Cells sit in a map by their present place, with a reference on each, until
 * their row or column goes, the table is reset or the widget is unset. TableLayoutNew makes the
 * widget whose class names this accessible type, so GTK creates the accessible by itself when it
 * is first asked for.
 */
#include "TableAccessible.h"

#include "CAccessibleTable.h"
#include "CGtkDrawnViewPeer.h"
#include "CGtkPeerHost.h"
#include "CellAccessible.h"
#include "LCommander.h"
#include "LPane.h"
#include "PaneLayout.h"

#include <map>
#include <vector>

#include <gtk/gtk-a11y.h>

namespace
{
// The cells made so far, by where they are now (a reference held on each).
using CellMap = std::map<STableCell, QfCellAccessible*>;

// Where the layout keeps its table accessible (while there is one).
constexpr const char* kAccessibleKey = "quillfin-table-accessible";

// Set when the class is initialized. The overrides call their parent's version through it.
gpointer gParentClass = nullptr;
} // namespace

// The parent must be the first field, as GObject casts the same pointer to each base type. The map
// is held by pointer because GObject allocates raw memory and runs no C++ constructors:
// InstanceInit makes it, Finalize deletes it.
struct QfTableAccessible
{
    GtkContainerAccessible parent;
    CellMap* cells;
};

namespace
{
struct QfTableAccessibleClass
{
    GtkContainerAccessibleClass parentClass;
};

// Null once the widget is unset, and the lookups of peer and model then give null as well.
GtkWidget* WidgetOf(QfTableAccessible* inTable)
{
    return gtk_accessible_get_widget(GTK_ACCESSIBLE(inTable));
}

// Looks the pane up through the peer each time instead of keeping a pointer, so the answer turns
// null as soon as the peer is told that its pane is gone. Sync and what it calls need this form,
// since Model would start another Sync.
CAccessibleTable* ModelWithoutSync(QfTableAccessible* inTable)
{
    LPanePeer* peer = LPanePeer::FromWidget(WidgetOf(inTable));
    return peer ? dynamic_cast<CAccessibleTable*>(peer->GetPane()) : nullptr;
}

AtkObjectClass* ParentAtkClass()
{
    return ATK_OBJECT_CLASS(gParentClass);
}

// Every cell defunct and let go (the table's rows are read afresh).
void DropCells(QfTableAccessible* inTable)
{
    // The map is emptied before a cell is touched, so a call back into the table meets no
    // half-released entry. A second call finds nothing to do, which lets both WidgetUnset and
    // Finalize make it.
    CellMap cells;
    cells.swap(*inTable->cells);
    for (auto& [where, cell] : cells)
    {
        CellAccessibleMakeDefunct(cell);
        g_object_unref(cell);
    }
}

// Moves the cells by the function's answer for their place (a null cell: the
// cell's row or column went).
template <class Move> void MoveCells(QfTableAccessible* inTable, Move inMove)
{
    // Built as a new map because keys cannot change in place, and because a shifted cell may land
    // where another still stands. The reference on each cell passes over unchanged. The function
    // must answer different places for different cells, or emplace would leave one out.
    CellMap moved;
    for (auto& [where, cell] : *inTable->cells)
    {
        const STableCell to = inMove(where);
        if (to.IsNullCell())
        {
            CellAccessibleMakeDefunct(cell);
            g_object_unref(cell);
            continue;
        }
        if (to != where)
            CellAccessibleMoveTo(cell, to);
        moved.emplace(to, cell);
    }
    inTable->cells->swap(moved);
}

// Applies the changes in the order the model gives them, moving cells from where the previous
// change left them. Row and column signals go out one by one with their positions; what needs
// saying only once is gathered in flags and sent after the loop.
void Sync(QfTableAccessible* inTable)
{
    CAccessibleTable* model = ModelWithoutSync(inTable);
    if (!model || !model->HasAccessibleChanges())
        return;
    using Change = SAccessibleTableChange;
    bool names = false;
    bool selection = false;
    bool expansion = false;
    bool shown = false;
    AtkObject* self = ATK_OBJECT(inTable);
    for (const Change& change : model->TakeAccessibleChanges())
    {
        const TableIndexT at = change.at;
        const UInt32 count = change.count;
        switch (change.kind)
        {
        case Change::kRowsInserted:
            // Here at is the row before the new ones. With at 2 and count 3, row 2 stays and row 3
            // becomes 6. The new rows 3 to 5 are 2 to 4 when counted from 0, so at itself is the
            // signal's first row.
            MoveCells(inTable, [&](STableCell inCell)
                      { return inCell.row > at ? STableCell(inCell.row + count, inCell.col) : inCell; });
            g_signal_emit_by_name(self, "row-inserted", gint(at), gint(count));
            shown = true;
            break;
        case Change::kRowsRemoved:
            // Here at is the first row that went. With at 2 and count 3, rows 2 to 4 answer the
            // null cell and go defunct, and row 5 becomes 2. Counted from 0 the first removed row
            // is 1, hence at - 1 in the signal.
            MoveCells(inTable,
                      [&](STableCell inCell)
                      {
                          if (inCell.row < at)
                              return inCell;
                          if (inCell.row < at + count)
                              return STableCell();
                          return STableCell(inCell.row - count, inCell.col);
                      });
            g_signal_emit_by_name(self, "row-deleted", gint(at) - 1, gint(count));
            shown = true;
            break;
        case Change::kColsInserted:
            // As for rows, at is the column before the new ones; 0 puts them in front of the first
            // and moves every cell.
            MoveCells(inTable, [&](STableCell inCell)
                      { return inCell.col > at ? STableCell(inCell.row, inCell.col + count) : inCell; });
            g_signal_emit_by_name(self, "column-inserted", gint(at), gint(count));
            shown = true;
            break;
        case Change::kColsRemoved:
            // As for rows: with at 1 and count 1, column 1 goes, column 2 becomes 1 and the signal
            // says 0.
            MoveCells(inTable,
                      [&](STableCell inCell)
                      {
                          if (inCell.col < at)
                              return inCell;
                          if (inCell.col < at + count)
                              return STableCell();
                          return STableCell(inCell.row, inCell.col - count);
                      });
            g_signal_emit_by_name(self, "column-deleted", gint(at) - 1, gint(count));
            shown = true;
            break;
        case Change::kSelection:
            selection = true;
            break;
        case Change::kExpansion:
            expansion = true;
            break;
        case Change::kCellText:
            names = true;
            shown = true;
            break;
        case Change::kReset:
            // After a reset no old cell can be matched to a new place, so all are let go and made
            // again on request. The selection is announced anew too.
            DropCells(inTable);
            g_signal_emit_by_name(self, "model-changed");
            selection = true;
            shown = true;
            break;
        }
    }
    // Waits until all moves are done, so cells are refreshed at their final places. Only cells in
    // the map need it: the others have been handed to nobody.
    if (names || selection || expansion)
        for (auto& [where, cell] : *inTable->cells)
            CellAccessibleRefresh(cell, names, selection, expansion);
    if (shown)
        g_signal_emit_by_name(self, "visible-data-changed");
    if (selection)
    {
        g_signal_emit_by_name(self, "selection-changed");
        // The focused table's selected row is where the reader is.
        if (TableAccessibleHasFocus(inTable))
            for (TableIndexT row = 1; row <= model->CountAccessibleRows(); ++row)
                if (model->IsAccessibleRowSelected(row))
                {
                    // Only the first selected row is announced, by its cell in column 1.
                    // TableAccessibleRefCell enters Sync again from here; that inner call returns
                    // at once when HasAccessibleChanges is false.
                    if (AtkObject* cell = TableAccessibleRefCell(inTable, STableCell(row, 1)))
                    {
                        g_signal_emit_by_name(self, "active-descendant-changed", cell);
                        g_object_unref(cell);
                    }
                    break;
                }
    }
}

// The usual way in for queries. Cells may move or go defunct and signals may go out before it
// returns, so read a cell's place after this call, not before.
CAccessibleTable* Model(QfTableAccessible* inTable)
{
    Sync(inTable);
    return ModelWithoutSync(inTable);
}

QfTableAccessible* TableOf(gpointer inObject)
{
    return reinterpret_cast<QfTableAccessible*>(inObject);
}

TableIndexT Cols(CAccessibleTable* inModel)
{
    return inModel ? inModel->CountAccessibleCols() : 0;
}

TableIndexT Rows(CAccessibleTable* inModel)
{
    return inModel ? inModel->CountAccessibleRows() : 0;
}

gint CellCount(CAccessibleTable* inModel)
{
    return gint(Rows(inModel) * Cols(inModel));
}

// The selected rows, first to last.
std::vector<TableIndexT> SelectedRows(CAccessibleTable* inModel)
{
    // Asks the model about every row at each call, so the cost grows with the table and not with
    // the selection.
    std::vector<TableIndexT> rows;
    for (TableIndexT row = 1; row <= Rows(inModel); ++row)
        if (inModel->IsAccessibleRowSelected(row))
            rows.push_back(row);
    return rows;
}

// ---- AtkObject

void Initialize(AtkObject* inObject, gpointer inData)
{
    // inData is the widget. It gets a plain pointer to its accessible, without a reference, which
    // WidgetUnset must therefore clear.
    ParentAtkClass()->initialize(inObject, inData);
    g_object_set_data(G_OBJECT(inData), kAccessibleKey, inObject);
}

gint GetNChildren(AtkObject* inObject)
{
    CAccessibleTable* model = Model(TableOf(inObject));
    // The cells come first and the layout's real child widgets after them. RefChild has to split
    // the indices at the same point.
    return CellCount(model) + ParentAtkClass()->get_n_children(inObject);
}

AtkObject* RefChild(AtkObject* inObject, gint inIndex)
{
    QfTableAccessible* table = TableOf(inObject);
    CAccessibleTable* model = Model(table);
    const gint cells = CellCount(model);
    if (inIndex < 0)
        return nullptr;
    // In a table of 3 rows and 4 columns, index 6 is row 6 / 4 + 1 = 2, column 6 % 4 + 1 = 3.
    // Index 12 is the first child widget and goes to the parent class as 0.
    if (inIndex < cells)
        return TableAccessibleRefCell(table, STableCell(TableIndexT(inIndex) / Cols(model) + 1,
                                                        TableIndexT(inIndex) % Cols(model) + 1));
    return ParentAtkClass()->ref_child(inObject, inIndex - cells);
}

AtkRole GetRole(AtkObject* inObject)
{
    // The role does not depend on pending changes, so asking for it sends no signals.
    CAccessibleTable* model = ModelWithoutSync(TableOf(inObject));
    if (!model)
        return ParentAtkClass()->get_role(inObject);
    return model->IsAccessibleTree() ? ATK_ROLE_TREE_TABLE : ATK_ROLE_TABLE;
}

AtkStateSet* RefStateSet(AtkObject* inObject)
{
    AtkStateSet* states = ParentAtkClass()->ref_state_set(inObject);
    QfTableAccessible* table = TableOf(inObject);
    if (CAccessibleTable* model = Model(table))
    {
        // Tells readers that the table itself reports which cell is active, as Sync does with
        // active-descendant-changed.
        atk_state_set_add_state(states, ATK_STATE_MANAGES_DESCENDANTS);
        if (model->AllowsMultipleRowSelection())
            atk_state_set_add_state(states, ATK_STATE_MULTISELECTABLE);
        // Only a model that is a commander as well can be the target, which is what counts as
        // focus here.
        if (dynamic_cast<LCommander*>(model))
            atk_state_set_add_state(states, ATK_STATE_FOCUSABLE);
        if (TableAccessibleHasFocus(table))
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    return states;
}

// A reader's reference can keep the accessible alive after its widget. The widget's pointer to it
// is cleared and the cells are let go while the widget can still be reached, before the parent
// class finishes the unsetting.
void WidgetUnset(GtkAccessible* inAccessible)
{
    QfTableAccessible* table = TableOf(inAccessible);
    if (GtkWidget* widget = gtk_accessible_get_widget(inAccessible))
        g_object_set_data(G_OBJECT(widget), kAccessibleKey, nullptr);
    DropCells(table);
    GTK_ACCESSIBLE_CLASS(gParentClass)->widget_unset(inAccessible);
}

void Finalize(GObject* inObject)
{
    QfTableAccessible* table = TableOf(inObject);
    DropCells(table);
    delete table->cells;
    table->cells = nullptr;
    // Comes last, because the parent's finalize ends the use of the instance.
    G_OBJECT_CLASS(gParentClass)->finalize(inObject);
}

// ---- AtkTable (rows and columns from 0)

AtkObject* RefAt(AtkTable* inTable, gint inRow, gint inCol)
{
    // Negative numbers are turned away before the conversion to TableIndexT;
    // TableAccessibleRefCell checks the upper limits. The caller owns the reference it gets.
    if (inRow < 0 || inCol < 0)
        return nullptr;
    return TableAccessibleRefCell(TableOf(inTable),
                                  STableCell(TableIndexT(inRow) + 1, TableIndexT(inCol) + 1));
}

gint GetIndexAt(AtkTable* inTable, gint inRow, gint inCol)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    if (inRow < 0 || inCol < 0 || TableIndexT(inRow) >= Rows(model) || TableIndexT(inCol) >= Cols(model))
        return -1;
    // The reverse of the two functions below: with 4 columns, row 1 and column 2 give 1 * 4 + 2 =
    // 6, which RefChild answers with the model's cell in row 2, column 3.
    return inRow * gint(Cols(model)) + inCol;
}

gint GetColumnAtIndex(AtkTable* inTable, gint inIndex)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    // Without a model or without columns the cell count is 0, so no index passes the test and the
    // division by the column count is never reached.
    return inIndex >= 0 && inIndex < CellCount(model) ? inIndex % gint(Cols(model)) : -1;
}

gint GetRowAtIndex(AtkTable* inTable, gint inIndex)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    return inIndex >= 0 && inIndex < CellCount(model) ? inIndex / gint(Cols(model)) : -1;
}

gint GetNColumns(AtkTable* inTable)
{
    return gint(Cols(Model(TableOf(inTable))));
}

gint GetNRows(AtkTable* inTable)
{
    return gint(Rows(Model(TableOf(inTable))));
}

// The header is a pane of its own, so its peer is made here if it has none yet. Unlike RefAt this
// adds no reference: the accessible stays its widget's, and the caller must not unref it.
AtkObject* GetColumnHeader(AtkTable* inTable, gint inCol)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    LPane* header = model && inCol >= 0 ? model->GetColumnHeaderPane(TableIndexT(inCol) + 1) : nullptr;
    LPanePeer* peer = header ? CGtkPeerHost::Get().EnsurePeer(header) : nullptr;
    GtkWidget* widget = peer ? peer->GetAccessibleWidget() : nullptr;
    return widget ? gtk_widget_get_accessible(widget) : nullptr;
}

const gchar* GetColumnDescription(AtkTable* inTable, gint inCol)
{
    AtkObject* header = GetColumnHeader(inTable, inCol);
    return header ? atk_object_get_name(header) : nullptr;
}

gboolean IsRowSelected(AtkTable* inTable, gint inRow)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    return model && inRow >= 0 && model->IsAccessibleRowSelected(TableIndexT(inRow) + 1);
}

gboolean IsSelected(AtkTable* inTable, gint inRow, gint inCol)
{
    // Selection goes by whole rows, so each cell of a selected row counts as selected.
    return inCol >= 0 && IsRowSelected(inTable, inRow);
}

gboolean IsColumnSelected(AtkTable*, gint)
{
    return FALSE;
}

gint GetSelectedColumns(AtkTable*, gint** outSelected)
{
    // Null is set so that a caller can pass the result to g_free without looking at the count.
    if (outSelected)
        *outSelected = nullptr;
    return 0;
}

gint GetSelectedRows(AtkTable* inTable, gint** outSelected)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    const std::vector<TableIndexT> rows = model ? SelectedRows(model) : std::vector<TableIndexT>();
    // The caller frees the array with g_free, hence g_new. Selected rows 2 and 5 come out as 1 and
    // 4; with none selected the array is null.
    if (outSelected)
    {
        *outSelected = rows.empty() ? nullptr : g_new(gint, rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i)
            (*outSelected)[i] = gint(rows[i]) - 1;
    }
    return gint(rows.size());
}

gboolean AddRowSelection(AtkTable* inTable, gint inRow)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    return model && inRow >= 0 && model->SelectAccessibleRow(TableIndexT(inRow) + 1, true);
}

gboolean RemoveRowSelection(AtkTable* inTable, gint inRow)
{
    CAccessibleTable* model = Model(TableOf(inTable));
    return model && inRow >= 0 && model->UnselectAccessibleRow(TableIndexT(inRow) + 1);
}

// Serves for both row and column extents: no cell spans more than one of either.
gint GetExtentOne(AtkTable*, gint, gint)
{
    return 1;
}

// Entries left out, such as those that select columns, stay null, and ATK's own wrappers then
// answer FALSE or null.
void TableInit(gpointer inInterface, gpointer)
{
    auto* iface = static_cast<AtkTableIface*>(inInterface);
    iface->ref_at = RefAt;
    iface->get_index_at = GetIndexAt;
    iface->get_column_at_index = GetColumnAtIndex;
    iface->get_row_at_index = GetRowAtIndex;
    iface->get_n_columns = GetNColumns;
    iface->get_n_rows = GetNRows;
    iface->get_column_extent_at = GetExtentOne;
    iface->get_row_extent_at = GetExtentOne;
    iface->get_column_header = GetColumnHeader;
    iface->get_column_description = GetColumnDescription;
    iface->is_row_selected = IsRowSelected;
    iface->is_selected = IsSelected;
    iface->is_column_selected = IsColumnSelected;
    iface->get_selected_columns = GetSelectedColumns;
    iface->get_selected_rows = GetSelectedRows;
    iface->add_row_selection = AddRowSelection;
    iface->remove_row_selection = RemoveRowSelection;
}

// ---- AtkSelection (by child index; a selected row is its first cell)

TableIndexT RowOfChild(CAccessibleTable* inModel, gint inIndex)
{
    // Rows count from 1, so 0 is free to mean no row; the callers test for it. An index past the
    // cells, which is a child widget's, gives 0 too. With 4 columns, index 7 is in row 7 / 4 + 1 =
    // 2.
    return inIndex >= 0 && inIndex < CellCount(inModel) ? TableIndexT(inIndex) / Cols(inModel) + 1 : 0;
}

gboolean AddSelection(AtkSelection* inSelection, gint inIndex)
{
    CAccessibleTable* model = Model(TableOf(inSelection));
    const TableIndexT row = model ? RowOfChild(model, inIndex) : 0;
    return row && model->SelectAccessibleRow(row, true);
}

gboolean ClearSelection(AtkSelection* inSelection)
{
    CAccessibleTable* model = Model(TableOf(inSelection));
    return model && model->UnselectAllAccessibleRows();
}

AtkObject* RefSelection(AtkSelection* inSelection, gint inIndex)
{
    QfTableAccessible* table = TableOf(inSelection);
    CAccessibleTable* model = Model(table);
    if (!model || inIndex < 0)
        return nullptr;
    // The index counts among the selected rows, not the children: with rows 2 and 5 selected,
    // index 1 gives the first cell of row 5.
    const std::vector<TableIndexT> rows = SelectedRows(model);
    return std::size_t(inIndex) < rows.size()
               ? TableAccessibleRefCell(table, STableCell(rows[std::size_t(inIndex)], 1))
               : nullptr;
}

gint GetSelectionCount(AtkSelection* inSelection)
{
    CAccessibleTable* model = Model(TableOf(inSelection));
    // Counts rows and not cells, to match the indices that RefSelection and RemoveSelection take.
    return model ? gint(SelectedRows(model).size()) : 0;
}

gboolean IsChildSelected(AtkSelection* inSelection, gint inIndex)
{
    CAccessibleTable* model = Model(TableOf(inSelection));
    const TableIndexT row = model ? RowOfChild(model, inIndex) : 0;
    return row && model->IsAccessibleRowSelected(row);
}

gboolean RemoveSelection(AtkSelection* inSelection, gint inIndex)
{
    CAccessibleTable* model = Model(TableOf(inSelection));
    if (!model || inIndex < 0)
        return FALSE;
    // Unlike AddSelection, this takes an index into the selection. With rows 2 and 5 selected,
    // index 0 unselects row 2, and row 5 then has index 0; a caller that removes several must
    // allow for that.
    const std::vector<TableIndexT> rows = SelectedRows(model);
    return std::size_t(inIndex) < rows.size() && model->UnselectAccessibleRow(rows[std::size_t(inIndex)]);
}

gboolean SelectAllSelection(AtkSelection* inSelection)
{
    CAccessibleTable* model = Model(TableOf(inSelection));
    return model && model->SelectAllAccessibleRows();
}

void SelectionInit(gpointer inInterface, gpointer)
{
    auto* iface = static_cast<AtkSelectionIface*>(inInterface);
    iface->add_selection = AddSelection;
    iface->clear_selection = ClearSelection;
    iface->ref_selection = RefSelection;
    iface->get_selection_count = GetSelectionCount;
    iface->is_child_selected = IsChildSelected;
    iface->remove_selection = RemoveSelection;
    iface->select_all_selection = SelectAllSelection;
}

// ---- types

void InstanceInit(GTypeInstance* inInstance, gpointer)
{
    TableOf(inInstance)->cells = new CellMap;
}

void ClassInit(gpointer inClass, gpointer)
{
    gParentClass = g_type_class_peek_parent(inClass);
    G_OBJECT_CLASS(inClass)->finalize = Finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(inClass);
    atk->initialize = Initialize;
    atk->get_n_children = GetNChildren;
    atk->ref_child = RefChild;
    atk->get_role = GetRole;
    atk->ref_state_set = RefStateSet;
    GTK_ACCESSIBLE_CLASS(inClass)->widget_unset = WidgetUnset;
}

GType TableAccessibleGetType()
{
    static GType type = 0;
    // GObject takes a type name only once, so the type is kept after the first call. The plain
    // check is enough on the main thread. The interfaces are added before the type is handed out,
    // so each instance has them.
    if (type == 0)
    {
        const GTypeInfo info = {
            sizeof(QfTableAccessibleClass), nullptr, nullptr,      ClassInit, nullptr, nullptr,
            sizeof(QfTableAccessible),      0,       InstanceInit, nullptr};
        type = g_type_register_static(GTK_TYPE_CONTAINER_ACCESSIBLE, "QuillfinTableAccessible", &info,
                                      GTypeFlags(0));
        const GInterfaceInfo table = {TableInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TABLE, &table);
        const GInterfaceInfo selection = {SelectionInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_SELECTION, &selection);
    }
    return type;
}

void LayoutClassInit(gpointer inClass, gpointer)
{
    // Nothing else is set: GObject copies the parent's class before this runs, so the pane
    // layout's own size allocation stays in force.
    gtk_widget_class_set_accessible_type(GTK_WIDGET_CLASS(inClass), TableAccessibleGetType());
}

GType TableLayoutGetType()
{
    static GType type = 0;
    if (type == 0)
    {
        // The pane layout's structures are private to it, so their sizes are asked for at run
        // time. This type adds no fields and can use them unchanged.
        GTypeQuery parent;
        g_type_query(PaneLayoutType(), &parent);
        const GTypeInfo info = {
            guint16(parent.class_size),    nullptr, nullptr, LayoutClassInit, nullptr, nullptr,
            guint16(parent.instance_size), 0,       nullptr, nullptr};
        type = g_type_register_static(PaneLayoutType(), "QuillfinTableLayout", &info, GTypeFlags(0));
    }
    return type;
}
} // namespace

GtkWidget* TableLayoutNew()
{
    return GTK_WIDGET(g_object_new(TableLayoutGetType(), nullptr));
}

void TableAccessibleSync(GtkWidget* inTableLayout)
{
    // When no accessible has been made, no cells have to move and nobody is listening, so the
    // model's changes are taken and dropped.
    if (auto* table =
            static_cast<QfTableAccessible*>(g_object_get_data(G_OBJECT(inTableLayout), kAccessibleKey)))
        Sync(table);
    else if (LPanePeer* peer = LPanePeer::FromWidget(inTableLayout))
        if (auto* model = dynamic_cast<CAccessibleTable*>(peer->GetPane()))
            model->TakeAccessibleChanges();
}

std::size_t TableAccessibleCellCount(GtkWidget* inTableLayout)
{
    auto* table = static_cast<QfTableAccessible*>(g_object_get_data(G_OBJECT(inTableLayout), kAccessibleKey));
    // The number of cells made and still held, not the size of the table.
    return table && table->cells ? table->cells->size() : 0;
}

CGtkDrawnViewPeer* TableAccessiblePeer(QfTableAccessible* inTable)
{
    // Syncs first, so a cell that asks may have been moved or made defunct by the time this
    // returns. Null when the peer is of another kind or the widget is gone.
    Sync(inTable);
    return dynamic_cast<CGtkDrawnViewPeer*>(LPanePeer::FromWidget(WidgetOf(inTable)));
}

CAccessibleTable* TableAccessibleModel(QfTableAccessible* inTable)
{
    return Model(inTable);
}

AtkObject* TableAccessibleRefCell(QfTableAccessible* inTable, const STableCell& inCell)
{
    // The sync comes before the limits are tested and the map is searched, so both see the table
    // as it is now.
    CAccessibleTable* model = Model(inTable);
    if (!model || !inTable->cells || inCell.row < 1 || inCell.col < 1 || inCell.row > Rows(model) ||
        inCell.col > Cols(model))
        return nullptr;
    auto it = inTable->cells->find(inCell);
    // The reference from CellAccessibleNew becomes the map's and the caller gets one more. Asking
    // again for the same cell gives the same object while the map holds it.
    if (it == inTable->cells->end())
        it = inTable->cells
                 ->emplace(inCell, reinterpret_cast<QfCellAccessible*>(CellAccessibleNew(inTable, inCell)))
                 .first;
    return ATK_OBJECT(g_object_ref(it->second));
}

bool TableAccessibleHasFocus(QfTableAccessible* inTable)
{
    // Looks the model up without a sync, since Sync itself calls this. A null model casts to null
    // and counts as not focused.
    auto* commander = dynamic_cast<LCommander*>(ModelWithoutSync(inTable));
    return commander && commander->IsTarget();
}
