/*
 * Turns the options into script arguments, starts the server, then reads its results from the
 * spool folder alone. Message N is found by file name: N.txt for the summary, N.eml for the bytes
 * and N.part-K.bin for a part.
 */
#include "SmtpTestServer.h"

#include "FileText.h"
#include "TestSupport.h"

namespace testing_support
{
SmtpTestServer::SmtpTestServer(const std::filesystem::path& inFolder, const Options& inOptions)
    : mSpool(inFolder / "spool"), mTLSFolder(inFolder / "tls")
{
    std::filesystem::create_directories(mSpool);
    std::vector<std::string> arguments = {"--spool", mSpool.string()};
    if (!inOptions.mAuth.empty())
        arguments.insert(arguments.end(), {"--auth", inOptions.mAuth});
    // The flag is repeated for each mechanism: PLAIN and LOGIN give two --exclude-auth pairs.
    for (const std::string& mechanism : inOptions.mExcludeAuth)
        arguments.insert(arguments.end(), {"--exclude-auth", mechanism});
    if (inOptions.mStartTLS)
        arguments.insert(arguments.end(), {"--tls-dir", mTLSFolder.string()});
    // Making the certificate takes a moment on a loaded machine.
    mServer = std::make_unique<ScriptServer>("smtp_test_server.py", arguments, std::chrono::seconds(60));
}

std::string SmtpTestServer::WaitForSummary(int inNumber, std::chrono::milliseconds inTimeout) const
{
    const auto path = mSpool / (std::to_string(inNumber) + ".txt");
    if (!waitFor([&] { return std::filesystem::exists(path); }, inTimeout))
        return {};
    return FileText(path);
}

int SmtpTestServer::MessageCount() const
{
    int count = 0;
    // Probes 1.txt, 2.txt and so on up to the first gap, so with 1, 2 and 4 present the count is
    // 2.
    while (std::filesystem::exists(mSpool / (std::to_string(count + 1) + ".txt")))
        ++count;
    return count;
}

std::string SmtpTestServer::MessageBytes(int inNumber) const
{
    // Reads at once, without the waiting that WaitForSummary does.
    return FileText(mSpool / (std::to_string(inNumber) + ".eml"));
}

std::string SmtpTestServer::PartBytes(int inNumber, int inPart) const
{
    return FileText(mSpool / (std::to_string(inNumber) + ".part-" + std::to_string(inPart) + ".bin"));
}
} // namespace testing_support
