// The program's edit field: the key broadcast before each key, text and folders
// dropped on it, its selection dragged out (to the trash: removed).

#include "CDDTextField.h"
#include "DragManager.h"
#include "Folders.h"
#include "LDragAndDrop.h"
#include "LListener.h"
#include "LWindow.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The value message given to the field when it is built. The tests expect it after a typed
// character or an accepted drop has changed the text.
constexpr MessageT kFieldMessage = FOUR_CHAR_CODE("URL ");

// One message as the listener heard it, with the field's text at that moment. The defaulted
// comparison lets a test check a whole sequence, order included, against one vector.
struct Heard
{
    MessageT message;
    SInt32 character; // of 814
    std::string textThen;
    friend bool operator==(const Heard&, const Heard&) = default;
};

struct Listener : LListener
{
    CDDTextField* mField = nullptr;
    std::vector<Heard> mHeard;
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        // A dying broadcaster is not recorded: asking for its text here would call into a field
        // that is being destroyed.
        if (inMessage == msg_BroadcasterDied)
            return;
        // Only the key message is read as carrying a character; for others ioParam is left alone
        // and -1 is stored.
        const SInt32 character = inMessage == msg_FieldKeyPress ? *static_cast<SInt16*>(ioParam) : -1;
        // GetText runs inside the callback, so the record shows whether the message came before or
        // after the text changed.
        mHeard.push_back(Heard{inMessage, character, mField->GetText()});
    }
};

class DDTextField : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SWindowInfo info;
        info.bounds = MakeRect(100, 100, 500, 300);
        mWindow = std::make_unique<LWindow>(info);
        mWindow->Show();
        SPaneInfo pane;
        pane.paneID = 1;
        pane.left = 10;
        pane.top = 10;
        pane.width = 300;
        pane.height = 24;
        pane.superView = mWindow.get();
        mField = new CDDTextField(pane, mWindow.get(), "http://a.example/", kFieldMessage);
        // The listener reads the text through mField, so the pointer is set before the field can
        // send it anything.
        mListener.mField = mField;
        mField->AddListener(&mListener);
        mOther = std::make_unique<LWindow>(MakeOtherInfo());
        mOther->Show();
    }
    // The tracker is not a member of the fixture, so one set by DragSelection would otherwise
    // outlast the test.
    void TearDown() override { SetDragTracker(nullptr); }

    // Its left edge at 600 lies beyond the first window's right edge at 500, so the two do not
    // overlap.
    static SWindowInfo MakeOtherInfo()
    {
        SWindowInfo info;
        info.bounds = MakeRect(600, 100, 800, 300);
        return info;
    }

    // A drag from the other window with one item of that flavour, dropped on the field.
    OSErr Drop(FlavorType inFlavor, const std::string& inData)
    {
        DragReference drag = nullptr;
        NewDrag(&drag);
        AddDragItemFlavor(drag, 1, inFlavor, inData.data(), SInt64(inData.size()), 0);
        SetDragSenderWindow(drag, mOther.get());
        SetDragAttributes(drag, kDragInsideSenderApplication | kDragInsideSenderWindow);
        // Point takes the vertical first. The field's corner is at 110, 110 (window 100 plus pane
        // 10), so 120, 150 lies 10 below its top and 40 from its left, inside its 300 by 24.
        const OSErr result = LDragAndDrop::DropAt(drag, mWindow.get(), Point{120, 150});
        DisposeDrag(drag);
        return result;
    }

    // A press in the field's selection that moves before it is released.
    void DragSelection(const std::string& inDropLocation, bool inMoved = true)
    {
        // Set before the click, because the press itself starts the drag; the script then ends it
        // at once at inDropLocation.
        SetDragTracker(
            [inDropLocation](DragReference inDrag)
            {
                LDragAndDrop::DropOutside(inDrag, inDropLocation);
                return noErr;
            });
        // The press has to land inside the selected text, so the caller must have selected
        // something first.
        const Rect selection = mField->CalcSelectionRect();
        SMouseDownEvent mouse;
        mouse.macEvent.what = mouseDown;
        mouse.wherePort = Point{SInt16(selection.top + 5), SInt16(selection.left + 3)};
        mouse.movedBeforeRelease = inMoved;
        mField->Click(mouse);
    }

    // Members are destroyed in reverse order, so mListener goes before the window that holds the
    // field.
    std::unique_ptr<LWindow> mWindow;
    std::unique_ptr<LWindow> mOther;
    CDDTextField* mField = nullptr;
    Listener mListener;
};
} // namespace

TEST_F(DDTextField, EachKeyIsBroadcastBeforeTheFieldHandlesIt)
{
    ASSERT_TRUE(LCommander::SwitchTarget(mField));
    mField->SetText("");
    EventRecord key;
    key.what = keyDown;
    key.message = 'a';
    mField->ProcessKeyPress(key);
    key.message = char_Return;
    mField->ProcessKeyPress(key);
    // The 'a' (97) is announced while the text is still empty, and the value message follows once
    // it is in. Return changes nothing, so no value message comes after it.
    EXPECT_EQ(mListener.mHeard, (std::vector<Heard>{{msg_FieldKeyPress, 97, ""},
                                                    {kFieldMessage, -1, "a"},
                                                    {msg_FieldKeyPress, char_Return, "a"}}));
    LCommander::SwitchTarget(nullptr);
}

TEST_F(DDTextField, DroppedTextsAndFoldersBecomeTheWholeText)
{
    testing_support::Sandbox sandbox;
    const std::filesystem::path folder = std::filesystem::path(FolderPath(kDocumentsFolderType)) / "Grabs";
    // The folder and the file really exist and "gone" is not created, so the three HFS cases
    // differ only in what the path leads to.
    std::filesystem::create_directories(folder);
    const std::filesystem::path file = folder / "page.html";
    std::ofstream(file) << "x";

    const struct
    {
        const char* name;
        FlavorType flavor;
        std::string data;
        // Checked apart from the text: the 256-character and the empty text both return noErr yet
        // leave the field as it was.
        OSErr result;
        std::string text; // afterwards; empty: unchanged
    } cases[] = {
        {"a text replaces all of it", kDragFlavorTypeText, "http://b.example/x", noErr, "http://b.example/x"},
        {"a folder gives its path", kDragFlavorTypeHFS, folder.string(), noErr, folder.string()},
        {"a plain file is refused", kDragFlavorTypeHFS, file.string(), dragNotAcceptedErr, ""},
        {"a missing item is refused", kDragFlavorTypeHFS, (folder / "gone").string(), dragNotAcceptedErr, ""},
        {"a text longer than the field takes is not cut", kDragFlavorTypeText, std::string(256, 'u'), noErr,
         ""},
        {"an empty text changes nothing", kDragFlavorTypeText, "", noErr, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mField->SetText("http://a.example/");
        // Selects just the "a" of the host, so a drop that replaced only the selection would show.
        mField->SetSelection(7, 8);
        mListener.mHeard.clear();
        EXPECT_EQ(Drop(c.flavor, c.data), c.result);
        const std::string expected = c.text.empty() ? "http://a.example/" : c.text;
        EXPECT_EQ(mField->GetText(), expected);
        // The window hears of a change through the field's value message.
        EXPECT_EQ(mListener.mHeard.size(), c.text.empty() ? 0u : 1u);
        EXPECT_FALSE(mField->IsDropHilited());
    }

    mField->Disable();
    EXPECT_EQ(Drop(kDragFlavorTypeText, "x"), dragNotAcceptedErr) << "a disabled field takes nothing";
}

TEST_F(DDTextField, TheSelectionDraggedToTheTrashIsRemovedAndElsewhereKept)
{
    testing_support::Sandbox sandbox;
    ASSERT_TRUE(LCommander::SwitchTarget(mField));
    const struct
    {
        const char* name;
        std::string location;
        bool moved;
        std::string text;
        // A start of -1 means the position is not fixed and only an empty selection is required.
        SInt32 selStart, selEnd;
    } cases[] = {
        {"to the trash", FolderPath(kTrashFolderType) + "/files", true, "http://example/", 7, 7},
        {"to another folder", "/tmp", true, "http://a.example/", 7, 9},
        {"a click without moving places the insertion point", "", false, "http://a.example/", -1, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        mField->SetText("http://a.example/");
        mField->SetSelection(7, 9);
        DragSelection(c.location, c.moved);
        EXPECT_EQ(mField->GetText(), c.text);
        SInt32 start = 0;
        SInt32 end = 0;
        mField->GetSelection(start, end);
        if (c.selStart >= 0)
        {
            EXPECT_EQ(start, c.selStart);
            EXPECT_EQ(end, c.selEnd);
        }
        else
        {
            EXPECT_EQ(start, end) << "an insertion point";
        }
    }
    // This covers all three cases, so neither SetText nor the removal by the trash may send a
    // message.
    EXPECT_TRUE(mListener.mHeard.empty()) << "the drag out is not the user's typing";
    LCommander::SwitchTarget(nullptr);
}
