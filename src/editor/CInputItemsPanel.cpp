#include "CInputItemsPanel.h"

#include "BrowserQuery.h"
#include "CConfiguration.h"
#include "CInputItemsTable.h"
#include "CTextBuffer.h"
#include "CURL.h"
#include "CoreFoundation.h"
#include "DialogUtilities.h"
#include "FSRef.h"
#include "FileChooser.h"
#include "GrabStart.h"
#include "HTMLForms.h"
#include "LDialogBox.h"
#include "LEditText.h"
#include "LWindow.h"
#include "StDialogHandler.h"
#include "StandardAlert.h"

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace
{
struct SHelpTag
{
    PaneIDT pane;
    const char* text;
};

using P = CInputItemsPanel;

constexpr SHelpTag kHelpTags[] = {
    {P::kTable, "Use the buttons on the right to create, delete and edit input items in this table."},
    {P::kNew, "Create a new input item in the table."},
    {P::kDelete, "Delete an input item in the table."},
    {P::kEdit, "Edit an input item in the table."},
    {P::kClear, "Erase all entries on this panel."},
    {P::kBrowserURL,
     "Click to copy the URL of the front window of your web browser (Safari, Firefox, OmniWeb, "
     "Camino, Opera, Google Chrome or Flock.) The form will also be loaded and parsed."},
    {P::kLoad,
     "Click to load and parse the form. This will add its input items to the table below and extract "
     "the forms action URL."},
    {P::kMethod, "Select an HTTP method. (Only POST is currently supported.)"},
    {P::kTest, "Click to submit the form input item data to the action URL and save the response to a disk "
               "file."},
    {P::kActionURL, "Enter the URL of the forms action here. Quillfin will start its crawl using this URL by "
                    "submitting the values in the table below."},
    {P::kFormURL,
     "Enter the URL of the form here. Click the \"Load and Parse\" button to have Quillfin extract "
     "the forms action and input items for you."},
};

constexpr SInt16 kBeepTicks = 30;

// A URL as the panel stores it: "http://" in front of a text that begins with
// none of the three schemes (letters in any case). A text that would pass the
// URL limit with it is kept as typed rather than cut.
void StoreURL(const std::string& inText, CURLString& outURL)
{
    CURLString typed(inText);
    if (!typed.IsEmpty() && !typed.BeginsWithNoCase("http://") && !typed.BeginsWithNoCase("ftp://") &&
        !typed.BeginsWithNoCase("https://") && inText.size() + 7 < CURLString::kCapacity)
        typed.Assign(("http://" + inText).c_str());
    outURL = typed;
}

// The fetchable form of a typed URL: "http://" in front when it has no scheme.
std::string WithScheme(const std::string& inText)
{
    CURLString url;
    StoreURL(inText, url);
    return url.c_str();
}

void Report(const std::string& inMessage, const std::string& inExplanation)
{
    CFRef<CFStringRef> message(CreateStringFromUTF8OrMacRoman(inMessage));
    CFRef<CFStringRef> explanation(CreateStringFromUTF8OrMacRoman(inExplanation));
    RunOKAlert(message, explanation);
}

// Whether a configuration file can keep the item as it is: its items are
// separated by commas, name and value by a tab.
bool Storable(const CInputItemsTable::Row& inCells)
{
    return inCells.first.find_first_of(",\t") == std::string::npos &&
           inCells.second.find_first_of(",\t") == std::string::npos;
}

std::string FieldText(LWindow* inDialog, PaneIDT inPane)
{
    auto* field = inDialog ? inDialog->FindPaneByIDAs<LEditText>(inPane) : nullptr;
    return field ? field->GetText() : std::string();
}

// Runs the item dialog with the row's cells; true with the fields' texts on OK.
bool RunItemDialog(ResIDT inDialog, LCommander* inSuper, CInputItemsTable::Row& ioCells, PaneIDT inTarget)
{
    if (!CanRunModalWindows())
        return false;
    // The fields are filled before the dialog is presented.
    LWindow* window = LWindow::CreateWindow(inDialog, inSuper);
    if (!window)
        return false;
    if (auto* name = window->FindPaneByIDAs<LEditText>(P::kNameField))
        name->SetText(ioCells.first);
    if (auto* value = window->FindPaneByIDAs<LEditText>(P::kValueField))
        value->SetText(ioCells.second);
    // The field takes the keys as soon as the dialog comes to the front.
    auto* target = window->FindPaneByIDAs<LEditText>(inTarget);
    if (target)
        window->SetLatentSub(target);
    StDialogHandler dialog(window, inSuper);
    if (target && LCommander::GetTarget() != target)
        LCommander::SwitchTarget(target);
    if (dialog.WaitForAnswer({msg_OK, msg_Cancel}) != msg_OK)
        return false;
    const CInputItemsTable::Row cells{FieldText(window, P::kNameField), FieldText(window, P::kValueField)};
    if (!Storable(cells))
    {
        Report("An input item cannot hold a comma or a tab.",
               "A configuration file separates its input items with commas and their names from their values "
               "with tabs. The item was not changed.");
        return false;
    }
    ioCells = cells;
    return true;
}

// The save chooser of a test's answer: the platform's file chooser, whose own
// question confirms replacing a file that is there. Installed for one save.
class CTestAnswerChooser : public CSaveChooser
{
public:
    CTestAnswerChooser() : mPrevious(SetSaveChooser(this)) {}
    ~CTestAnswerChooser() override { SetSaveChooser(mPrevious); }
    CTestAnswerChooser(const CTestAnswerChooser&) = delete;
    CTestAnswerChooser& operator=(const CTestAnswerChooser&) = delete;

    bool ChooseSaveFile(const char* inDefaultName, Choice& outChoice) override
    {
        SFileChooserRequest request;
        request.kind = SFileChooserRequest::kSaveFile;
        request.title = "Save Test Submission";
        request.defaultName = inDefaultName;
        const std::optional<std::string> path = RunFileChooser(request);
        if (!path || path->empty())
            return false;
        mPath = *path;
        outChoice.mFolder = ParentPath(*path);
        outChoice.mName = std::string(LastPathComponent(*path));
        outChoice.mReplace = true; // the chooser asked before it gave a name that is taken
        return true;
    }
    const std::string& ChosenPath() const { return mPath; }

private:
    CSaveChooser* mPrevious;
    std::string mPath;
};
} // namespace

CInputItemsPanel::CInputItemsPanel(LStream* inStream) : CEditConfigurationPanel(inStream) {}

void CInputItemsPanel::ListenToControls()
{
    for (PaneIDT pane : {kNew, kDelete, kEdit, kLoad, kBrowserURL, kTest, kClear})
        ListenTo(pane);
    ShowWarning(false);
    mTable = FindPaneByIDAs<CInputItemsTable>(kTable);
    if (mTable)
        mTable->SetInputItemsPanel(this);
}

void CInputItemsPanel::FillControls()
{
    const CConfiguration* edited = Edited();
    if (!edited)
        return;
    if (mTable)
        mTable->FillFrom(edited->form.inputItemList);
    SetTextField(kFormURL, edited->form.formURL.c_str());
    SetTextField(kActionURL, edited->form.formActionURL.c_str());
    SetPopup(kMethod, edited->form.method == CFormSettings::kMethodGET ? kGETItem : kPOSTItem);
}

void CInputItemsPanel::StoreControls()
{
    CConfiguration* edited = Edited();
    if (!edited)
        return;
    if (mTable)
        mTable->StoreInto(edited->form.inputItemList);
    if (FindPaneByID(kFormURL))
        StoreURL(GetTextField(kFormURL), edited->form.formURL);
    if (FindPaneByID(kActionURL))
        StoreURL(GetTextField(kActionURL), edited->form.formActionURL);
    if (FindPaneByID(kMethod))
        edited->form.method =
            GetPopup(kMethod, kPOSTItem) == kGETItem ? CFormSettings::kMethodGET : CFormSettings::kMethodPOST;
}

void CInputItemsPanel::ShowWarning(bool inShown)
{
    if (LPane* warning = FindPaneByID(kWarning))
    {
        if (inShown)
            warning->Show();
        else
            warning->Hide();
    }
}

SInt32 CInputItemsPanel::LoadAndParse()
{
    ShowWarning(false);
    CConfiguration* edited = Edited();
    const std::string typed = GetTextField(kFormURL);
    if (!edited)
        return 0;
    if (typed.empty())
    {
        SysBeep(kBeepTicks);
        return 0;
    }
    // The typed text as it is; "http://" is put in front when the panel stores.
    edited->form.formURL.Assign(typed.c_str());

    // Read into copies: a page that brings no form leaves the items and the
    // action as they were.
    CURLString pageURL(typed);
    CInputItemList items;
    CURLString action(edited->form.formActionURL);
    const SInt32 forms = LoadForms(pageURL, edited->misc.userAgent.c_str(), items, action);
    if (forms <= 0)
    {
        Report("No form was found at \"" + std::string(pageURL.c_str()) + "\".",
               "The page could not be loaded, or it holds no HTML form. The input items were not changed.");
        return 0;
    }

    // One redirection of the action followed; the site login goes only to the
    // form page's own site.
    std::string actionText = action.c_str();
    if (!actionText.empty())
    {
        std::string target = actionText;
        if (grab_start::ProbeRedirect(*edited, target, pageURL.c_str()) &&
            target.size() < CURLString::kCapacity)
            actionText = target;
    }
    edited->form.inputItemList.Assign(items);
    edited->form.formActionURL.Assign(actionText.c_str());
    // The table and the action show what was parsed; the method the user chose stays.
    if (mTable)
        mTable->FillFrom(items);
    SetTextField(kActionURL, actionText);
    ShowWarning(forms > 1);
    // The page may hold what a configuration file cannot keep: said before it is lost.
    std::string unstorable;
    for (const CInputItem& item : items)
        if (!Storable({item.name.c_str(), item.value.c_str()}))
            unstorable += std::string(unstorable.empty() ? "" : ", ") + "\"" + item.name.c_str() + "\"";
    if (!unstorable.empty())
        Report("Some input items hold a comma or a tab, which a configuration file cannot keep.",
               "When the configuration is saved they are cut there. Edit them before saving: " + unstorable +
                   ".");
    return forms;
}

void CInputItemsPanel::TakeBrowserURL()
{
    CFixedString256 url;
    CFixedString256 title;
    GetFrontBrowserURLAndTitle(url, title);
    if (url.IsEmpty())
        return;
    SetTextField(kFormURL, url.c_str());
    LoadAndParse();
}

bool CInputItemsPanel::TestSubmission()
{
    StoreControls();
    CConfiguration* edited = Edited();
    if (!edited)
        return false;
    // The action URL, one redirection of it followed (the field keeps the text).
    std::string url = GetTextField(kActionURL);
    if (url.empty())
    {
        Report("The form has no action URL.",
               "Enter the URL the form is submitted to, or load and parse the form's page first.");
        return false;
    }
    // Submitted as the crawl submits it: with "http://" in front when typed without a scheme.
    url = WithScheme(url);
    std::string target = url;
    if (grab_start::ProbeRedirect(*edited, target, url))
        url = target;

    CTextBuffer query;
    BuildFormQuery(edited->form.inputItemList, query);
    CURL record(url.c_str());
    CTextBuffer answer;
    if (!SubmitForm(record, query, edited->misc.userAgent.c_str(), edited->form.method, answer))
    {
        Report("The test submission failed.",
               "No answer came from \"" + url + "\". Check the action URL and the network connection.");
        return false;
    }

    CTestAnswerChooser chooser;
    if (SaveTestSubmission(answer, true) != 0)
        return false; // cancelled: the answer is dropped
    // The save says nothing of a file it could not write: look at what is there.
    struct stat saved;
    if (::lstat(chooser.ChosenPath().c_str(), &saved) != 0 || !S_ISREG(saved.st_mode) ||
        SInt64(saved.st_size) != answer.Length())
    {
        Report("The answer could not be saved as \"" + chooser.ChosenPath() + "\".",
               "Check that the folder exists and that you may write into it.");
        return false;
    }
    return true;
}

void CInputItemsPanel::Clear()
{
    if (CConfiguration* edited = Edited())
    {
        edited->form.inputItemList.Clear();
        edited->form.formURL.Assign("");
        edited->form.formActionURL.Assign("");
    }
    if (mTable)
        mTable->RemoveAllRows();
    ShowWarning(false);
    SetTextField(kFormURL, "");
    SetTextField(kActionURL, "");
}

void CInputItemsPanel::NewItem()
{
    CInputItemsTable::Row cells;
    if (mTable && RunItemDialog(kNewDialog, this, cells, kNameField))
        mTable->InsertRow(0, cells);
}

void CInputItemsPanel::DeleteItem()
{
    if (!mTable || mTable->GetSelectedRow() == 0 || !CanRunModalWindows())
        return;
    MessageT answer = msg_Nothing;
    {
        StDialogHandler dialog(kDeleteQuestion, this);
        answer = dialog.WaitForAnswer({msg_OK, msg_Cancel});
    }
    if (answer != msg_OK)
        return;
    if (const TableIndexT row = mTable->GetSelectedRow())
    {
        mTable->RemoveRows(1, row);
        // The row in its place is selected, so items can be deleted one after another.
        if (const TableIndexT rows = mTable->CountRows(); rows > 0)
            mTable->SelectCell(STableCell(std::min(row, rows), 1));
        mTable->Refresh();
    }
}

void CInputItemsPanel::EditItem()
{
    if (!mTable)
        return;
    const TableIndexT row = mTable->GetSelectedRow();
    if (row == 0)
        return;
    CInputItemsTable::Row cells = mTable->GetRow(row);
    if (RunItemDialog(kEditDialog, this, cells, cells.first.empty() ? kNameField : kValueField))
        mTable->SetRow(row, cells);
}

void CInputItemsPanel::ListenToMessage(MessageT inMessage, void* ioParam)
{
    switch (inMessage)
    {
    case msg_NewItem:
        NewItem();
        return;
    case msg_DeleteItem:
        DeleteItem();
        return;
    case msg_EditItem:
        EditItem();
        return;
    case kLoad:
        LoadAndParse();
        return;
    case kBrowserURL:
        TakeBrowserURL();
        return;
    case kTest:
        TestSubmission();
        return;
    case kClear:
        Clear();
        return;
    default:
        CEditConfigurationPanel::ListenToMessage(inMessage, ioParam);
    }
}

Boolean CInputItemsPanel::GetHelpTag(PaneIDT inPaneID, std::string& ioText)
{
    for (const SHelpTag& tag : kHelpTags)
        if (tag.pane == inPaneID)
        {
            ioText += tag.text;
            return true;
        }
    return false;
}
