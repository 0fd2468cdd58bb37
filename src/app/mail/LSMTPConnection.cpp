/*
 * Runs the dialogue as a strict exchange of one command and one reply over a transport the object
 * owns. SendOneMessage drives it: OpenSession brings the connection to the logged-in state,
 * InternalSendMessage sends the envelope and the text, and Disconnect or Abort ends it. Two states
 * matter: the transport being open, which is enough for commands and replies, and mConnected,
 * which the message steps require and which is set only after the whole opening sequence. Expect
 * turns an unwanted reply into an exception, and the type of that exception decides how the
 * session is closed.
 */
#include "LSMTPConnection.h"

#include "CAppGlobals.h"
#include "CTCPConnection.h"
#include "LException.h"
#include "LMailMessage.h"
#include "MIMEText.h"
#include "SMTPText.h"

#include <algorithm>
#include <vector>

namespace
{
// A missing settings object and a time-out of zero or less both give the default, so 15 becomes
// 15000 ms.
std::chrono::milliseconds SettingsTimeout()
{
    const SInt32 seconds = gAppGlobals && gAppGlobals->mNetworkTimeout > 0
                               ? gAppGlobals->mNetworkTimeout
                               : LSMTPConnection::kDefaultTimeoutSeconds;
    return std::chrono::seconds(seconds);
}

// A login line longer than this is the server's or the settings' fault, never sent.
constexpr std::size_t kMaxSecretLineLength = 12288;
} // namespace

LSMTPConnection::LSMTPConnection() : LSMTPConnection(SettingsTimeout()) {}

LSMTPConnection::LSMTPConnection(std::chrono::milliseconds inTimeout)
    : mTimeout(inTimeout), mTransport(std::make_unique<CTCPConnection>(inTimeout))
{
}

LSMTPConnection::~LSMTPConnection() = default;

bool LSMTPConnection::IsSecure() const
{
    return mTransport->IsSecure();
}

void LSMTPConnection::SendOneMessage(const char* inHost, const LMailMessage& inMessage, UInt16 inPort)
{
    // A message that could inject header lines or commands is refused before any
    // server sees a byte of it.
    inMessage.CheckHeaderValues();
    // Remembers who opened the session: only a connection made by this call is closed by it, on
    // success and on failure alike.
    bool connectedHere = false;
    if (!mConnected)
    {
        if (!inHost || !*inHost)
            throw LException(paramErr, __func__, __FILE__, __LINE__, "no mail server is set");
        try
        {
            OpenSession(inHost, inPort);
        }
        catch (...)
        {
            Abort(); // the connect sequence did not complete: no QUIT
            throw;
        }
        connectedHere = true;
    }
    try
    {
        // An LSMTPResponse thrown in here means a complete reply was read, so QUIT can still be
        // exchanged. After any other exception the state of the dialogue is unknown, and waiting
        // for a reply to QUIT could cost another time-out.
        InternalSendMessage(inMessage);
    }
    catch (const LSMTPResponse&)
    {
        // The server refused a step and is still listening: end the dialogue in order.
        if (connectedHere)
            Disconnect();
        throw;
    }
    catch (...)
    {
        // The transport failed or the text could not be sent: drop the connection at once.
        if (connectedHere)
            Abort();
        throw;
    }
    if (connectedHere)
        Disconnect();
}

void LSMTPConnection::OpenSession(const char* inHost, UInt16 inPort)
{
    // Stored before connecting, since StartTLS verifies the certificate against this name and
    // error texts quote it.
    mHost = inHost;
    Connect(inHost, inPort);
    Expect(GetResponse(), {220});
    SendHELO();
    StartTLSWhenOffered();
    Authenticate();
    // Set last, so a failure in any step above leaves the object unconnected. The steps above may
    // therefore use only calls that need an open transport, not those that check RequireConnected.
    mConnected = true;
}

void LSMTPConnection::Connect(const char* inHost, UInt16 inPort)
{
    // What is left from an earlier session must go: old bytes would be read as the new greeting,
    // and old extensions could offer a STARTTLS this server does not have.
    mReceived.clear();
    mPendingText.clear();
    mExtensions = LSMTPResponse();
    mTransport->Connect(inHost, inPort);
}

void LSMTPConnection::StartTLSWhenOffered()
{
    // Relies on SendHELO having stored the EHLO reply through SetExtensions; with an empty reply
    // no upgrade is tried.
    if (IsSecure() || !mExtensions.HasExtension("STARTTLS"))
        return;
    Expect(SendCmdGetResponse("STARTTLS"), {220});
    // Nothing the server sent before the handshake may be read as if it came over TLS.
    mReceived.clear();
    mTransport->StartTLS(mHost, mCAFile);
    // The server forgets the greeting at the upgrade: greet again.
    SendHELO();
}

void LSMTPConnection::Authenticate()
{
    if (mUserName.empty() || mPassword.empty())
        return;
    // Checked before the first AUTH command, so neither the user name nor the password has been
    // sent when this throws.
    if (!MayAuthenticate(IsSecure(), mTransport->PeerIsLoopback()))
        throw LException(kSMTPInsecureLoginErr, __func__, __FILE__, __LINE__,
                         mHost + " offers no TLS: the mail password is not sent in clear");

    if (SendCmdGetResponse("AUTH PLAIN").GetCode() == 334)
    {
        std::string credentials;
        // PLAIN takes an empty authorization identity, the user name and the password, separated
        // by NULs. The user "joe" with the password "pw" makes 7 bytes, which are 12 characters in
        // base64.
        credentials.push_back('\0');
        credentials.append(mUserName);
        credentials.push_back('\0');
        credentials.append(mPassword);
        SendSecretLine(EncodeBase64(credentials));
        Expect(GetResponse(), {235});
        return;
    }
    // Reached only when AUTH PLAIN was not answered with 334. A login refused after the PLAIN
    // credentials were sent has already thrown and is not tried again here.
    if (SendCmdGetResponse("AUTH LOGIN").GetCode() == 334)
    {
        SendSecretLine(EncodeBase64(mUserName));
        Expect(GetResponse(), {334, 235});
        SendSecretLine(EncodeBase64(mPassword));
        Expect(GetResponse(), {334, 235});
    }
    // A server that takes neither gets the message without a login.
}

void LSMTPConnection::InternalSendMessage(const LMailMessage& inMessage)
{
    RequireConnected(__func__);
    // Clears any transaction the server still holds, so the sender and recipients below start from
    // nothing.
    SendRSET();
    SendMAIL(inMessage.GetFrom());
    // One refused recipient throws and ends the delivery before DATA, so no message text goes out
    // for the others either.
    for (const std::string& recipient : inMessage.GetToList())
        SendRCPT(recipient);
    SendDATACmd();
    SendMessageData(inMessage);
}

void LSMTPConnection::SendRSET()
{
    RequireConnected(__func__);
    Expect(SendCmdGetResponse("RSET"), {250});
}

void LSMTPConnection::SendMAIL(std::string_view inFrom)
{
    RequireConnected(__func__);
    Expect(SendCmdGetResponse("MAIL FROM:<" + CleanAddress(inFrom) + ">"), {250});
}

void LSMTPConnection::SendRCPT(std::string_view inRecipient)
{
    RequireConnected(__func__);
    // 251 is also a success: the server takes the recipient and will forward the mail.
    Expect(SendCmdGetResponse("RCPT TO:<" + CleanAddress(inRecipient) + ">"), {250, 251});
}

void LSMTPConnection::SendDATACmd()
{
    RequireConnected(__func__);
    Expect(SendCmdGetResponse("DATA"), {354});
}

void LSMTPConnection::SendMessageData(const LMailMessage& inMessage)
{
    RequireConnected(__func__);
    std::vector<std::string> pieces;
    inMessage.AppendPieces(pieces);
    // Text left by a message that failed halfway would otherwise go out ahead of this one.
    mPendingText.clear();
    // Exactly one piece is marked last, which ends the message. For a plain body there are two
    // pieces: the header block with false, then the body with true.
    for (std::size_t i = 0; i < pieces.size(); ++i)
        SendSMTPEncoded(pieces[i], i + 1 == pieces.size());
    Expect(GetResponse(), {250});
}

void LSMTPConnection::SendQUIT()
{
    RequireConnected(__func__);
    SendCmd("QUIT");
    GetResponse(); // whatever it says, the dialogue is over
}

// Needs mConnected still set on entry, because SendQUIT checks it. The transport is closed even
// when the QUIT exchange fails, and swallowing that failure lets SendOneMessage rethrow the
// original error.
void LSMTPConnection::Disconnect()
{
    if (mConnected && mTransport->IsOpen())
    {
        try
        {
            SendQUIT();
        }
        catch (...)
        {
            // The message was dealt with; a goodbye that fails changes nothing.
        }
    }
    mTransport->Close();
    mConnected = false;
}

void LSMTPConnection::Abort()
{
    mTransport->Abort();
    mConnected = false;
}

void LSMTPConnection::SendCmd(std::string_view inCommand)
{
    RequireOpen(__func__);
    if (HasLineBreakOrNul(inCommand))
        throw LException(paramErr, __func__, __FILE__, __LINE__, "a command holds a line break or a NUL");
    // The limit counts the CR LF: 510 characters pass and 511 are refused.
    if (inCommand.size() + 2 > kMaxCommandLength)
        throw LException(paramErr, __func__, __FILE__, __LINE__, "!(command length <= 512)");
    // Unread bytes from before this command, here and in the transport, would otherwise be taken
    // for its reply and shift every later reply by one.
    mReceived.clear();
    mTransport->DiscardPending();
    std::string line(inCommand);
    line.append("\r\n");
    mTransport->Send(line);
}

void LSMTPConnection::SendSecretLine(std::string_view inLine)
{
    RequireOpen(__func__);
    if (inLine.size() + 2 > kMaxSecretLineLength)
        throw LException(paramErr, __func__, __FILE__, __LINE__, "the mail login is too long");
    mReceived.clear();
    mTransport->DiscardPending();
    std::string line(inLine);
    line.append("\r\n");
    mTransport->Send(line);
}

LSMTPResponse LSMTPConnection::GetResponse()
{
    RequireOpen(__func__);
    // Taken once for the whole reply, so a server that sends a few bytes at a time cannot extend
    // the wait.
    const auto deadline = mTransport->NextDeadline();
    char chunk[kReceiveChunk];
    for (;;)
    {
        std::size_t length = 0;
        if (FindReplyEnd(mReceived, length))
        {
            LSMTPResponse reply(mReceived.substr(0, length));
            // Bytes after this reply stay for the next call, until a new command discards them.
            mReceived.erase(0, length);
            return reply;
        }
        // Checked before each read, so the buffer can pass the limit by up to one chunk: at 65536
        // bytes another 1024 may still be read.
        if (mReceived.size() > kMaxReplyLength)
            throw LException(EPROTO, __func__, __FILE__, __LINE__, "the reply of " + mHost + " is too long");
        // Receive fills the chunk before append copies it, since the arguments are evaluated
        // before the call.
        mReceived.append(chunk, mTransport->Receive(chunk, sizeof chunk, deadline));
    }
}

LSMTPResponse LSMTPConnection::SendCmdGetResponse(std::string_view inCommand)
{
    SendCmd(inCommand);
    return GetResponse();
}

LSMTPResponse LSMTPConnection::Expect(LSMTPResponse inReply, std::initializer_list<SInt32> inCodes)
{
    // Throws the reply itself, so the catcher has the server's code and can tell a refusal from a
    // transport failure.
    if (std::find(inCodes.begin(), inCodes.end(), inReply.GetCode()) == inCodes.end())
        throw inReply;
    return inReply;
}

void LSMTPConnection::SendRaw(std::string_view inBytes)
{
    RequireOpen(__func__);
    // Each slice has a time-out of its own, so a long message over a slow link is
    // bounded by its progress, not by its size.
    constexpr std::size_t kSlice = 16 * kSendThreshold;
    while (!inBytes.empty())
    {
        // A slice is 65536 bytes, so 100000 bytes go out as 65536 and then 34464.
        const std::size_t take = std::min(inBytes.size(), kSlice);
        mTransport->Send(inBytes.substr(0, take));
        inBytes.remove_prefix(take);
    }
}

std::string LSMTPConnection::LocalAddressLiteral() const
{
    return mTransport->LocalAddressLiteral();
}

// The step is the caller's function name, so the exception names the step that failed and not this
// check.
void LSMTPConnection::RequireOpen(const char* inStep) const
{
    if (!mTransport->IsOpen())
        throw LException(paramErr, inStep, __FILE__, __LINE__, "!(the connection is open)");
}

void LSMTPConnection::RequireConnected(const char* inStep) const
{
    if (!mConnected)
        throw LException(paramErr, inStep, __FILE__, __LINE__, "!(mConnected)");
}
