/*
 * Hands a job to a self-deleting sending thread and logs a failure to start it.
 */
#include "CMailJob.h"

#include "CAppGlobals.h"
#include "CSMTPSendMsgThread.h"
#include "LException.h"

#include <memory>

CMailJob::CMailJob(const CMailContent& inContent) : mContent(inContent) {}

void CMailJob::Send()
{
    // Comes first because the thread's constructor copies the settings.
    if (gAppGlobals)
        gAppGlobals->ReloadMailSettings();
    auto thread = std::make_unique<CSMTPSendMsgThread>(*this);
    try
    {
        // Until this succeeds the unique_ptr owns the thread.
        thread->Resume();
    }
    catch (const LException& error)
    {
        CSMTPSendMsgThread::LogFailure(mContent.mTo.c_str(), error.GetErrorCode(), error.what());
        throw;
    }
    // Started: the thread deletes itself when its body ends.
    (void)thread.release();
}
