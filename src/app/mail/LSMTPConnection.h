#pragma once
// LSMTPConnection: the SMTP dialogue that delivers one message to one mail
// server. SendOneMessage connects, greets, secures and authenticates, sends the
// message and says goodbye:
//
//   connect (the time-out bounds it); greeting 220; SendHELO (the derived form);
//   STARTTLS when the server offers it, the certificate verified against the
//   server's name, then SendHELO again; AUTH when a user name and a password are
//   set; RSET 250; MAIL FROM:<from> 250; RCPT TO:<to> 250 or 251 for each
//   recipient; DATA 354; the message text (SendSMTPEncoded, the derived form)
//   and 250; QUIT.
//
// A password goes out only over TLS or to a server on this machine; a server
// elsewhere that offers no TLS gets no AUTH and the delivery fails with
// kSMTPInsecureLoginErr. AUTH tries PLAIN, then LOGIN; when the server takes
// neither, the dialogue goes on without.
//
// Every wait (the connection and each reply) is bounded by the time-out, taken
// at construction from the settings object's network time-out; a cooperative
// thread gives the run token up while it waits. Failures throw: LSMTPResponse
// for a reply with an unexpected code, LException for the rest (the transport's
// codes in CTCPConnection.h, paramErr for a message or command refused before
// anything was sent). The object is used by the thread that made it.

#include "LSMTPResponse.h"
#include "MacTypes.h"

#include <cerrno>
#include <chrono>
#include <cstddef> // size_t
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

class CTCPConnection;
class LMailMessage;

// A login was asked for but could only have been sent in clear.
inline constexpr SInt32 kSMTPInsecureLoginErr = EACCES;

class LSMTPConnection
{
public:
    static constexpr SInt32 kDefaultTimeoutSeconds = 15;
    static constexpr std::size_t kSendThreshold = 4096;   // message text goes out when more is pending
    static constexpr std::size_t kReceiveChunk = 1024;    // replies are read in pieces of this size
    static constexpr std::size_t kMaxCommandLength = 512; // one command line with its CR LF
    static constexpr std::size_t kMaxReplyLength = 65536; // a longer reply is the server's fault

    // The time-out is the settings object's network time-out (15 s without one).
    LSMTPConnection();
    explicit LSMTPConnection(std::chrono::milliseconds inTimeout);
    virtual ~LSMTPConnection();
    LSMTPConnection(const LSMTPConnection&) = delete;
    LSMTPConnection& operator=(const LSMTPConnection&) = delete;

    void SetUserName(std::string_view inUserName) { mUserName.assign(inUserName); }
    void SetPassword(std::string_view inPassword) { mPassword.assign(inPassword); }
    // The certificate authorities STARTTLS trusts: only those in this file; empty
    // (the default) for the system's.
    void SetCAFile(std::string inPath) { mCAFile = std::move(inPath); }
    std::chrono::milliseconds GetTimeout() const { return mTimeout; }

    // Delivers the message to the server at inHost on inPort, connecting first
    // (and disconnecting after) when not connected.
    void SendOneMessage(const char* inHost, const LMailMessage& inMessage, UInt16 inPort);
    bool IsConnected() const { return mConnected; }
    // True once STARTTLS has secured the connection.
    bool IsSecure() const;

    // Sends one command line, adding CR LF, after dropping whatever the server
    // sent unasked. Refused (LException paramErr) when it holds CR, LF or NUL or
    // is longer than kMaxCommandLength with its CR LF.
    void SendCmd(std::string_view inCommand);
    // Reads one complete reply.
    LSMTPResponse GetResponse();
    LSMTPResponse SendCmdGetResponse(std::string_view inCommand);

    // The reply to the last EHLO (empty after HELO): the server's extensions.
    const LSMTPResponse& GetExtensions() const { return mExtensions; }

protected:
    // Resolves and connects; nothing is read yet.
    virtual void Connect(const char* inHost, UInt16 inPort);
    // Greets the server; the derived form decides how.
    virtual void SendHELO() = 0;
    virtual void Authenticate();
    virtual void InternalSendMessage(const LMailMessage& inMessage);
    void SendRSET();
    void SendMAIL(std::string_view inFrom);
    void SendRCPT(std::string_view inRecipient);
    void SendDATACmd();
    virtual void SendMessageData(const LMailMessage& inMessage);
    void SendQUIT();
    virtual void Disconnect();
    // Puts one piece of the message text on the wire; after the piece marked last
    // the message is ended. The derived form decides the wire form.
    virtual void SendSMTPEncoded(std::string_view inPiece, bool inLast) = 0;

    // The reply when its code is one of inCodes; otherwise it is thrown.
    static LSMTPResponse Expect(LSMTPResponse inReply, std::initializer_list<SInt32> inCodes);
    // Bytes on the wire as they are.
    void SendRaw(std::string_view inBytes);
    // This end's address literal for the greeting: "[192.0.2.1]" or "[IPv6:...]".
    std::string LocalAddressLiteral() const;
    void SetExtensions(LSMTPResponse inReply) { mExtensions = std::move(inReply); }

    // Message text waiting to go out (SendSMTPEncoded collects it here).
    std::string mPendingText;

private:
    // Connect, greeting, HELO, STARTTLS, AUTH: the connected state when it returns.
    void OpenSession(const char* inHost, UInt16 inPort);
    void StartTLSWhenOffered();
    // One line of a login exchange (base64, so never a line break); it may be longer than a command.
    void SendSecretLine(std::string_view inLine);
    void RequireOpen(const char* inStep) const;
    void RequireConnected(const char* inStep) const;
    void Abort();

    std::chrono::milliseconds mTimeout;
    std::unique_ptr<CTCPConnection> mTransport;
    std::string mHost;
    std::string mUserName;
    std::string mPassword;
    std::string mCAFile;
    std::string mReceived; // bytes read past the end of the last reply
    LSMTPResponse mExtensions;
    bool mConnected = false;
};
