// The class registry and the window descriptions the program ships.

#include "RegisterClasses.h"
#include "CLiveResizeAttachment.h"
#include "GGrayscaleWindow.h"
#include "LCaption.h"
#include "LDialogBox.h"
#include "LException.h"
#include "LPlaceHolder.h"
#include "LPushButton.h"
#include "LStdButton.h"
#include "UReanimator.h"
#include "URegistrar.h"
#include "WindowResources.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>

namespace
{
// Points the window builder at the test's own folder: a window number becomes a file name, so
// CreateWindow(1) reads "1.desc" there. It has to run before the first CreateWindow call of a
// test. A file that can't be opened gives nullopt, while an empty file gives an empty list of
// bytes.
void UseTestDescriptions()
{
    UReanimator::SetDescriptionLookup(
        [](ResIDT inResID) -> std::optional<std::vector<UInt8>>
        {
            std::ifstream file(std::string(QUILLFIN_TEST_WINDOWS_DIR) + "/" + std::to_string(inResID) +
                                   ".desc",
                               std::ios::binary);
            if (!file)
                return std::nullopt;
            // Stream buffer iterators take the bytes as they are; formatted extraction would drop
            // those that look like white space.
            return std::vector<UInt8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        });
}
} // namespace

TEST(RegisterClasses, EveryRegisteredClassIDBuildsItsClass)
{
    // The registry is shared state, so it is emptied first: the test then depends on this call of
    // RegisterClasses and not on what another test registered.
    URegistrar::UnregisterAll();
    RegisterClasses();
    UseTestDescriptions();
    std::unique_ptr<LWindow> all(LWindow::CreateWindow(1, nullptr));
    std::unique_ptr<LWindow> plain(LWindow::CreateWindow(2, nullptr));
    std::unique_ptr<LWindow> dialog(LWindow::CreateWindow(3, nullptr));
    // The table below goes through these pointers, so a window that was not built has to end the
    // test here.
    ASSERT_NE(all, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(dialog, nullptr);

    struct Case
    {
        const char* id;
        LPane* pane;
        std::function<bool(LPane*)> isItsClass;
    };
    // The parameter is an array of exactly five chars, four letters and the closing NUL, so an ID
    // of another length does not compile.
    const auto find = [&](const char(&inID)[5])
    { return all->FindPaneByID(static_cast<PaneIDT>(FOUR_CHAR_CODE(inID))); };
    // Comparing typeid demands the exact class: an LDialogBox built for 'wind' would pass a
    // dynamic_cast to LWindow but fails here. The 'GRAY' row uses dynamic_cast and so accepts a
    // derived class too.
    const Case cases[] = {
        {"GRAY", all.get(), [](LPane* p) { return dynamic_cast<GGrayscaleWindow*>(p) != nullptr; }},
        {"wind", plain.get(), [](LPane* p) { return typeid(*p) == typeid(LWindow); }},
        {"dlog", dialog.get(), [](LPane* p) { return typeid(*p) == typeid(LDialogBox); }},
        {"view", find("view"), [](LPane* p) { return typeid(*p) == typeid(LView); }},
        {"plac", find("plac"), [](LPane* p) { return typeid(*p) == typeid(LPlaceHolder); }},
        {"capt", find("capt"), [](LPane* p) { return typeid(*p) == typeid(LCaption); }},
        {"push", find("push"), [](LPane* p) { return typeid(*p) == typeid(LPushButton); }},
        {"pbut", find("pbut"), [](LPane* p) { return typeid(*p) == typeid(LStdButton); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        // A pane that was not found is null, and typeid on a dereferenced null pointer throws
        // std::bad_typeid, so the row stops before its check.
        ASSERT_NE(c.pane, nullptr);
        EXPECT_TRUE(c.isItsClass(c.pane));
    }
    // 'RSiz': the attachment ran when the window was built.
    EXPECT_TRUE(all->HasAttribute(windAttr_LiveResize));
    EXPECT_TRUE(URegistrar::IsRegistered(CLiveResizeAttachment::class_ID));
}

TEST(WindowResources, TheQuitConfirmationIsADialogThatAnswersQuitOrCancel)
{
    URegistrar::UnregisterAll();
    RegisterClasses();
    InstallWindowResources();
    EXPECT_FALSE(FindWindowDescriptionPath(PPob_QuitConfirmation).empty());
    std::unique_ptr<LDialogBox> dialog(
        CreateWindowOrThrow<LDialogBox>(PPob_QuitConfirmation, nullptr, "AttemptQuitSelf"));
    EXPECT_EQ(dialog->GetDefaultButtonID(), msg_OK);
    EXPECT_EQ(dialog->GetCancelButtonID(), msg_Cancel);
    // The button's pane ID and the message it sends are the same constant, so finding a pane by
    // msg_OK and reading its value message tests two separate fields of the description.
    auto* quit = dialog->FindPaneByIDAs<LPushButton>(msg_OK);
    auto* cancel = dialog->FindPaneByIDAs<LPushButton>(msg_Cancel);
    ASSERT_NE(quit, nullptr);
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(quit->GetValueMessage(), msg_OK);
    EXPECT_EQ(cancel->GetValueMessage(), msg_Cancel);
    EXPECT_TRUE(quit->IsDefaultButton());

    // An opener whose description is missing throws 'nilP' with its name.
    try
    {
        // The result is dropped because the call must not return; if it does, the next line
        // records the failure.
        CreateWindowOrThrow<LWindow>(PPob_Printout, nullptr, "ShowAboutBox");
        ADD_FAILURE() << "no exception";
    }
    catch (const LException& e)
    {
        EXPECT_EQ(e.GetErrorCode(), SInt32(FOUR_CHAR_CODE("nilP")));
        EXPECT_STREQ(e.GetFunction(), "ShowAboutBox");
    }
}
