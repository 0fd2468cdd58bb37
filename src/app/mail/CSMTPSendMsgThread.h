#pragma once
// CSMTPSendMsgThread: the cooperative thread that delivers one notice. Its
// constructor (inside CMailJob::Send) copies the job and the mail settings and
// builds the message; its body delivers it through a CSMTPConnection of its own
// and records the outcome in its job copy. A failure also writes one line to the
// program log (recipient, code and reason; never the login). The thread is not
// registered with the running CThreads: quitting neither stops nor waits for it.
//
// The message: Message-Id "<" + a new UUID's 32 hex digits + the From text from
// its last "@" (else "." and the whole From) + ">"; the date now; the body type
// is the content type with "; charset=iso-8859-1" added when it names no
// charset, and the body is converted into the charset it declares; a text body
// in ISO-8859-1 (or without a charset) goes out as "8bit". With attachments the
// message is multipart/mixed: the body (or a multipart/alternative of the plain
// text and the body), then each attachment that has data. Without attachments:
// multipart/alternative when there is a plain text, else the body alone.

#include "CFixedString.h"
#include "CMailJob.h"
#include "LMailMessage.h"
#include "LThread.h"
#include "MacTypes.h"

#include <atomic>
#include <string>

class CSMTPSendMsgThread : public LThread
{
public:
    explicit CSMTPSendMsgThread(const CMailJob& inJob);
    ~CSMTPSendMsgThread() override;

    const CMailJob& GetJob() const { return mJob; }
    const LMailMessage& GetMessage() const { return mMessage; }
    // Sending threads made and not yet ended (for waits in tests and at quit).
    static int CountRunning() { return sRunning.load(); }
    // The program log's line for a notice to inRecipient that was not sent.
    static void LogFailure(const char* inRecipient, SInt32 inCode, const std::string& inText);

protected:
    void* Run() override;

private:
    void BuildMessage();
    void RecordFailure(SInt32 inCode, const std::string& inText);

    static std::atomic<int> sRunning;

    CMailJob mJob;
    CFixedString256 mMailServer;
    CFixedString256 mUserName;
    CFixedString256 mPassword;
    UInt16 mPort = 25;
    LMailMessage mMessage;
};
