/*
 * Turns a mail job into a MIME message and delivers it on a thread of its own. The constructor
 * copies the job and the connection settings and builds the whole message, so a build error
 * reaches the creator as an exception. Run then makes one delivery attempt from those copies and
 * turns an exception into a result in its job and a log line. LogFailure needs no object, so a
 * failed start can be logged the same way.
 */
#include "CSMTPSendMsgThread.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CSMTPConnection.h"
#include "CoreFoundation.h"
#include "LException.h"
#include "MIMEText.h"

#include <cctype>
#include <memory>
#include <string_view>

// Counts existing objects, not running threads. It is atomic because objects are made on one
// thread and may be destroyed on another.
std::atomic<int> CSMTPSendMsgThread::sRunning{0};

namespace
{
// The transfer encoding of a body part: "8bit" for text in ISO-8859-1 (or in no
// named charset), none otherwise.
void ApplyEightBitRule(LMIMEMessage& ioPart, std::string_view inBodyType)
{
    if (BeginsWithNoCase(inBodyType, "text") &&
        (!ContainsNoCase(inBodyType, "charset") || ContainsNoCase(inBodyType, "charset=ISO-8859-1")))
        ioPart.SetContentTransferEncoding("8bit");
}

// The body in the charset its type declares, so that what is declared is what is sent.
std::string BodyBytes(const CTextBuffer& inBody, std::string_view inBodyType)
{
    return ProgramTextInCharset(inBody.View(), ContentTypeCharset(inBodyType),
                                BeginsWithNoCase(inBodyType, "text/html"));
}

std::unique_ptr<LMIMEMessage> MakeBodyPart(const CTextBuffer& inBody, const std::string& inBodyType)
{
    auto part = std::make_unique<LMIMEMessage>();
    ApplyEightBitRule(*part, inBodyType);
    part->SetMessageBody(BodyBytes(inBody, inBodyType));
    part->SetContentType(inBodyType);
    return part;
}

constexpr const char* kPlainTextType = "text/plain; charset=ISO-8859-1";

std::unique_ptr<LMIMEMessage> MakePlainTextPart(const CTextBuffer& inPlainText)
{
    auto part = std::make_unique<LMIMEMessage>();
    part->SetContentTransferEncoding("8bit");
    part->SetMessageBody(BodyBytes(inPlainText, kPlainTextType));
    part->SetContentType(kPlainTextType);
    return part;
}

// The text of an exception as one line of the log: without the source position
// the class library adds, line ends made spaces.
std::string OneLine(const std::string& inText)
{
    std::string line;
    line.reserve(inText.size());
    // For example "No\r\nsuch user\r\n" becomes "No such user": the CR adds a space, the LF finds
    // one there already, and the trailing space is trimmed below.
    for (char c : inText)
    {
        if (c != '\r' && c != '\n' && c != '\0')
            line.push_back(c);
        else if (!line.empty() && line.back() != ' ')
            line.push_back(' '); // a reply's lines joined by one space
    }
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

std::string MessageOf(const LException& inError)
{
    std::string text = inError.what();
    // Searched from the end, so the same words earlier in the message survive: "no answer error -5
    // in X" with code -5 becomes "no answer".
    const std::size_t position = text.rfind(" error " + std::to_string(inError.GetErrorCode()) + " in ");
    if (position != std::string::npos && position > 0)
        text.erase(position);
    return text;
}
} // namespace

CSMTPSendMsgThread::CSMTPSendMsgThread(const CMailJob& inJob) : mJob(inJob)
{
    if (gAppGlobals)
    {
        mMailServer = gAppGlobals->mMailServer;
        mUserName = gAppGlobals->mMailUserName;
        mPassword = gAppGlobals->mMailPassword;
        const SInt32 port = gAppGlobals->mMailServerPort;
        // Checked before narrowing, which would turn 70000 into 4464; a port out of range, 0
        // included, becomes 25.
        mPort = port >= 1 && port <= 65535 ? UInt16(port) : UInt16(25);
    }
    BuildMessage();
    // Comes last: if BuildMessage throws, the destructor does not run and nothing would lower the
    // count again.
    ++sRunning;
}

CSMTPSendMsgThread::~CSMTPSendMsgThread()
{
    --sRunning;
}

void CSMTPSendMsgThread::BuildMessage()
{
    const CMailContent& content = mJob.mContent;
    mMessage.AddTo(content.mTo.c_str());
    mMessage.SetSubject(content.mSubject.View());
    mMessage.SetFrom(content.mFrom.View());

    std::string uuid = NewUUIDText();
    std::erase(uuid, '-');
    const std::string_view from = content.mFrom.View();
    std::string messageId = "<" + uuid;
    const std::size_t at = from.rfind('@');
    if (at != std::string_view::npos)
        messageId.append(from.substr(at));
    else
        messageId.append(".").append(from);
    if (messageId.back() != '>')
        messageId.push_back('>');
    mMessage.SetMessageId(messageId);
    mMessage.SetDateToNow();

    std::string bodyType = content.mContentType.c_str();
    // Naming the charset here keeps the label, the conversion in BodyBytes and the 8bit rule in
    // agreement.
    if (!ContainsNoCase(bodyType, "charset="))
        bodyType.append("; charset=iso-8859-1");

    const bool hasPlainText = !content.mPlainText.IsEmpty();
    const bool hasBody = !content.mBody.IsEmpty();
    if (!content.mAttachments.IsEmpty())
    {
        if (hasPlainText)
        {
            // Nested in a part of its own, so that the attachments stand beside the two versions
            // of the text instead of counting as further alternatives.
            auto alternative = std::make_unique<LMIMEMessage>();
            alternative->SetContentType("multipart/alternative");
            // Plain text goes first because mail readers prefer the last alternative they can
            // show.
            alternative->AddMessageBodySegment(MakePlainTextPart(content.mPlainText));
            if (hasBody)
                alternative->AddMessageBodySegment(MakeBodyPart(content.mBody, bodyType));
            mMessage.AddMessageBodySegment(std::move(alternative));
        }
        else if (hasBody)
        {
            mMessage.AddMessageBodySegment(MakeBodyPart(content.mBody, bodyType));
        }
        for (const CMailAttachment& attachment : content.mAttachments)
        {
            if (attachment.mData.IsEmpty())
                continue; // nothing was encoded: nothing to send
            auto part = std::make_unique<LMIMEMessage>();
            // The prepared header already states the encoding and type, so neither is set here,
            // and the data goes in as already encoded.
            part->SetHeader(attachment.mHeader.Text(), std::size_t(attachment.mHeader.Length()));
            part->SetMessageBody(attachment.mData.View());
            mMessage.AddMessageBodySegment(std::move(part));
        }
    }
    else if (hasPlainText)
    {
        mMessage.SetContentType("multipart/alternative");
        mMessage.AddMessageBodySegment(MakePlainTextPart(content.mPlainText));
        if (hasBody)
            mMessage.AddMessageBodySegment(MakeBodyPart(content.mBody, bodyType));
    }
    else if (hasBody)
    {
        // A lone body needs no multipart around it, so its type and encoding are set on the
        // message itself.
        ApplyEightBitRule(mMessage, bodyType);
        mMessage.SetMessageBody(BodyBytes(content.mBody, bodyType));
        mMessage.SetContentType(bodyType);
    }
}

void* CSMTPSendMsgThread::Run()
{
    {
        // The inner scope destroys the connection before Run returns.
        CSMTPConnection connection;
        connection.SetUserName(mUserName.c_str());
        connection.SetPassword(mPassword.c_str());
        try
        {
            connection.SendOneMessage(mMailServer.c_str(), mMessage, mPort);
        }
        catch (const LSMTPResponse& reply)
        {
            // A refusal can arrive as the thrown reply itself, as from SendHELO, which keeps the
            // server's own code.
            RecordFailure(reply.GetCode(), reply.GetText());
        }
        catch (const LException& error)
        {
            RecordFailure(error.GetErrorCode(), MessageOf(error));
        }
        catch (const std::exception& error)
        {
            // No code comes with these exceptions, so 0 is recorded and the text alone tells what
            // happened.
            RecordFailure(0, error.what());
        }
        catch (...)
        {
            RecordFailure(0, "an unknown failure");
        }
    }
    return nullptr;
}

void CSMTPSendMsgThread::RecordFailure(SInt32 inCode, const std::string& inText)
{
    const std::string text = OneLine(inText);
    // Written to this thread's copy of the job; the caller's job keeps its initial success values.
    mJob.mSucceeded = false;
    mJob.mResultCode = inCode;
    // Takes the text with its line ends; only the log gets the one-line form.
    mJob.mResultText.Assign(inText.c_str());
    LogFailure(mJob.mContent.mTo.c_str(), inCode, text);
}

void CSMTPSendMsgThread::LogFailure(const char* inRecipient, SInt32 inCode, const std::string& inText)
{
    if (!gAppGlobals)
        return;
    // Cleaned here too, because CMailJob::Send passes raw exception text; text that is already one
    // line passes through unchanged.
    const std::string line = "Quillfin: the notice mail to " + OneLine(inRecipient ? inRecipient : "") +
                             " was not sent (" + std::to_string(inCode) + "): " + OneLine(inText);
    gAppGlobals->WriteLogLine(line.c_str());
}
