#include "CAboutBox.h"

#include "CAppGlobals.h"
#include "CURLPushButton.h"
#include "WindowResources.h"

const char* const kQuillfinCopyright = "Copyright \xC2\xA9 2024 Varnock Software. All rights reserved.";

CAboutBox::CAboutBox(LStream* inStream) : LWindow(inStream) {}

void CAboutBox::FinishCreateSelf()
{
    LWindow::FinishCreateSelf();
    for (PaneIDT id : {kWebButtonID, kMailButtonID})
        if (auto* link = FindPaneByIDAs<CURLPushButton>(id))
            link->AddListener(this);
    mStarted = mConfig.Start() == noErr;
    std::string version = "Version: ";
    // Without the globals the caption shows the label "Version: " alone.
    if (gAppGlobals)
        version += gAppGlobals->mShortVersion.c_str();
    if (LPane* caption = FindPaneByID(kVersionCaptionID))
        caption->SetDescriptorText(version);
}

void CAboutBox::ListenToMessage(MessageT inMessage, void*)
{
    if (!mStarted)
        return;
    PaneIDT button = 0;
    if (inMessage == msg_WWW)
        button = kWebButtonID;
    else if (inMessage == msg_Mail)
        button = kMailButtonID;
    // Any other message leaves button at 0 and so ends with a null link and no launch.
    auto* link = button ? FindPaneByIDAs<CURLPushButton>(button) : nullptr;
    if (!link)
        return;
    Str255 url;
    link->CopyURLText(url);
    mConfig.LaunchURL(url);
}

CAboutBox* ShowAboutBox(LCommander* inSuper)
{
    auto* box = CreateWindowOrThrow<CAboutBox>(PPob_AboutBox, inSuper, "ShowAboutBox");
    for (LPane* pane : box->GetSubPanes())
        if (pane->GetDescriptorText().starts_with("Copyright"))
            pane->SetDescriptorText(kQuillfinCopyright);
    box->Show();
    return box;
}
