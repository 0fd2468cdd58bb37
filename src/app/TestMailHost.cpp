/*
 * Sends one short text message through the program's SMTP client and reports the exchange to a
 * callback as events. ReadTestMailSettings gathers the stored preferences and the keychain
 * password, and RunTestMail hands them to a CTestMailConnection, whose overrides run the base
 * class's step first and report after it. Refusals and network failures travel as exceptions up to
 * RunTestMail, which turns them into events and then reports the close. The flag mReplyReported
 * keeps one refusal from being told twice.
 */
#include "TestMailHost.h"

#include "CFixedString.h"
#include "CSMTPConnection.h"
#include "CTCPConnection.h"
#include "Keychain.h"
#include "LException.h"
#include "LMailMessage.h"
#include "Preferences.h"
#include "TextEncoding.h"

#include <memory>

namespace
{
// The unique_ptr takes over the array GetPreference returns; a null result reads as an empty
// string, which the code below treats as not set.
std::string TextPreference(const char* inKey)
{
    std::unique_ptr<char[]> value(GetPreference(inKey));
    return value ? std::string(value.get()) : std::string();
}

// Tells the plug-in each step of the dialogue as the connection takes it.
class CTestMailConnection : public CSMTPConnection
{
public:
    CTestMailConnection(PageliftMailReport inReport, void* inContext, bool inLogsIn)
        : mReport(inReport), mContext(inContext), mLogsIn(inLogsIn)
    {
    }

    void Report(EPageliftMailEvent inEvent, const std::string& inText = {}, const std::string& inDetail = {})
    {
        // The converted strings are temporaries that end with this statement, so the callback has
        // to copy any text it wants to keep.
        mReport(inEvent, ProgramTextToUTF8(inText).c_str(), ProgramTextToUTF8(inDetail).c_str(), mContext);
    }

    bool mReplyReported = false; // a refusal was told as its own event already

protected:
    void Connect(const char* inHost, UInt16 inPort) override
    {
        CSMTPConnection::Connect(inHost, inPort);
        Report(kPageliftMailConnected);
    }

    void SendHELO() override
    {
        CSMTPConnection::SendHELO();
        // SMTP greets again once TLS is up, so an exchange with STARTTLS passes here twice: the
        // first greeting reports that TLS is starting, the second that it has started.
        if (IsSecure())
            Report(kPageliftMailTLSStarted);
        else if (GetExtensions().HasExtension("STARTTLS"))
            Report(kPageliftMailStartingTLS);
    }

    void Authenticate() override
    {
        // Without a user name and password the base step still runs, but no login event is told,
        // since no login took place.
        if (!mLogsIn)
        {
            CSMTPConnection::Authenticate();
            return;
        }
        try
        {
            CSMTPConnection::Authenticate();
        }
        catch (const LSMTPResponse&)
        {
            // Set before the rethrow, so that RunTestMail's handler adds no second event for this
            // refusal. Other exceptions, such as a time-out, pass by this handler and are reported
            // there.
            mReplyReported = true;
            Report(kPageliftMailAuthFailed);
            throw;
        }
        Report(kPageliftMailAuthenticated);
    }

    void InternalSendMessage(const LMailMessage& inMessage) override
    {
        try
        {
            CSMTPConnection::InternalSendMessage(inMessage);
        }
        catch (const LSMTPResponse& reply)
        {
            mReplyReported = true;
            // Unlike a refused login, this event carries the server's own reply text.
            Report(kPageliftMailNotSent, reply.GetText());
            throw;
        }
        Report(kPageliftMailSent);
    }

private:
    PageliftMailReport mReport;
    void* mContext;
    bool mLogsIn;
};

// The reason of an exception without the position the class library adds.
std::string ReasonOf(const LException& inError)
{
    std::string text = inError.what();
    // For code -5, "No route error -5 in Connect" is cut at "error -5 in " and trimmed to "No
    // route". Searching from the end keeps the same words if they also occur earlier in the
    // message.
    const std::size_t position = text.rfind("error " + std::to_string(inError.GetErrorCode()) + " in ");
    if (position != std::string::npos)
        text.erase(position);
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    return text.empty() ? "error " + std::to_string(inError.GetErrorCode()) : text;
}
} // namespace

STestMailSettings ReadTestMailSettings()
{
    STestMailSettings settings;
    settings.mServer = TextPreference(kPrefTestMailServer);
    const SInt32 port = GetNumberPreference(kPrefTestMailPort, kDefaultTestMailPort, kDefaultTestMailPort);
    // The range is checked before narrowing: 70000 becomes 587 here, where a bare cast to UInt16
    // would give 4464.
    settings.mPort = port >= 1 && port <= 65535 ? UInt16(port) : kDefaultTestMailPort;
    settings.mSender = TextPreference(kPrefTestMailSender);
    settings.mRecipient = TextPreference(kPrefTestMailRecipient);
    settings.mUser = TextPreference(kPrefTestMailUser);
    CFixedString256 password;
    // The keychain is asked only when both halves of its key are set. If the lookup fails the
    // password stays empty, and RunTestMail then counts the exchange as one without a login.
    if (!settings.mServer.empty() && !settings.mUser.empty() &&
        FindKeychainPassword(settings.mServer.c_str(), settings.mUser.c_str(), password) == errSecSuccess)
        settings.mPassword = password.c_str();
    return settings;
}

bool RunTestMail(const STestMailSettings& inSettings, PageliftMailReport inReport, void* inContext)
{
    const bool logsIn = !inSettings.mUser.empty() && !inSettings.mPassword.empty();
    CTestMailConnection connection(inReport, inContext, logsIn);
    // Checked before any connection is made; the closing event is still sent, because the callback
    // is promised it as the last one.
    if (inSettings.mServer.empty() || inSettings.mRecipient.empty())
    {
        connection.Report(kPageliftMailError, "Settings",
                          inSettings.mServer.empty() ? "no test mail server is set"
                                                     : "no test mail recipient is set");
        connection.Report(kPageliftMailClosed);
        return false;
    }
    connection.SetUserName(inSettings.mUser);
    connection.SetPassword(inSettings.mPassword);
    connection.SetCAFile(inSettings.mCAFile);

    bool sent = false;
    try
    {
        LMailMessage message;
        message.SetSubject("Test");
        message.SetFrom(inSettings.mSender);
        message.AddTo(inSettings.mRecipient);
        message.SetContentType("text/plain; charset=us-ascii");
        message.SetMessageBody(std::string_view("This is a test message from Quillfin.\r\n"));
        connection.SendOneMessage(inSettings.mServer.c_str(), message, inSettings.mPort);
        sent = true;
    }
    catch (const LSMTPResponse& reply)
    {
        if (!connection.mReplyReported)
            connection.Report(kPageliftMailError, "SMTPResponse", reply.GetText());
    }
    catch (const LException& error)
    {
        // A time-out has an event of its own without text; other failures pass on the function and
        // the trimmed reason.
        if (error.GetErrorCode() == kTCPTimedOutErr)
            connection.Report(kPageliftMailTimedOut);
        else
            connection.Report(kPageliftMailError, error.GetFunction(), ReasonOf(error));
    }
    catch (const std::exception& error)
    {
        connection.Report(kPageliftMailError, "Exception", error.what());
    }
    connection.Report(kPageliftMailClosed);
    return sent;
}

bool SendTestMailForPlugin(PageliftMailReport inReport, void* inContext)
{
    return RunTestMail(ReadTestMailSettings(), inReport, inContext);
}
