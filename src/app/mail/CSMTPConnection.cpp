/*
 * Greets the server, falling back from EHLO to HELO, and gathers message text in mPendingText
 * between sends.
 */
#include "CSMTPConnection.h"

#include "SMTPText.h"

void CSMTPConnection::SendHELO()
{
    const std::string address = LocalAddressLiteral();
    LSMTPResponse reply = SendCmdGetResponse("EHLO " + address);
    if (reply.GetCode() == 250)
    {
        SetExtensions(std::move(reply));
        return;
    }
    // Only a refusal of the command itself sends us back to the old greeting.
    if (reply.GetCode() < 500 || reply.GetCode() > 599)
        throw reply;
    // HELO announces no extensions, so an empty reply replaces any set before.
    SetExtensions(LSMTPResponse());
    Expect(SendCmdGetResponse("HELO " + address), {250});
}

void CSMTPConnection::SendSMTPEncoded(std::string_view inPiece, bool inLast)
{
    AppendSMTPLines(inPiece, mPendingText);
    if (inLast)
        mPendingText.append("\r\n.\r\n");
    // The last piece goes out whatever its size, leaving nothing for the next message.
    if (inLast || mPendingText.size() > kSendThreshold)
    {
        SendRaw(mPendingText);
        mPendingText.clear();
    }
}
