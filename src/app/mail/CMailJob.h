#pragma once
// CMailJob: one notice e-mail to send, with its outcome. Send starts one
// CSMTPSendMsgThread that works on its own copy of the job and returns at once;
// the caller may destroy its job as soon as Send returns. Nothing waits for the
// delivery: it is attempted once, and a failure is written to the program log.

#include "CFixedString.h"
#include "CMailContent.h"
#include "MacTypes.h"

class CMailJob
{
public:
    // A copy of the content; succeeded, result code 0, result text empty.
    explicit CMailJob(const CMailContent& inContent);

    // Reloads the mail settings into the settings object, then starts the
    // sending thread with a copy of this job. A message that cannot be built or a
    // thread that cannot be started throws (LException) and sends nothing.
    void Send();

    CMailContent mContent;
    bool mSucceeded = true;
    SInt32 mResultCode = 0; // the server's reply code, or the error code of a transport failure
    CFixedString256 mResultText;
};
