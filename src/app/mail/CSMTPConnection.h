#pragma once
// CSMTPConnection: the program's SMTP connection. It fixes the greeting and the
// wire form of the message text:
// - the greeting is "EHLO [address]" with this end's address literal, and
//   "HELO [address]" when a server refuses EHLO (a 5xx reply);
// - message text goes out in lines of at most 998 octets, each ended by CR LF
//   (bare CR and LF become CR LF, a piece without a final line end gets one), a
//   line beginning with "." gets another in front, every byte otherwise as it
//   is, collected and sent whenever more than 4096 bytes wait; the message ends
//   with "\r\n.\r\n" after its last piece.

#include "LSMTPConnection.h"

class CSMTPConnection : public LSMTPConnection
{
public:
    using LSMTPConnection::LSMTPConnection;

protected:
    void SendHELO() override;
    void SendSMTPEncoded(std::string_view inPiece, bool inLast) override;
};
