#pragma once
// The program's side of the web-view plug-in's test mail (SendTestMail): the
// plug-in follows the exchange and reports it; the program lends its mail client
// and the settings. The test mail goes to no account unless the user sets one:
//
//   "Test Mail Server"     the server's name (no server: nothing is sent)
//   "Test Mail Port"       1 to 65535; 587 when absent or out of range
//   "Test Mail Sender"     the From address
//   "Test Mail Recipient"  the one recipient
//   "Test Mail User"       the login's user name; its password is the secret
//                          store's for that server and user
//
// The client greets, takes STARTTLS whenever the server offers it (the
// certificate checked against the server's name) and sends the login only over
// TLS or to a server on this machine. Main thread.

#include "MacTypes.h"
#include "PageliftExports.h"

#include <string>

inline constexpr const char* kPrefTestMailServer = "Test Mail Server";
inline constexpr const char* kPrefTestMailPort = "Test Mail Port";
inline constexpr const char* kPrefTestMailSender = "Test Mail Sender";
inline constexpr const char* kPrefTestMailRecipient = "Test Mail Recipient";
inline constexpr const char* kPrefTestMailUser = "Test Mail User";
inline constexpr UInt16 kDefaultTestMailPort = 587;

struct STestMailSettings
{
    std::string mServer; // program text, as every setting here
    UInt16 mPort = kDefaultTestMailPort;
    std::string mSender;
    std::string mRecipient;
    std::string mUser;
    std::string mPassword;
    std::string mCAFile; // the authorities STARTTLS trusts; empty for the system's
};

// The settings above, the password from the secret store.
STestMailSettings ReadTestMailSettings();

// Sends the test message (subject "Test", a line of text) with the settings,
// reporting each step through inReport (see EPageliftMailEvent; the last event is
// always kPageliftMailClosed). True when the server took the message.
bool RunTestMail(const STestMailSettings& inSettings, PageliftMailReport inReport, void* inContext);

// The function the program lends the plug-in: RunTestMail with the stored settings.
bool SendTestMailForPlugin(PageliftMailReport inReport, void* inContext);
