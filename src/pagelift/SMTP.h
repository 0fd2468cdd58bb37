#pragma once
// SMTP: the test mail's side of the exchange. The program lends its mail client
// (PageliftHostServices), which reads the test mail's settings (server, sender,
// recipient, login; the password from the secret store), greets, secures the
// connection with STARTTLS, logs in only over TLS or to this machine, and sends
// one short message, reporting each step; this object turns the steps into the
// lines written to stderr and keeps the outcome. Main thread only.

#include "PageliftExports.h"

#include <string>

class SMTP
{
public:
    // Runs one exchange; returns when it has ended.
    void sendMail();
    // Writes one line to stderr.
    void statusMsg(const std::string& inText) const;
    bool getSucceeded() const { return mSucceeded; }
    bool isDone() const { return mDone; }

    // The services the program handed over (null before, and in a program that lends none).
    static void SetHostServices(const PageliftHostServices* inServices);

private:
    static void Report(int32_t inEvent, const char* inText, const char* inDetail, void* inSelf);
    void Follow(int32_t inEvent, const std::string& inText, const std::string& inDetail);

    bool mSucceeded = false;
    bool mDone = false;
};
