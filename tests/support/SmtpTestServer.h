#pragma once
// Runs tests/support/smtp_test_server.py (Debian's aiosmtpd, see the script's
// notes) on 127.0.0.1 for the life of one object (see ScriptServer.h). What it
// receives lands in a spool folder that the test reads back.

#include "FileText.h"
#include "ScriptServer.h"
#include "TestSupport.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace testing_support
{
class SmtpTestServer
{
public:
    struct Options
    {
        std::string mAuth;                     // "user:password" to offer AUTH; empty for none
        std::vector<std::string> mExcludeAuth; // mechanisms not offered ("PLAIN")
        bool mStartTLS = false;                // offer STARTTLS with a certificate made now
    };

    // inFolder: where the spool (and the certificate) go; it must exist.
    SmtpTestServer(const std::filesystem::path& inFolder, const Options& inOptions);

    std::uint16_t Port() const { return mServer->Port(); }
    // The certificate a client must trust for STARTTLS (its own authority).
    std::filesystem::path CertificateFile() const { return mTLSFolder / "cert.pem"; }

    // The summary of message N (from 1) once it has arrived, or "" when it did not
    // arrive within the time-out.
    std::string WaitForSummary(int inNumber,
                               std::chrono::milliseconds inTimeout = std::chrono::seconds(10)) const;
    // The number of messages that have arrived.
    int MessageCount() const;
    // The bytes of message N as received, and the decoded payload of its K-th leaf part.
    std::string MessageBytes(int inNumber) const;
    std::string PartBytes(int inNumber, int inPart) const;

private:
    std::filesystem::path mSpool;
    std::filesystem::path mTLSFolder;
    std::unique_ptr<ScriptServer> mServer;
};
} // namespace testing_support
