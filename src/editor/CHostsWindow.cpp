#include "CHostsWindow.h"

#include "CEditConfigurationWindow.h"
#include "CFPreferences.h"
#include "CHostsTable.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "EditorLinks.h"
#include "EditorWindowIDs.h"
#include "LControl.h"
#include "LException.h"
#include "Preferences.h"

#include <algorithm>

namespace
{
// The page that describes the list.
constexpr const char* kHostsHelpPage = "GeneralPanel.html";
// Below the editor's top edge, as a sheet hangs from its window.
constexpr SInt16 kSheetDrop = 24;

CFStringRef Key(const char* inText)
{
    return CFStringMakeConstant(inText);
}

SInt32 NumberIn(CFDictionaryRef inState, const char* inKey, SInt32 inAbsent)
{
    const void* value = CFDictionaryGetValue(inState, Key(inKey));
    SInt32 number = inAbsent;
    if (!value || CFGetTypeID(value) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number))
        return inAbsent;
    return number;
}

void PutNumber(CFMutableDictionaryRef ioState, const char* inKey, SInt32 inNumber)
{
    CFRef<CFNumberRef> number(CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &inNumber));
    CFDictionarySetValue(ioState, Key(inKey), number);
}
} // namespace

CHostsWindow* CHostsWindow::Open(CEditConfigurationWindow* inEditor)
{
    if (!inEditor)
        return nullptr;
    LWindow* made = nullptr;
    try
    {
        made = LWindow::CreateWindow(kHostsSheetLayout, inEditor->GetSuperCommander());
    }
    catch (const LException&)
    {
        return nullptr; // a sheet that cannot be built does not open
    }
    auto* sheet = dynamic_cast<CHostsWindow*>(made);
    if (!sheet || !sheet->mTable)
    {
        delete made;
        return nullptr;
    }
    sheet->mEditor = inEditor;
    SetMinimumWindowSize(sheet);
    sheet->RestoreListState();
    sheet->mTable->SetConfiguration(&inEditor->GetEdited());
    (void)sheet->mTable->ScrollPinnedImageBy(0, sheet->mScrollTop, false);
    // Centred on the editor, hanging from its top edge.
    Rect editor;
    inEditor->GetGlobalBounds(editor);
    Rect bounds;
    sheet->GetGlobalBounds(bounds);
    const SInt16 left = SInt16(editor.left + (RectWidth(editor) - RectWidth(bounds)) / 2);
    sheet->DoSetPosition(Point{SInt16(editor.top + kSheetDrop), std::max<SInt16>(left, 0)});
    sheet->SetSheetParent(inEditor);
    sheet->UpdateButtons();
    sheet->Show();
    sheet->Select();
    LCommander::SwitchTarget(sheet->mTable);
    return sheet;
}

CHostsWindow::CHostsWindow(LStream* inStream) : LDialogBox(inStream) {}

CHostsWindow::~CHostsWindow()
{
    if (mEditor)
        mEditor->HostsSheetGone(this);
}

void CHostsWindow::FinishCreateSelf()
{
    LDialogBox::FinishCreateSelf();
    mTable = FindPaneByIDAs<CHostsTable>(kListID);
    if (mTable)
    {
        mTable->AddListener(this);
        mTable->SetAccessibleName("Allowed hosts");
    }
    mDeleteButton = FindPaneByIDAs<LControl>(kDeleteButtonID);
}

void CHostsWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case kAddButtonID:
        DoAdd();
        return;
    case kDeleteButtonID:
        DoDelete();
        return;
    case kCloseButtonID:
        ScheduleCleanup();
        return;
    case kHelpButtonID:
        (void)OpenEditorHelpPage(kHostsHelpPage);
        return;
    case CHostsTable::msg_SelectionChanged:
        UpdateButtons();
        return;
    default:
        LDialogBox::ListenToMessage(inMessage, ioParam);
    }
}

Boolean CHostsWindow::AllowClose()
{
    ScheduleCleanup();
    return false;
}

void CHostsWindow::DoAdd()
{
    if (!mEditor || !mTable)
        return;
    mTable->FinishEditing();
    CConfiguration& edited = mEditor->GetEdited();
    edited.offsiteHosts.resize(std::size_t(edited.offsiteHostCount));
    edited.offsiteHosts.emplace_back(kNewHost);
    ++edited.offsiteHostCount;
    const TableIndexT selected = mTable->GetSelectedRow();
    mTable->FillRows();
    mTable->SelectRow(selected);
    UpdateButtons();
}

void CHostsWindow::DoDelete()
{
    if (!mEditor || !mTable)
        return;
    mTable->FinishEditing();
    const TableIndexT selected = mTable->GetSelectedRow();
    CConfiguration& edited = mEditor->GetEdited();
    if (selected == 0 || SInt32(selected) > edited.offsiteHostCount)
        return;
    const SInt32 count = edited.offsiteHostCount;
    // The row that takes the deleted one's place, else the new last row.
    const TableIndexT next = count < 2 ? 0 : SInt32(selected) == count ? selected - 1 : selected;
    edited.offsiteHosts.resize(std::size_t(count));
    edited.offsiteHosts.erase(edited.offsiteHosts.begin() + (selected - 1));
    edited.offsiteHostCount = count - 1;
    mTable->FillRows();
    mTable->SelectRow(next);
    UpdateButtons();
}

void CHostsWindow::ScheduleCleanup()
{
    if (mClosing)
        return;
    mClosing = true;
    if (mTable)
    {
        mTable->FinishEditing();
        SaveListState();
        mTable->SetConfiguration(nullptr); // the editor may go before this sheet
    }
    Hide();
    SetSheetParent(nullptr);
    if (mEditor)
        mEditor->HostsSheetGone(this);
    mEditor = nullptr;
    CCleanupObject::ScheduleCleanup();
}

void CHostsWindow::UpdateButtons()
{
    if (!mDeleteButton)
        return;
    if (mTable && mTable->GetSelectedRow() != 0)
        mDeleteButton->Enable();
    else
        mDeleteButton->Disable();
}

void CHostsWindow::SaveListState()
{
    CFRef<CFMutableDictionaryRef> state(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    Rect bounds;
    GetGlobalBounds(bounds);
    SPoint32 scroll;
    mTable->GetScrollPosition(scroll);
    PutNumber(state, "Width", RectWidth(bounds));
    PutNumber(state, "Height", RectHeight(bounds));
    PutNumber(state, "Scroll Top", scroll.v);
    CFPreferencesSetAppValue(Key(kPrefHostsDBDict), state, kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

void CHostsWindow::RestoreListState()
{
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFRef<CFPropertyListRef> stored(
        CFPreferencesCopyAppValue(Key(kPrefHostsDBDict), kCFPreferencesCurrentApplication));
    if (!stored || CFGetTypeID(stored) != CFDictionaryGetTypeID())
        return;
    const auto state = static_cast<CFDictionaryRef>(stored.Get());
    SDimension16 minSize;
    SDimension16 maxSize;
    GetMinMaxSize(minSize, maxSize);
    Rect bounds;
    GetGlobalBounds(bounds);
    // A size outside the window's limits (a damaged value) keeps the described one.
    const SInt32 width = NumberIn(state, "Width", RectWidth(bounds));
    const SInt32 height = NumberIn(state, "Height", RectHeight(bounds));
    if (width >= minSize.width && width <= maxSize.width && height >= minSize.height &&
        height <= maxSize.height)
        DoSetBounds(MakeRect(bounds.left, bounds.top, bounds.left + width, bounds.top + height));
    mScrollTop = std::max<SInt32>(0, NumberIn(state, "Scroll Top", 0));
}
