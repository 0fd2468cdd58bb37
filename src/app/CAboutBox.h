#pragma once
// The About box (window description PPob_AboutBox, class 'Abot'): the product's
// version and copyright, and two link buttons, the maker's web site (pane 2,
// message 'WWW ') and mail address (pane 1, message 'Mail'), which it opens with
// the desktop's default programs. Without the desktop's opener the links do
// nothing.

#include "CInternetConfig.h"
#include "LListener.h"
#include "LWindow.h"

class CAboutBox : public LWindow, public LListener
{
public:
    static constexpr ClassIDT class_ID = FOUR_CHAR_CODE("Abot");
    static constexpr PaneIDT kMailButtonID = 1;
    static constexpr PaneIDT kWebButtonID = 2;
    static constexpr PaneIDT kVersionCaptionID = FOUR_CHAR_CODE("VERS");
    static constexpr MessageT msg_Mail = FOUR_CHAR_CODE("Mail");
    static constexpr MessageT msg_WWW = FOUR_CHAR_CODE("WWW ");

    explicit CAboutBox(LStream* inStream);

    Boolean IsConnectionStarted() const { return mStarted; }
    void ListenToMessage(MessageT inMessage, void* ioParam) override;

protected:
    // Listens to the two links, starts the connection, shows the version.
    void FinishCreateSelf() override;

private:
    CInternetConfig mConfig{kQuillfinCreator};
    bool mStarted = false;
};

// The product's copyright notice (program text).
extern const char* const kQuillfinCopyright;

// Opens and shows the About box with inSuper as its supercommander; the panes
// directly inside it whose text begins with "Copyright" show the notice. Throws
// the class library's exception 'nilP' naming "ShowAboutBox" when the box cannot
// be built.
CAboutBox* ShowAboutBox(LCommander* inSuper);
