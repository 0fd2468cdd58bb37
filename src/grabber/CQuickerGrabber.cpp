#include "CQuickerGrabber.h"

#include "CAppGlobals.h"
#include "CQuickerGrabberList.h"
#include "DateTime.h"
#include "ThreadManager.h"
#include "TransferProgressText.h"
#include "URLLogin.h"

#include <algorithm>
#include <cstring>

CQuickerGrabber::CQuickerGrabber(bool inHasLogView) : mHasLogView(inHasLogView)
{
    ::pthread_mutex_init(&mQueueMutex, nullptr);
    gQuickerGrabbers.Append(this);
}

CQuickerGrabber::~CQuickerGrabber()
{
    gQuickerGrabbers.Remove(this);
    ::pthread_mutex_destroy(&mQueueMutex);
    mMessages.Clear();
}

void CQuickerGrabber::QueueMessage(std::string inText)
{
    if (::pthread_mutex_lock(&mQueueMutex) != 0)
        return;
    try
    {
        mMessages.Append(std::move(inText));
    }
    catch (...)
    {
        // Out of memory on a POSIX thread: the text is dropped, the queue stays whole.
    }
    ::pthread_mutex_unlock(&mQueueMutex);
}

void CQuickerGrabber::PostProgress(SInt64 inReceived, SInt64 inExpected, SInt64 inRate)
{
    QueueMessage(TransferProgressText(inReceived, inExpected, inRate));
}

void CQuickerGrabber::PostServerResponse(const char* inURL, const char* inResponseText)
{
    CFixedString256 now;
    FormatDateDescription(CurrentMacTime(), now);
    std::string response = inResponseText ? inResponseText : "";
    std::replace(response.begin(), response.end(), '\n', '\r');
    QueueMessage("\rURL: " + URLWithoutLogin(inURL ? inURL : "") + "\rDate-Time: " + now.c_str() +
                 "\rServer Response: \r" + response + "\r");
}

void CQuickerGrabber::DrainMessages(CQuickerGrabber* inWindow)
{
    CPooledList<std::string> texts;
    if (::pthread_mutex_lock(&inWindow->mQueueMutex) != 0)
        return;
    if (!inWindow->mMessages.IsEmpty())
    {
        texts = inWindow->mMessages;
        inWindow->mMessages.Clear();
    }
    ::pthread_mutex_unlock(&inWindow->mQueueMutex);

    texts.Walk(
        [&](std::string& text)
        {
            if (!text.empty() && text[0] == '\r')
                inWindow->AppendLogLine(text.c_str());
            else
                inWindow->mTransferCaption.Assign(text.c_str());
        });
}

void CQuickerGrabber::AppendLogLine(const char* inText)
{
    if (gAppGlobals)
        gAppGlobals->WriteLogLine(inText);
    if (mHasLogView)
        mLogView.append(inText).append("\r");
    YieldToAnyThread();
}
