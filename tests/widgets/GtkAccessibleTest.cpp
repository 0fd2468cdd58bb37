// What assistive technology is shown of the windows, read through ATK in the
// program itself on an X server of its own (cmake/RunUnderXvfb.sh): every
// control's name and role, a field labelled by its caption, names that follow
// the model, a drawn table's rows, cells and selection, an outline's tree with
// its headers, levels and expansion, and a table of 10,000 rows that makes cells
// only when asked for them and tells its rows in one notice. GTK's criticals
// and warnings fail the test (the GTK test fixture).

#include "CDDTextField.h"
#include "CDirtyText.h"
#include "CDragAndDropTable.h"
#include "CGtkDrawnViewPeer.h"
#include "CGtkPeerHost.h"
#include "CHeadingButton.h"
#include "CHierOutlineTable.h"
#include "CNodeItem.h"
#include "CResizableHeading.h"
#include "CURLPushButton.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "LCaption.h"
#include "LPanePeer.h"
#include "LPushButton.h"
#include "LWindow.h"
#include "TableAccessible.h"

#include "GtkTestFixture.h"
#include "TableWindowFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtk/gtk.h>

using namespace std::chrono_literals;

namespace
{
constexpr ResIDT kAccessibleWindow = 23;

// The help tags of the test window: the busy indicator's and the picture's.
OSStatus HelpTags(LWindow* inWindow, Point inGlobalMouse, SInt16, SInt16& outProvided,
                  SHelpContent& ioContent)
{
    outProvided = kHMContentNotProvided;
    Point port = inGlobalMouse;
    inWindow->GlobalToPortPoint(port);
    LPane* pane = inWindow->FindDeepSubPaneContaining(port.h, port.v);
    if (!pane || (pane->GetPaneID() != 11 && pane->GetPaneID() != 19))
        return noErr;
    ioContent.text = pane->GetPaneID() == 11 ? "Busy" : "Preview:";
    Rect frame;
    pane->CalcPortFrameRect(frame);
    Point topLeft{frame.top, frame.left};
    Point bottomRight{frame.bottom, frame.right};
    pane->PortToGlobalPoint(topLeft);
    pane->PortToGlobalPoint(bottomRight);
    ioContent.hotRect = Rect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
    outProvided = kHMContentProvided;
    return noErr;
}

// Counts a signal's emissions and keeps their integer arguments.
struct SignalLog
{
    std::vector<std::pair<gint, gint>> calls;
    static void TwoInts(AtkObject*, gint inA, gint inB, gpointer inLog)
    {
        static_cast<SignalLog*>(inLog)->calls.emplace_back(inA, inB);
    }
    static void NoArgs(AtkObject*, gpointer inLog)
    {
        static_cast<SignalLog*>(inLog)->calls.emplace_back(0, 0);
    }
};

class GtkAccessibility : public testing_support::GtkFixture
{
protected:
    void SetUp() override
    {
        GtkFixture::SetUp();
        testing_support::RegisterTableWidgets();
        URegistrar::RegisterClass_<CDDTextField>();
        URegistrar::RegisterClass_<CDirtyText>();
        URegistrar::RegisterClass_<CURLPushButton>();
    }

    void TearDown() override
    {
        mWindow.reset();
        GtkFixture::TearDown();
    }

    // Builds the window; inBeforeShow names what the window itself would set up.
    void Open(const std::function<void(LWindow*)>& inBeforeShow = nullptr)
    {
        mWindow.reset(LWindow::CreateWindow(kAccessibleWindow, mApp.get()));
        ASSERT_NE(mWindow, nullptr);
        mWindow->SetHelpContentCallback(&HelpTags);
        if (inBeforeShow)
            inBeforeShow(mWindow.get());
        mWindow->Show();
        ASSERT_TRUE(RunUntil(
            [&]
            {
                GtkWidget* widget = mWindow->GetPeer() ? mWindow->GetPeer()->GetWidget() : nullptr;
                return widget && gtk_widget_get_mapped(widget) && gtk_widget_get_allocated_width(widget) > 1;
            }));
        CGtkPeerHost::Get().Flush();
    }

    template <class T = LPane> T* Pane(PaneIDT inID) { return mWindow->FindPaneByIDAs<T>(inID); }

    static AtkObject* Accessible(LPane* inPane)
    {
        LPanePeer* peer = inPane ? inPane->GetPeer() : nullptr;
        return peer ? gtk_widget_get_accessible(peer->GetAccessibleWidget()) : nullptr;
    }
    AtkObject* Accessible(PaneIDT inID) { return Accessible(Pane(inID)); }
    static std::string Name(AtkObject* inObject)
    {
        const gchar* name = inObject ? atk_object_get_name(inObject) : nullptr;
        return name ? name : "";
    }
    static bool HasState(AtkObject* inObject, AtkStateType inState)
    {
        AtkStateSet* states = atk_object_ref_state_set(inObject);
        const bool has = atk_state_set_contains_state(states, inState);
        g_object_unref(states);
        return has;
    }
    // The targets of one of the object's relations.
    static std::vector<AtkObject*> Related(AtkObject* inObject, AtkRelationType inType)
    {
        std::vector<AtkObject*> targets;
        AtkRelationSet* relations = atk_object_ref_relation_set(inObject);
        if (AtkRelation* relation = atk_relation_set_get_relation_by_type(relations, inType))
            if (GPtrArray* array = atk_relation_get_target(relation))
                for (guint i = 0; i < array->len; ++i)
                    targets.push_back(ATK_OBJECT(g_ptr_array_index(array, i)));
        g_object_unref(relations);
        return targets;
    }
    static std::string Attribute(AtkObject* inObject, const char* inName)
    {
        std::string value;
        AtkAttributeSet* attributes = atk_object_get_attributes(inObject);
        for (GSList* item = attributes; item; item = item->next)
        {
            auto* attribute = static_cast<AtkAttribute*>(item->data);
            if (std::string(attribute->name) == inName)
                value = attribute->value;
        }
        atk_attribute_set_free(attributes);
        return value;
    }
    // The name of a cell (rows and columns from 0, as ATK counts).
    static std::string CellName(AtkObject* inTable, gint inRow, gint inCol)
    {
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(inTable), inRow, inCol);
        std::string name = Name(cell);
        if (cell)
            g_object_unref(cell);
        return name;
    }
    static gint ActionNamed(AtkObject* inObject, const char* inName)
    {
        for (gint i = 0; i < atk_action_get_n_actions(ATK_ACTION(inObject)); ++i)
            if (std::string(atk_action_get_name(ATK_ACTION(inObject), i)) == inName)
                return i;
        return -1;
    }

    std::unique_ptr<LWindow> mWindow;
};

CResultFileEntry Entry(const char* inPath, UInt64 inSize)
{
    CResultFileEntry entry;
    entry.file = FSRef{inPath};
    entry.name.Assign(std::filesystem::path(inPath).filename().c_str());
    entry.size = inSize;
    return entry;
}

void SetUpHeading(CResizableHeading* inHeading)
{
    inHeading->InsertCols(3, 0);
    const char* titles[] = {"Name", "Size", "Last Modified"};
    for (TableIndexT col = 1; col <= 3; ++col)
    {
        Str255 title;
        TextToPString(titles[col - 1], title);
        inHeading->SetColumnHeading(col, title, CHeadingButton::kAlignFlushLeft, col == 1 ? 20 : 5);
    }
}
} // namespace

TEST_F(GtkAccessibility, EveryControlCarriesWhatItSaysAsItsName)
{
    Open(
        [](LWindow* inWindow)
        {
            // What only the window can say: an untitled button and the two views.
            inWindow->FindPaneByID(7)->SetAccessibleName("Show Information");
            inWindow->FindPaneByID(17)->SetAccessibleName("Search Results");
            inWindow->FindPaneByID(18)->SetAccessibleName("Log");
        });
    const struct
    {
        PaneIDT pane;
        AtkRole role;
        const char* name;
    } cases[] = {
        {2, ATK_ROLE_TEXT, "URL"},                     // the caption on its left
        {4, ATK_ROLE_COMBO_BOX, "Configuration"},      // the caption above it
        {5, ATK_ROLE_COMBO_BOX, "Kind"},               // its own title
        {6, ATK_ROLE_PUSH_BUTTON, "Start"},            // its title
        {7, ATK_ROLE_PUSH_BUTTON, "Show Information"}, // set by the window
        {8, ATK_ROLE_CHECK_BOX, "Stay in folder"},     // its title
        {10, ATK_ROLE_PROGRESS_BAR, "Progress"},       // the caption on its left
        {11, ATK_ROLE_ANIMATION, "Busy"},              // its help tag
        {12, ATK_ROLE_LINK, "www.example.com"},        // a drawn link: its title
        {14, ATK_ROLE_TABLE, "Realms"},                // a drawn table: the caption above
        {17, ATK_ROLE_TREE_TABLE, "Search Results"},   // a drawn outline: set by the window
        {18, ATK_ROLE_TEXT, "Log"},                    // the log view: set by the window
        {19, ATK_ROLE_IMAGE, "Preview"},               // the picture view: its help tag
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        AtkObject* accessible = Accessible(test.pane);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(atk_object_get_role(accessible), test.role)
            << atk_role_get_name(atk_object_get_role(accessible));
        EXPECT_EQ(Name(accessible), test.name);
    }

    // The field and its caption point at each other; a caption labels nothing far away.
    EXPECT_EQ(Related(Accessible(2), ATK_RELATION_LABELLED_BY), std::vector<AtkObject*>{Accessible(1)});
    EXPECT_EQ(Related(Accessible(1), ATK_RELATION_LABEL_FOR), std::vector<AtkObject*>{Accessible(2)});
    EXPECT_TRUE(Related(Accessible(6), ATK_RELATION_LABELLED_BY).empty());
    // The link and the untitled button can be clicked by assistive technology.
    EXPECT_EQ(ActionNamed(Accessible(12), "click"), 0);
    EXPECT_GE(ActionNamed(Accessible(7), "click"), 0);
}

TEST_F(GtkAccessibility, NamesFollowTheModel)
{
    Open();
    Pane(1)->SetDescriptorText("Address:");
    Pane(6)->SetDescriptorText("Stop");
    Pane(12)->SetDescriptorText("support@example.com");
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(Name(Accessible(1)), "Address:");
    EXPECT_EQ(Name(Accessible(2)), "Address");
    EXPECT_EQ(Name(Accessible(6)), "Stop");
    EXPECT_EQ(Name(Accessible(12)), "support@example.com");

    // The window's word wins; another caption can be named as the label.
    Pane(2)->SetAccessibleName("Start address");
    Pane(10)->SetLabelledBy(13);
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(Name(Accessible(2)), "Start address");
    EXPECT_EQ(Name(Accessible(10)), "Realms");
    EXPECT_EQ(Related(Accessible(10), ATK_RELATION_LABELLED_BY), std::vector<AtkObject*>{Accessible(13)});
    EXPECT_TRUE(Related(Accessible(9), ATK_RELATION_LABEL_FOR).empty());
}

TEST_F(GtkAccessibility, ADrawnTableShowsItsRowsCellsAndSelection)
{
    Open();
    auto* table = Pane<CDragAndDropTable>(14);
    AtkObject* accessible = Accessible(table);
    ASSERT_TRUE(ATK_IS_TABLE(accessible) && ATK_IS_SELECTION(accessible));
    EXPECT_TRUE(HasState(accessible, ATK_STATE_MANAGES_DESCENDANTS));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(accessible)), 3);
    EXPECT_EQ(atk_table_get_n_columns(ATK_TABLE(accessible)), 1);
    EXPECT_EQ(atk_object_get_n_accessible_children(accessible), 3);
    EXPECT_EQ(CellName(accessible, 0, 0), "one");
    EXPECT_EQ(CellName(accessible, 2, 0), "three");
    EXPECT_EQ(atk_table_ref_at(ATK_TABLE(accessible), 3, 0), nullptr);

    // Selecting through ATK selects the model's row.
    SignalLog selections;
    g_signal_connect(accessible, "selection-changed", G_CALLBACK(&SignalLog::NoArgs), &selections);
    ASSERT_TRUE(atk_selection_add_selection(ATK_SELECTION(accessible), 1));
    EXPECT_EQ(table->GetSelectedCell().row, 2u);
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(selections.calls.size(), 1u);
    AtkObject* two = atk_table_ref_at(ATK_TABLE(accessible), 1, 0);
    EXPECT_TRUE(HasState(two, ATK_STATE_SELECTED));
    EXPECT_EQ(atk_selection_get_selection_count(ATK_SELECTION(accessible)), 1);

    // The model's selection shows; the cell that lost it is told.
    std::vector<std::pair<std::string, bool>> stateChanges;
    g_signal_connect(two, "state-change",
                     G_CALLBACK(+[](AtkObject*, const gchar* inState, gboolean inOn, gpointer inLog) {
                         static_cast<decltype(stateChanges)*>(inLog)->emplace_back(inState, inOn);
                     }),
                     &stateChanges);
    table->SelectCell(STableCell(3, 1));
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(stateChanges, (std::vector<std::pair<std::string, bool>>{{"selected", false}}));
    EXPECT_TRUE(atk_table_is_row_selected(ATK_TABLE(accessible), 2));

    // A row inserted above moves the cell with its row; a removed row's cell is defunct.
    SignalLog inserted;
    g_signal_connect(accessible, "row-inserted", G_CALLBACK(&SignalLog::TwoInts), &inserted);
    Str255 zero;
    TextToPString("zero", zero);
    table->InsertRows(1, 0, zero);
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(inserted.calls, (std::vector<std::pair<gint, gint>>{{0, 1}}));
    gint row = -1;
    gint col = -1;
    ASSERT_TRUE(atk_table_cell_get_position(ATK_TABLE_CELL(two), &row, &col));
    EXPECT_EQ(row, 2);
    EXPECT_EQ(Name(two), "two");
    EXPECT_EQ(CellName(accessible, 0, 0), "zero");
    table->RemoveRows(1, 3);
    CGtkPeerHost::Get().Flush();
    EXPECT_TRUE(HasState(two, ATK_STATE_DEFUNCT));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(accessible)), 3);
    g_object_unref(two);
}

TEST_F(GtkAccessibility, AnOutlineIsATreeWithHeadersLevelsAndExpansion)
{
    Open();
    SetUpHeading(Pane<CResizableHeading>(16));
    auto* outline = Pane<CHierOutlineTable>(17);
    CFixedStringList path;
    for (const char* name : {"Root", "home"})
        path.Append(name);
    outline->AddResult(path, Entry("/home/a.txt", 1000));
    outline->AddResult(path, Entry("/home/b.txt", 3'000'000'000));
    outline->RefreshResults();
    CGtkPeerHost::Get().Flush();

    AtkObject* tree = Accessible(outline);
    ASSERT_EQ(atk_table_get_n_columns(ATK_TABLE(tree)), 3);
    AtkObject* header = atk_table_get_column_header(ATK_TABLE(tree), 0);
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(Name(header), "Name");
    EXPECT_EQ(atk_object_get_role(header), ATK_ROLE_TABLE_COLUMN_HEADER);
    EXPECT_STREQ(atk_table_get_column_description(ATK_TABLE(tree), 2), "Last Modified");

    const struct
    {
        const char* name;
        const char* size;
        const char* level;
        bool expandable;
    } rows[] = {
        {"Search Results", "", "1", true},
        {"Root", "", "2", true},
        {"home", "", "3", true},
        {"a.txt", "1000 bytes", "4", false},
        {"b.txt", "3000000000 bytes", "4", false},
    };
    ASSERT_EQ(atk_table_get_n_rows(ATK_TABLE(tree)), 5);
    for (gint row = 0; row < 5; ++row)
    {
        SCOPED_TRACE(rows[row].name);
        AtkObject* cell = atk_table_ref_at(ATK_TABLE(tree), row, 0);
        EXPECT_EQ(Name(cell), rows[row].name);
        EXPECT_EQ(CellName(tree, row, 1), rows[row].size);
        EXPECT_EQ(Attribute(cell, "level"), rows[row].level);
        EXPECT_EQ(HasState(cell, ATK_STATE_EXPANDABLE), rows[row].expandable);
        EXPECT_EQ(HasState(cell, ATK_STATE_EXPANDED), rows[row].expandable);
        g_object_unref(cell);
    }
    // The tree's links: a file row sits under its folder's row, which lists it.
    AtkObject* home = atk_table_ref_at(ATK_TABLE(tree), 2, 0);
    AtkObject* file = atk_table_ref_at(ATK_TABLE(tree), 3, 0);
    EXPECT_EQ(Related(file, ATK_RELATION_NODE_CHILD_OF), std::vector<AtkObject*>{home});
    EXPECT_EQ(Related(home, ATK_RELATION_NODE_PARENT_OF).size(), 2u);

    // Closing a row through its action: the model closes it, its rows go, the reader is told.
    SignalLog deleted;
    g_signal_connect(tree, "row-deleted", G_CALLBACK(&SignalLog::TwoInts), &deleted);
    const gint expand = ActionNamed(home, "expand or contract");
    ASSERT_GE(expand, 0);
    ASSERT_TRUE(atk_action_do_action(ATK_ACTION(home), expand));
    ASSERT_TRUE(RunUntil([&] { return !HasState(home, ATK_STATE_EXPANDED); }));
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(deleted.calls, (std::vector<std::pair<gint, gint>>{{3, 2}}));
    EXPECT_TRUE(HasState(file, ATK_STATE_DEFUNCT));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(tree)), 3);
    EXPECT_FALSE(outline->GetRootRow()->GetSubItems().front()->GetSubItems().front()->IsExpanded());
    g_object_unref(home);
    g_object_unref(file);
}

TEST_F(GtkAccessibility, TenThousandRowsMakeCellsOnlyWhenAskedAndOneNotice)
{
    Open();
    auto* table = Pane<CDragAndDropTable>(14);
    AtkObject* accessible = Accessible(table);
    GtkWidget* content = static_cast<CGtkDrawnViewPeer*>(table->GetPeer())->GetContent();
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(accessible)), 3);
    SignalLog inserted;
    g_signal_connect(accessible, "row-inserted", G_CALLBACK(&SignalLog::TwoInts), &inserted);

    // A thread adding rows one by one between two passes of the loop.
    Str255 text;
    for (int i = 1; i <= 10000; ++i)
    {
        TextToPString("row " + std::to_string(i), text);
        TableIndexT rows = 0;
        TableIndexT cols = 0;
        table->GetTableSize(rows, cols);
        table->InsertRows(1, rows, text);
    }
    CGtkPeerHost::Get().Flush();
    EXPECT_EQ(inserted.calls, (std::vector<std::pair<gint, gint>>{{3, 10000}}));
    EXPECT_EQ(atk_table_get_n_rows(ATK_TABLE(accessible)), 10003);
    EXPECT_EQ(TableAccessibleCellCount(content), 0u);
    EXPECT_EQ(CellName(accessible, 10002, 0), "row 10000");
    EXPECT_EQ(TableAccessibleCellCount(content), 1u);
}
