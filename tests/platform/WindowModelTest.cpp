// Commanders, windows and dialogs without a display: the target chain and
// command status, keys, activation, zoom, window events and dialog answers.

#include "LApplication.h"
#include "LCommander.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LWindow.h"
#include "LWindowEventHandler.h"
#include "StDialogHandler.h"

#include "PaneTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Each command has a fixed place in these tests: the application handles kCmdGrab, the test
// commanders kCmdCopy, and nobody kCmdSave.
constexpr CommandT kCmdGrab = FOUR_CHAR_CODE("Grab");
constexpr CommandT kCmdSave = FOUR_CHAR_CODE("Save");
constexpr CommandT kCmdCopy = FOUR_CHAR_CODE("Copy");

// A commander that handles one command and keys of one character, and records
// when it gains and loses the target.
class TestCommander : public LCommander
{
public:
    // The log is held by reference and shared by the commanders of a test, so the order of its
    // entries is the order of the calls. It must outlive them, which is why the tests declare it
    // first.
    TestCommander(std::string inName, LCommander* inSuper, CommandT inCommand, char inKey,
                  std::vector<std::string>& ioLog)
        : LCommander(inSuper), mName(std::move(inName)), mCommand(inCommand), mKey(inKey), mLog(ioLog)
    {
    }

    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override
    {
        // A command that is not its own goes to the base class, which offers it to the
        // supercommander; returning false here instead would break the chain.
        if (inCommand != mCommand)
            return LCommander::ObeyCommand(inCommand, ioParam);
        mLog.push_back(mName + " obeys");
        return true;
    }
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override
    {
        if (inCommand != mCommand)
            return LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
        outEnabled = true;
        outUsesMark = true;
        // The length of the name serves as the mark, so a status tells who answered: 5 means
        // "field".
        outMark = UInt16(mName.size());
    }
    Boolean HandleKeyPress(const EventRecord& inEvent) override
    {
        // The message of a key event carries the key code as well as the character, so the
        // character is masked out before comparing.
        if (char(inEvent.message & charCodeMask) != mKey)
            return LCommander::HandleKeyPress(inEvent);
        mLog.push_back(mName + " key");
        return true;
    }

protected:
    void BeTarget() override { mLog.push_back(mName + " target"); }
    void DontBeTarget() override { mLog.push_back(mName + " not target"); }

private:
    std::string mName;
    CommandT mCommand;
    char mKey;
    std::vector<std::string>& mLog;
};

using testing_support::Key;

// The starting values differ from the answers the tests expect, so a chain that leaves them
// untouched is noticed: a disabled command has to be set to false by someone.
struct Status
{
    Boolean enabled = true;
    Boolean usesMark = true;
    UInt16 mark = 99;
};

// Asks whoever is the target at that moment, so the answer depends on the last SwitchTarget or
// window change.
Status StatusOf(CommandT inCommand)
{
    Status status;
    Str255 name = {0};
    LCommander::GetTarget()->ProcessCommandStatus(inCommand, status.enabled, status.usesMark, status.mark,
                                                  name);
    return status;
}

class TestApplication : public LApplication
{
public:
    // Used without a check when kCmdGrab arrives, so a test that sends this command must set it
    // first.
    std::vector<std::string>* mLog = nullptr;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam) override
    {
        if (inCommand != kCmdGrab)
            return LApplication::ObeyCommand(inCommand, ioParam);
        mLog->push_back("application obeys");
        return true;
    }
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override
    {
        if (inCommand != kCmdGrab)
            return LApplication::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
        outEnabled = true;
        // Clears the mark explicitly: the caller's values start at true and 99, and would
        // otherwise come back as they were.
        outUsesMark = false;
        outMark = 0;
    }
};

SWindowInfo Info(const char* inTitle)
{
    SWindowInfo info;
    info.title = inTitle;
    return info;
}
} // namespace

TEST(LCommander, CommandsKeysAndStatusTravelUpTheChainFromTheTarget)
{
    std::vector<std::string> log;
    TestApplication app;
    app.mLog = &log;
    EXPECT_TRUE(app.IsTarget()) << "with no window, the application";
    auto* window = new LWindow(Info("one"), &app);
    auto* field = new TestCommander("field", window, kCmdCopy, 'a', log);
    window->Show();
    EXPECT_TRUE(window->IsTarget()) << "the window shown first is active and takes the target";
    ASSERT_TRUE(LCommander::SwitchTarget(field));
    EXPECT_TRUE(field->IsTarget());
    // The commanders above the target are on duty without being the target themselves.
    EXPECT_TRUE(window->IsOnDuty());
    EXPECT_TRUE(app.IsOnDuty());

    struct Case
    {
        CommandT command;
        bool handled;
        const char* who;
        Boolean enabled;
        UInt16 mark;
    };
    // Copy stops at the field, whose mark is 5. Grab passes the field and the window and is taken
    // by the application. Save passes all three, so it counts as not handled.
    const Case cases[] = {
        {kCmdCopy, true, "field obeys", true, 5},
        {kCmdGrab, true, "application obeys", true, 0},
        {kCmdSave, false, nullptr, false, 0}, // nobody knows it: disabled at the top
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.command);
        log.clear();
        EXPECT_EQ(LCommander::GetTarget()->ProcessCommand(c.command), c.handled);
        // A null name stands for an empty log: nobody may claim to have obeyed.
        EXPECT_EQ(log, c.who ? std::vector<std::string>{c.who} : std::vector<std::string>{});
        const Status status = StatusOf(c.command);
        EXPECT_EQ(status.enabled, c.enabled);
        // The mark of a disabled command has no meaning, so it is compared only for enabled ones.
        if (c.enabled)
        {
            EXPECT_EQ(status.mark, c.mark);
        }
    }

    log.clear();
    EXPECT_TRUE(field->ProcessKeyPress(Key('a')));
    // The key travels from the field through the window to the application and comes back as not
    // handled, with nothing added to the log.
    EXPECT_FALSE(field->ProcessKeyPress(Key('z'))) << "nobody takes it";
    EXPECT_EQ(log, (std::vector<std::string>{"field key"}));

    // Deleting the target leaves the target to its supercommander.
    delete field;
    EXPECT_TRUE(window->IsTarget());
    // The target moves up one step with each deletion, from the field to the window and now to the
    // application, and is never left on a deleted commander.
    delete window;
    EXPECT_TRUE(app.IsTarget());
}

TEST(LWindow, TheFrontWindowIsActiveAndGetsItsTargetBack)
{
    std::vector<std::string> log;
    LApplication app;
    auto* first = new LWindow(Info("first"), &app);
    auto* firstField = new TestCommander("first field", first, kCmdCopy, 'a', log);
    auto* second = new LWindow(Info("second"), &app);
    auto* secondField = new TestCommander("second field", second, kCmdCopy, 'a', log);
    first->Show();
    // The first window must remember this field when it goes inactive, and give it the target when
    // it is selected again below.
    LCommander::SwitchTarget(firstField);
    second->Show();
    EXPECT_EQ(LWindow::GetActiveWindow(), second) << "made later, it is in front";
    EXPECT_FALSE(first->IsActive());
    EXPECT_TRUE(second->IsTarget());
    LCommander::SwitchTarget(secondField);

    // Showing and switching have already written to the log; clearing it leaves just the entries
    // of the change that follows.
    log.clear();
    first->Select();
    EXPECT_TRUE(first->IsActive());
    EXPECT_FALSE(second->IsActive());
    EXPECT_TRUE(firstField->IsTarget()) << "the field that had the target gets it back";
    // The old target is told before the new one, so no two commanders believe they hold it at the
    // same time.
    EXPECT_EQ(log, (std::vector<std::string>{"second field not target", "first field target"}));

    second->Select();
    EXPECT_TRUE(secondField->IsTarget());
    // After this neither second nor secondField is used again, and first is the only window the
    // test deletes itself.
    second->AttemptClose();
    EXPECT_EQ(LWindow::GetActiveWindow(), first);
    EXPECT_TRUE(firstField->IsTarget());
    // No visible window is left to activate, so the target falls back to the application.
    first->Hide();
    EXPECT_EQ(LWindow::GetActiveWindow(), nullptr);
    EXPECT_TRUE(app.IsTarget());
    delete first;
}

TEST(LWindow, ZoomsBetweenTheStandardAndTheUserState)
{
    // The screen is set for the class, not for one window, and the standard bounds are worked out
    // from it, so it comes before the first window is made.
    LWindow::SetScreenBounds(MakeRect(0, 0, 1280, 1024));
    SWindowInfo info = Info("zoom");
    // Adds the zoom attribute to the default ones instead of replacing them.
    info.attributes |= windAttr_Zoomable;
    info.bounds = MakeRect(100, 80, 500, 380);
    info.standardSize = SDimension16{600, 500};
    LWindow window(info);
    EXPECT_FALSE(window.IsZoomed());
    EXPECT_EQ(window.DoSetZoom(true), noErr);
    Rect bounds;
    window.GetGlobalBounds(bounds);
    // The top left corner stays where it was and the standard size is added to it: 100 + 600 is
    // 700 and 80 + 500 is 580.
    EXPECT_EQ(bounds, MakeRect(100, 80, 700, 580));
    EXPECT_TRUE(window.IsZoomed());
    SDimension16 frame;
    window.GetFrameSize(frame);
    EXPECT_EQ(frame, (SDimension16{600, 500})) << "the panes follow";
    EXPECT_EQ(window.DoSetZoom(false), noErr);
    window.GetGlobalBounds(bounds);
    // Zooming in must have kept the earlier bounds, since zooming out brings them back exactly.
    EXPECT_EQ(bounds, MakeRect(100, 80, 500, 380));

    // Near the screen's corner the standard state moves to stay on it; without a
    // standard size it takes the whole screen.
    window.DoSetBounds(MakeRect(1000, 900, 1100, 1000));
    Rect standard;
    window.CalcStandardBounds(standard);
    // From 1000, 900 the window would reach 1600 by 1400. It is pushed back so that it ends at
    // 1280 and 1024, which puts its corner at 680, 524 with the size unchanged.
    EXPECT_EQ(standard, MakeRect(680, 524, 1280, 1024));
    window.SetStandardSize(SDimension16{0, 0});
    window.CalcStandardBounds(standard);
    EXPECT_EQ(standard, MakeRect(0, 0, 1280, 1024));

    LWindow plain(Info("no zoom box"));
    // Without windAttr_Zoomable the request is refused with an error, not quietly ignored.
    EXPECT_EQ(plain.DoSetZoom(true), paramErr);
}

TEST(LWindow, EventHandlersRunNewestFirstUntilOneHandlesTheEvent)
{
    std::vector<std::string> log;
    // Held by a pointer so that the test can destroy the window while the handlers still exist.
    auto window = std::make_unique<LWindow>(Info("events"));
    LWindowEventHandler older;
    LWindowEventHandler newer;
    LWindowEventHandler closed;
    // Both handlers take the same event, and the order of these two Install calls decides who is
    // asked first: newer, then older.
    older.Install(window.get(), kEventWindowBoundsChanged,
                  [&](SWindowEvent&)
                  {
                      log.push_back("older");
                      return OSStatus(noErr);
                  });
    newer.Install(window.get(), kEventWindowBoundsChanged,
                  [&](SWindowEvent& ioEvent)
                  {
                      log.push_back("newer");
                      // eventNotHandledErr passes the event on to the next handler, while noErr
                      // ends the search. A resize is passed on this way and a plain move is not.
                      return (ioEvent.attributes & kWindowBoundsChangeSizeChanged) ? eventNotHandledErr
                                                                                   : OSStatus(noErr);
                  });
    closed.Install(window.get(), kEventWindowClosed,
                   [&](SWindowEvent&)
                   {
                       log.push_back("closed");
                       // When the window closes, older has already been removed further down, so
                       // this is a second Remove, made from inside a running handler.
                       older.Remove();
                       return eventNotHandledErr;
                   });

    // A move is handled by the newer handler; a resize passes on to the older,
    // which keeps it from the window: the panes are not laid out.
    window->PlatformBoundsChanged(MakeRect(50, 60, 450, 360), kWindowBoundsChangeUserDrag);
    window->PlatformBoundsChanged(MakeRect(50, 60, 550, 360), kWindowBoundsChangeUserResize);
    // The move adds one "newer"; the resize adds "newer" and then "older".
    EXPECT_EQ(log, (std::vector<std::string>{"newer", "newer", "older"}));
    Rect bounds;
    window->GetGlobalBounds(bounds);
    EXPECT_EQ(bounds, MakeRect(50, 60, 550, 360)) << "the window is where the platform put it";
    SDimension16 frame;
    window->GetFrameSize(frame);
    // The bounds are now 500 wide, but the frame is still 400 by 300, because older answered noErr
    // and the window's own handling never ran.
    EXPECT_EQ(frame, (SDimension16{400, 300}));

    // Without the older handler the window's own handling lays the panes out.
    older.Remove();
    // The new bounds measure 650 - 50 by 460 - 60, and newer lets the resize through, so the panes
    // become 600 by 400.
    window->PlatformBoundsChanged(MakeRect(50, 60, 650, 460), kWindowBoundsChangeUserResize);
    window->GetFrameSize(frame);
    EXPECT_EQ(frame, (SDimension16{600, 400}));

    log.clear();
    window.reset();
    EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
    EXPECT_FALSE(newer.IsInstalled()) << "a handler outliving its window forgets it";
    // With the window gone there is nothing left to detach from, and the call has to cope with
    // that.
    newer.Remove();
}

TEST(LDialogBox, AnswersWithTheMessageOfTheControlUsed)
{
    // The dialogs are built from descriptions by number, so these must be in place before the
    // first StDialogHandler.
    testing_support::UsePaneTestDescriptions(QUILLFIN_TEST_WINDOWS_DIR);
    LApplication app;
    struct Case
    {
        const char* name;
        std::function<void(LDialogBox&)> act;
        MessageT answer;
    };
    const Case cases[] = {
        {"OK clicked",
         [](LDialogBox& d) {
             d.ClickInContent(Point{90, 240});
         },
         msg_OK},
        {"Return", [](LDialogBox&) { LCommander::GetTarget()->ProcessKeyPress(Key(char(char_Return))); },
         msg_OK},
        {"Escape", [](LDialogBox&) { LCommander::GetTarget()->ProcessKeyPress(Key(char(char_Escape))); },
         msg_Cancel},
        {"Command-period", [](LDialogBox&) { LCommander::GetTarget()->ProcessKeyPress(Key('.', cmdKey)); },
         msg_Cancel},
        {"close box", [](LDialogBox& d) { d.AttemptClose(); }, msg_Cancel},
        {"another control",
         [](LDialogBox& d) {
             d.ClickInContent(Point{90, 50});
         },
         FOUR_CHAR_CODE("LATR")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so an answer cannot carry over to the next one; the dialog goes
        // with the handler at the end of the round.
        StDialogHandler handler(2, &app);
        auto* dialog = dynamic_cast<LDialogBox*>(handler.GetDialog());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsActive());
        EXPECT_TRUE(dialog->HasAttribute(windAttr_Modal));
        // Nothing has been clicked or typed yet, so there is no answer to return.
        EXPECT_EQ(handler.DoDialog(), msg_Nothing);
        // The action comes before the wait, so the dialog's message has to be kept until
        // WaitForAnswer asks for it.
        c.act(*dialog);
        EXPECT_EQ(handler.WaitForAnswer({msg_OK, msg_Cancel, FOUR_CHAR_CODE("LATR")}), c.answer);
        EXPECT_NE(handler.GetDialog(), nullptr) << "the handler's owner ends the dialog";
    }
    // Each handler has taken its dialog with it, including those answered by the close box.
    EXPECT_TRUE(LWindow::GetWindowList().empty());

    try
    {
        // No dialog is described under 99, so the constructor must throw; the next line is reached
        // only if it does not.
        StDialogHandler missing(99, &app);
        ADD_FAILURE() << "no exception";
    }
    catch (const LException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), SInt32(FOUR_CHAR_CODE("nilP")));
    }
}
