/*
 * Runs one test-mail exchange through a mail client that the program lends as a function pointer.
 * The services have to be handed over first; each send then makes a fresh object and passes itself
 * to the client as context. The client's reports come back through a static function to that
 * object, which logs each step and notes success or refusal.
 */
#include "SMTP.h"

#include <cstdio>

#include <gtk/gtk.h>

namespace
{
PageliftHostServices gHostServices{};
} // namespace

void SMTP::SetHostServices(const PageliftHostServices* inServices)
{
    // The struct is copied, so the caller's own need not outlive the call; null clears the
    // pointer, and later sends end in the NoMailClient error.
    gHostServices = inServices ? *inServices : PageliftHostServices{};
}

void SMTP::sendMail()
{
    mSucceeded = false;
    mDone = false;
    if (!gHostServices.mSendTestMail)
    {
        statusMsg("Error (NoMailClient): this program lends the plug-in no mail client");
        mDone = true;
        return;
    }
    const bool sent = gHostServices.mSendTestMail(&SMTP::Report, this);
    // Success takes both a sent event and a true return: a sent event followed by false still
    // counts as failed.
    mSucceeded = mSucceeded && sent;
    mDone = true;
}

void SMTP::statusMsg(const std::string& inText) const
{
    std::fprintf(stderr, "%s\n", inText.c_str());
}

void SMTP::Report(int32_t inEvent, const char* inText, const char* inDetail, void* inSelf)
{
    // A null text would be undefined behaviour in std::string, so it becomes an empty one.
    static_cast<SMTP*>(inSelf)->Follow(inEvent, inText ? inText : "", inDetail ? inDetail : "");
}

void SMTP::Follow(int32_t inEvent, const std::string& inText, const std::string& inDetail)
{
    switch (inEvent)
    {
    case kPageliftMailConnected:
        statusMsg("Connected!");
        break;
    case kPageliftMailStartingTLS:
        statusMsg("SSL handshaking...");
        break;
    case kPageliftMailTLSStarted:
        statusMsg("SSL handshaking completed.");
        break;
    case kPageliftMailAuthenticated:
        statusMsg("Authentication completed. Sending the message.");
        break;
    case kPageliftMailAuthFailed:
        statusMsg("Authentication failed. Closing the connection.");
        break;
    case kPageliftMailSent:
        statusMsg("Message sent. Closing the connection.");
        mSucceeded = true;
        break;
    case kPageliftMailNotSent:
        // Without a display there is nothing to beep on, but the refusal is still recorded and
        // logged.
        if (GdkDisplay* display = gdk_display_get_default())
            gdk_display_beep(display);
        mSucceeded = false;
        statusMsg("Message not sent: " + inText);
        break;
    case kPageliftMailClosed:
        statusMsg("Connection closed. Done.");
        mDone = true;
        break;
    case kPageliftMailTimedOut:
        statusMsg("Connection timed out.");
        break;
    case kPageliftMailError:
        statusMsg("Error (" + inText + "): " + inDetail);
        break;
    default:
        break;
    }
}

extern "C"
{
    void SetPageliftHostServices(const PageliftHostServices* inServices)
    {
        SMTP::SetHostServices(inServices);
    }

    bool SendTestMail(void)
    {
        SMTP smtp;
        smtp.sendMail();
        return smtp.getSucceeded();
    }
} // extern "C"
