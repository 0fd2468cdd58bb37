/*
 * Shows one table cell to assistive technology as an ATK object that is also a component, an
 * action and a table cell. Callbacks that need the model look it up through the owning table at
 * each call, and a null table marks the cell as defunct. Rows and columns are kept counted from 1
 * and given to ATK counted from 0. The stored name, selection and expansion are what
 * CellAccessibleRefresh compares with the model to decide what to announce.
 */
#include "CellAccessible.h"

#include "CAccessibleTable.h"
#include "CGtkDrawnViewPeer.h"
#include "LView.h"
#include "LWindow.h"
#include "TableAccessible.h"
#include "TextEncoding.h"
#include "UMouseTracking.h"

#include <string>
#include <vector>

namespace
{
// Set in ClassInit and needed by Finalize to pass the object on to ATK's own finalizer.
gpointer gParentClass = nullptr;

struct QfCellAccessibleClass
{
    AtkObjectClass parentClass;
};

// The values are ATK's action indexes. Expanding comes last, so a row that cannot expand just has
// one action fewer.
enum : gint
{
    kActionClick,
    kActionActivate,
    kActionExpand,
};

QfCellAccessible* CellOf(gpointer inObject)
{
    return reinterpret_cast<QfCellAccessible*>(inObject);
}

STableCell Where(const QfCellAccessible* inCell)
{
    return STableCell(inCell->row, inCell->col);
}

// The model, with the table's pending changes brought in first; null once the
// cell is defunct (which those changes may have made it).
CAccessibleTable* Model(QfCellAccessible* inCell)
{
    // Asking for the model can clear inCell->table, so it is tested again below; the model would
    // still be there, but the row and column would be stale.
    CAccessibleTable* model = inCell->table ? TableAccessibleModel(inCell->table) : nullptr;
    return inCell->table ? model : nullptr;
}

std::string CurrentName(QfCellAccessible* inCell, CAccessibleTable* inModel)
{
    return ProgramTextToUTF8(inModel->GetCellAccessibleText(Where(inCell)));
}

// The cell's rectangle in the table widget's coordinates; false when it is not there.
bool WidgetRect(QfCellAccessible* inCell, GdkRectangle& outRect)
{
    CGtkDrawnViewPeer* peer = inCell->table ? TableAccessiblePeer(inCell->table) : nullptr;
    CAccessibleTable* model = inCell->table ? TableAccessibleModel(inCell->table) : nullptr;
    auto* view = peer ? dynamic_cast<LView*>(peer->GetPane()) : nullptr;
    Rect local;
    if (!view || !model || !model->GetAccessibleCellRect(Where(inCell), local))
        return false;
    // From the view's coordinates to the port's, then to the widget's. Just the corner is
    // converted; width and height are taken from the local rectangle.
    Point topLeft{local.top, local.left};
    view->LocalToPortPoint(topLeft);
    double x = 0;
    double y = 0;
    peer->PortToWidget(topLeft, x, y);
    outRect = GdkRectangle{gint(x), gint(y), RectWidth(local), RectHeight(local)};
    return true;
}

// Whether the cell lies (in part) in the table's frame.
bool Showing(QfCellAccessible* inCell)
{
    GdkRectangle rect;
    if (!WidgetRect(inCell, rect))
        return false;
    SDimension16 frame;
    TableAccessiblePeer(inCell->table)->GetPane()->GetFrameSize(frame);
    // Touching edges do not count: a cell at x -40 and 50 wide ends at 10 and shows, one 40 wide
    // ends at 0 and does not.
    return rect.x < frame.width && rect.y < frame.height && rect.x + rect.width > 0 &&
           rect.y + rect.height > 0;
}

// ---- AtkObject

const gchar* GetName(AtkObject* inObject)
{
    // ATK's caller does not own the returned string, so it lives in the cell and is replaced when
    // the name changes. A defunct cell still answers with its last name.
    QfCellAccessible* cell = CellOf(inObject);
    if (CAccessibleTable* model = Model(cell))
    {
        const std::string name = CurrentName(cell, model);
        if (!cell->name || name != cell->name)
        {
            g_free(cell->name);
            cell->name = g_strdup(name.c_str());
        }
    }
    return cell->name ? cell->name : "";
}

AtkObject* GetParent(AtkObject* inObject)
{
    // Borrowed, with no added reference, and null once defunct.
    return ATK_OBJECT(CellOf(inObject)->table);
}

gint GetIndexInParent(AtkObject* inObject)
{
    QfCellAccessible* cell = CellOf(inObject);
    CAccessibleTable* model = Model(cell);
    if (!model)
        return -1;
    // Cells are counted row by row: row 3, column 2 in a table of 5 columns is 2 * 5 + 1 = 11.
    return gint((cell->row - 1) * model->CountAccessibleCols() + (cell->col - 1));
}

AtkStateSet* RefStateSet(AtkObject* inObject)
{
    QfCellAccessible* cell = CellOf(inObject);
    AtkStateSet* states = atk_state_set_new();
    CAccessibleTable* model = Model(cell);
    if (!model)
    {
        atk_state_set_add_state(states, ATK_STATE_DEFUNCT);
        return states;
    }
    for (AtkStateType state : {ATK_STATE_ENABLED, ATK_STATE_SENSITIVE, ATK_STATE_SELECTABLE,
                               ATK_STATE_TRANSIENT, ATK_STATE_VISIBLE, ATK_STATE_FOCUSABLE})
        atk_state_set_add_state(states, state);
    if (Showing(cell))
        atk_state_set_add_state(states, ATK_STATE_SHOWING);
    // Selection goes by rows, so the cells of a selected row share the selected state, and the
    // focused one while the table has the focus.
    if (model->IsAccessibleRowSelected(cell->row))
    {
        atk_state_set_add_state(states, ATK_STATE_SELECTED);
        if (TableAccessibleHasFocus(cell->table))
            atk_state_set_add_state(states, ATK_STATE_FOCUSED);
    }
    if (model->IsAccessibleRowExpandable(cell->row))
    {
        atk_state_set_add_state(states, ATK_STATE_EXPANDABLE);
        if (model->IsAccessibleRowExpanded(cell->row))
            atk_state_set_add_state(states, ATK_STATE_EXPANDED);
    }
    return states;
}

AtkAttributeSet* GetAttributes(AtkObject* inObject)
{
    QfCellAccessible* cell = CellOf(inObject);
    CAccessibleTable* model = Model(cell);
    if (!model || !model->IsAccessibleTree())
        return nullptr;
    // ATK's caller frees the set with g_free, so the struct and both strings come from GLib's
    // allocator.
    auto* level = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
    level->name = g_strdup("level");
    level->value = g_strdup(std::to_string(model->GetAccessibleRowLevel(cell->row)).c_str());
    return g_slist_prepend(nullptr, level);
}

// An outline's first column carries the tree: the row above it and, when open,
// the rows just below it.
AtkRelationSet* RefRelationSet(AtkObject* inObject)
{
    QfCellAccessible* cell = CellOf(inObject);
    AtkRelationSet* relations = atk_relation_set_new();
    CAccessibleTable* model = Model(cell);
    if (!model || !model->IsAccessibleTree() || cell->col != 1)
        return relations;
    std::vector<AtkObject*> parent;
    // A parent row of 0 means a top-level row, whose parent is the table itself.
    if (const TableIndexT row = model->GetAccessibleParentRow(cell->row))
        parent.push_back(TableAccessibleRefCell(cell->table, STableCell(row, 1)));
    else
        parent.push_back(ATK_OBJECT(g_object_ref(cell->table)));
    std::vector<AtkObject*> children;
    if (model->IsAccessibleRowExpanded(cell->row))
    {
        // Deeper rows are passed over and the walk ends at the first row no deeper than this one.
        // With levels 1, 2, 3, 2, 1 the first row gets rows 2 and 4.
        const UInt32 level = model->GetAccessibleRowLevel(cell->row);
        for (TableIndexT row = cell->row + 1;
             row <= model->CountAccessibleRows() && model->GetAccessibleRowLevel(row) > level; ++row)
            if (model->GetAccessibleRowLevel(row) == level + 1)
                children.push_back(TableAccessibleRefCell(cell->table, STableCell(row, 1)));
    }
    for (auto [targets, type] :
         {std::pair{&parent, ATK_RELATION_NODE_CHILD_OF}, std::pair{&children, ATK_RELATION_NODE_PARENT_OF}})
    {
        // Null entries are dropped because ATK needs real objects, and a relation left without
        // targets is not added.
        std::erase(*targets, nullptr);
        if (targets->empty())
            continue;
        AtkRelation* relation = atk_relation_new(targets->data(), gint(targets->size()), type);
        atk_relation_set_add(relations, relation);
        g_object_unref(relation);
        for (AtkObject* target : *targets)
            g_object_unref(target);
    }
    return relations;
}

void Finalize(GObject* inObject)
{
    // The table is not released: the cell points to it without a reference.
    g_free(CellOf(inObject)->name);
    G_OBJECT_CLASS(gParentClass)->finalize(inObject);
}

// ---- AtkComponent

void GetExtents(AtkComponent* inComponent, gint* outX, gint* outY, gint* outWidth, gint* outHeight,
                AtkCoordType inCoords)
{
    QfCellAccessible* cell = CellOf(inComponent);
    // Minus ones stay in place when the cell has no rectangle. Otherwise it is already relative to
    // the table, as ATK_XY_PARENT asks; for other systems the table's corner is added, so x 20 in
    // a table at 300 becomes 320.
    GdkRectangle rect{-1, -1, -1, -1};
    if (WidgetRect(cell, rect) && inCoords != ATK_XY_PARENT)
    {
        gint x = 0;
        gint y = 0;
        atk_component_get_extents(ATK_COMPONENT(cell->table), &x, &y, nullptr, nullptr, inCoords);
        rect.x += x;
        rect.y += y;
    }
    if (outX)
        *outX = rect.x;
    if (outY)
        *outY = rect.y;
    if (outWidth)
        *outWidth = rect.width;
    if (outHeight)
        *outHeight = rect.height;
}

gboolean GrabFocus(AtkComponent* inComponent)
{
    QfCellAccessible* cell = CellOf(inComponent);
    CAccessibleTable* model = Model(cell);
    // A cell takes no focus of its own; selecting its row stands in for it.
    return model && model->SelectAccessibleRow(cell->row, false);
}

void ComponentInit(gpointer inInterface, gpointer)
{
    auto* iface = static_cast<AtkComponentIface*>(inInterface);
    iface->get_extents = GetExtents;
    iface->grab_focus = GrabFocus;
}

// ---- AtkAction

gint GetNActions(AtkAction* inAction)
{
    QfCellAccessible* cell = CellOf(inAction);
    CAccessibleTable* model = Model(cell);
    if (!model)
        return 0;
    return model->IsAccessibleRowExpandable(cell->row) ? 3 : 2;
}

const gchar* GetActionName(AtkAction* inAction, gint inIndex)
{
    // The same count as GetNActions gives, so the default case below is reached for index 2 alone.
    if (inIndex < 0 || inIndex >= GetNActions(inAction))
        return nullptr;
    switch (inIndex)
    {
    case kActionClick:
        return "click";
    case kActionActivate:
        return "activate";
    default:
        return "expand or contract";
    }
}

// The click on the cell's middle, as the mouse makes it.
void ClickCell(QfCellAccessible* inCell)
{
    CGtkDrawnViewPeer* peer = TableAccessiblePeer(inCell->table);
    CAccessibleTable* model = TableAccessibleModel(inCell->table);
    auto* view = peer ? dynamic_cast<LView*>(peer->GetPane()) : nullptr;
    LWindow* window = view ? view->GetContainingWindow() : nullptr;
    Rect local;
    if (!window || !model || !model->GetAccessibleCellRect(Where(inCell), local))
        return;
    // Scrolling can move the cell, so its rectangle is read again afterwards; the first reading is
    // just a test that the cell has one.
    model->ScrollAccessibleCellIntoFrame(Where(inCell));
    if (!Showing(inCell) || !model->GetAccessibleCellRect(Where(inCell), local))
        return; // a click outside the table would reach another pane
    // Integer middle: top 40 and bottom 57 give 48.
    Point middle{SInt16((local.top + local.bottom) / 2), SInt16((local.left + local.right) / 2)};
    view->LocalToPortPoint(middle);
    UMouseTracking::BeginPress();
    window->ClickInContent(middle, 0, 1);
}

struct SPendingAction
{
    QfCellAccessible* cell; // a reference
    gint action;
};

gboolean RunAction(gpointer inPending)
{
    auto* pending = static_cast<SPendingAction*>(inPending);
    QfCellAccessible* cell = pending->cell;
    // Time has passed since DoAction: the reference keeps the object alive, but the cell may have
    // become defunct and then nothing is done.
    if (CAccessibleTable* model = Model(cell))
    {
        switch (pending->action)
        {
        case kActionClick:
            ClickCell(cell);
            break;
        case kActionActivate:
            model->ActivateAccessibleCell(Where(cell));
            break;
        case kActionExpand:
            model->SetAccessibleRowExpanded(cell->row, !model->IsAccessibleRowExpanded(cell->row));
            break;
        default:
            break;
        }
    }
    // Dropped after the action, which may have made the table let go of this cell.
    g_object_unref(cell);
    delete pending;
    return G_SOURCE_REMOVE;
}

gboolean DoAction(AtkAction* inAction, gint inIndex)
{
    if (inIndex < 0 || inIndex >= GetNActions(inAction))
        return FALSE;
    // Not inside the caller's request: the model may open a window or run a loop.
    g_idle_add(&RunAction, new SPendingAction{CellOf(g_object_ref(inAction)), inIndex});
    // TRUE says the action was queued, not that it succeeded.
    return TRUE;
}

void ActionInit(gpointer inInterface, gpointer)
{
    auto* iface = static_cast<AtkActionIface*>(inInterface);
    iface->get_n_actions = GetNActions;
    iface->get_name = GetActionName;
    iface->do_action = DoAction;
}

// ---- AtkTableCell

gint SpanOne(AtkTableCell*)
{
    return 1;
}

gboolean GetPosition(AtkTableCell* inTableCell, gint* outRow, gint* outCol)
{
    QfCellAccessible* cell = CellOf(inTableCell);
    if (!Model(cell))
        return FALSE;
    if (outRow)
        *outRow = gint(cell->row) - 1;
    if (outCol)
        *outCol = gint(cell->col) - 1;
    return TRUE;
}

gboolean GetRowColumnSpan(AtkTableCell* inTableCell, gint* outRow, gint* outCol, gint* outRowSpan,
                          gint* outColSpan)
{
    if (outRowSpan)
        *outRowSpan = 1;
    if (outColSpan)
        *outColSpan = 1;
    return GetPosition(inTableCell, outRow, outCol);
}

AtkObject* GetTable(AtkTableCell* inTableCell)
{
    QfCellAccessible* cell = CellOf(inTableCell);
    return cell->table && Model(cell) ? ATK_OBJECT(g_object_ref(cell->table)) : nullptr;
}

GPtrArray* GetColumnHeaderCells(AtkTableCell* inTableCell)
{
    QfCellAccessible* cell = CellOf(inTableCell);
    // The array gives up a reference per entry when freed, so a borrowed header needs one of its
    // own. Without a header the array is empty, not null.
    GPtrArray* headers = g_ptr_array_new_with_free_func(g_object_unref);
    if (Model(cell))
        if (AtkObject* header = atk_table_get_column_header(ATK_TABLE(cell->table), gint(cell->col) - 1))
            g_ptr_array_add(headers, g_object_ref(header));
    return headers;
}

GPtrArray* GetRowHeaderCells(AtkTableCell*)
{
    return g_ptr_array_new_with_free_func(g_object_unref);
}

void TableCellInit(gpointer inInterface, gpointer)
{
    auto* iface = static_cast<AtkTableCellIface*>(inInterface);
    iface->get_column_span = SpanOne;
    iface->get_row_span = SpanOne;
    iface->get_position = GetPosition;
    iface->get_row_column_span = GetRowColumnSpan;
    iface->get_table = GetTable;
    iface->get_column_header_cells = GetColumnHeaderCells;
    iface->get_row_header_cells = GetRowHeaderCells;
}

// ---- the type

void InstanceInit(GTypeInstance* inInstance, gpointer)
{
    ATK_OBJECT(inInstance)->role = ATK_ROLE_TABLE_CELL;
}

void ClassInit(gpointer inClass, gpointer)
{
    gParentClass = g_type_class_peek_parent(inClass);
    G_OBJECT_CLASS(inClass)->finalize = Finalize;
    AtkObjectClass* atk = ATK_OBJECT_CLASS(inClass);
    atk->get_name = GetName;
    atk->get_parent = GetParent;
    atk->get_index_in_parent = GetIndexInParent;
    atk->ref_state_set = RefStateSet;
    atk->get_attributes = GetAttributes;
    atk->ref_relation_set = RefRelationSet;
}

GType CellAccessibleGetType()
{
    static GType type = 0;
    // GObject accepts a type name once, so the id is kept and the interfaces are added along with
    // the first registration.
    if (type == 0)
    {
        const GTypeInfo info = {
            sizeof(QfCellAccessibleClass), nullptr, nullptr,      ClassInit, nullptr, nullptr,
            sizeof(QfCellAccessible),      0,       InstanceInit, nullptr};
        type = g_type_register_static(ATK_TYPE_OBJECT, "QuillfinCellAccessible", &info, GTypeFlags(0));
        const GInterfaceInfo component = {ComponentInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_COMPONENT, &component);
        const GInterfaceInfo action = {ActionInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_ACTION, &action);
        const GInterfaceInfo tableCell = {TableCellInit, nullptr, nullptr};
        g_type_add_interface_static(type, ATK_TYPE_TABLE_CELL, &tableCell);
    }
    return type;
}
} // namespace

// The caller gets the one reference. The table is a plain pointer that stays until
// CellAccessibleMakeDefunct clears it; without a model the name stays null and both flags false,
// as GObject clears new instances.
AtkObject* CellAccessibleNew(QfTableAccessible* inTable, const STableCell& inCell)
{
    auto* cell = CellOf(g_object_new(CellAccessibleGetType(), nullptr));
    cell->table = inTable;
    cell->row = inCell.row;
    cell->col = inCell.col;
    // What it is now is what assistive technology will be told changes from.
    if (CAccessibleTable* model = TableAccessibleModel(inTable))
    {
        cell->name = g_strdup(CurrentName(cell, model).c_str());
        cell->selected = model->IsAccessibleRowSelected(inCell.row);
        cell->expanded = model->IsAccessibleRowExpanded(inCell.row);
    }
    return ATK_OBJECT(cell);
}

// For a cell whose row or column number shifted, as when a row inserted above turns row 5 into 6.
// The object stays the same for its listeners and nothing is announced here.
void CellAccessibleMoveTo(QfCellAccessible* inCell, const STableCell& inTo)
{
    inCell->row = inTo.row;
    inCell->col = inTo.col;
}

void CellAccessibleMakeDefunct(QfCellAccessible* inCell)
{
    // A second call does nothing, so the state change is announced once.
    if (!inCell->table)
        return;
    // Cleared before the announcement, so a listener that asks at once already finds the cell
    // defunct.
    inCell->table = nullptr;
    atk_object_notify_state_change(ATK_OBJECT(inCell), ATK_STATE_DEFUNCT, TRUE);
}

void CellAccessibleRefresh(QfCellAccessible* inCell, bool inName, bool inSelection, bool inExpansion)
{
    CAccessibleTable* model = Model(inCell);
    if (!model)
        return;
    if (inName)
    {
        const std::string name = CurrentName(inCell, model);
        if (!inCell->name || name != inCell->name)
        {
            g_free(inCell->name);
            // Stored before notifying, so a listener reading the name gets the new one and GetName
            // has nothing to replace.
            inCell->name = g_strdup(name.c_str());
            g_object_notify(G_OBJECT(inCell), "accessible-name");
        }
    }
    if (inSelection)
    {
        const gboolean selected = model->IsAccessibleRowSelected(inCell->row);
        if (selected != inCell->selected)
        {
            inCell->selected = selected;
            atk_object_notify_state_change(ATK_OBJECT(inCell), ATK_STATE_SELECTED, selected);
        }
    }
    if (inExpansion)
    {
        const gboolean expanded = model->IsAccessibleRowExpanded(inCell->row);
        if (expanded != inCell->expanded)
        {
            inCell->expanded = expanded;
            atk_object_notify_state_change(ATK_OBJECT(inCell), ATK_STATE_EXPANDED, expanded);
        }
    }
}
