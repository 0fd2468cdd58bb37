#pragma once
// The text forms of the SMTP dialogue: the envelope address of a MAIL FROM or
// RCPT TO command, the wire form of message text (line ends, dot-stuffing, line
// length), the end of a server reply, and when a password may be sent.

#include "MacTypes.h"

#include <cstddef> // size_t
#include <string>
#include <string_view>

// The envelope address of a From or To text: cut to 255 characters; the text
// between "<" and a following ">" when both are there, else the text before a
// "(" (a comment); then every space removed. "Ann Lee <ann@example.com>" gives
// "ann@example.com".
std::string CleanAddress(std::string_view inText);

// SMTP lines may hold at most 998 octets before their CR LF.
inline constexpr std::size_t kMaxSMTPLineLength = 998;

// Appends one piece of message text in its wire form: a piece that does not end
// with CR or LF gets CR LF; the piece is cut into lines at CR, LF or CR LF; a line
// beginning with "." gets one more "." in front; a line longer than
// kMaxSMTPLineLength (its extra "." counted) is split there, the rest becoming a
// line of its own (and dot-stuffed in turn); every line is ended by CR LF. No
// byte of the text is dropped or changed.
void AppendSMTPLines(std::string_view inPiece, std::string& ioWire);

// True when inText begins with a complete reply: lines ending in LF (CR LF from
// servers), up to the first line whose fourth character is not "-"; its length
// goes to outLength.
bool FindReplyEnd(std::string_view inText, std::size_t& outLength);
// The reply code: the first three characters when they are digits, else 0.
SInt32 ReplyCode(std::string_view inReply);

// A password may be sent only over TLS or to a server on this machine: never in
// clear across a network.
bool MayAuthenticate(bool inSecure, bool inPeerIsLoopback);
