#pragma once
// Runs tests/support/smtp_test_server.py (Debian's aiosmtpd, see the script's
// notes) on 127.0.0.1 for the life of one object: the constructor starts Debian's
// python3 with an argument list and reads the port from the server's first line;
// the destructor stops it. The server also ends by itself when this process dies,
// since it watches the pipe on its stdin. What it receives lands in a spool folder
// that the test reads back.

#include "FileText.h"
#include "TestSupport.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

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
    SmtpTestServer(const std::filesystem::path& inFolder, const Options& inOptions)
        : mSpool(inFolder / "spool"), mTLSFolder(inFolder / "tls")
    {
        std::filesystem::create_directories(mSpool);
        std::vector<std::string> arguments = {
            kPython, "-u", ScriptPath().string(), "--exit-on-stdin-eof", "--spool", mSpool.string()};
        if (!inOptions.mAuth.empty())
            arguments.insert(arguments.end(), {"--auth", inOptions.mAuth});
        for (const std::string& mechanism : inOptions.mExcludeAuth)
            arguments.insert(arguments.end(), {"--exclude-auth", mechanism});
        if (inOptions.mStartTLS)
            arguments.insert(arguments.end(), {"--tls-dir", mTLSFolder.string()});
        Start(arguments);
    }
    ~SmtpTestServer() { Stop(); }
    SmtpTestServer(const SmtpTestServer&) = delete;
    SmtpTestServer& operator=(const SmtpTestServer&) = delete;

    std::uint16_t Port() const { return mPort; }
    // The certificate a client must trust for STARTTLS (its own authority).
    std::filesystem::path CertificateFile() const { return mTLSFolder / "cert.pem"; }

    // The summary of message N (from 1) once it has arrived, or "" when it did not
    // arrive within the time-out.
    std::string WaitForSummary(int inNumber,
                               std::chrono::milliseconds inTimeout = std::chrono::seconds(10)) const
    {
        const auto path = mSpool / (std::to_string(inNumber) + ".txt");
        if (!waitFor([&] { return std::filesystem::exists(path); }, inTimeout))
            return {};
        return FileText(path);
    }
    // The number of messages that have arrived.
    int MessageCount() const
    {
        int count = 0;
        while (std::filesystem::exists(mSpool / (std::to_string(count + 1) + ".txt")))
            ++count;
        return count;
    }
    // The bytes of message N as received, and the decoded payload of its K-th leaf part.
    std::string MessageBytes(int inNumber) const
    {
        return FileText(mSpool / (std::to_string(inNumber) + ".eml"));
    }
    std::string PartBytes(int inNumber, int inPart) const
    {
        return FileText(mSpool / (std::to_string(inNumber) + ".part-" + std::to_string(inPart) + ".bin"));
    }

private:
    static constexpr const char* kPython = "/usr/bin/python3";

    static std::filesystem::path ScriptPath()
    {
        std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "smtp_test_server.py";
        if (std::filesystem::exists(script))
            return script;
        if (const char* source = std::getenv("QUILLFIN_SOURCE_DIR"))
            return std::filesystem::path(source) / "tests/support/smtp_test_server.py";
        return script;
    }

    void Start(const std::vector<std::string>& inArguments)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            throw std::runtime_error("SmtpTestServer: pipe failed");
        if (::pipe2(output, O_CLOEXEC) != 0)
        {
            ::close(input[0]);
            ::close(input[1]);
            throw std::runtime_error("SmtpTestServer: pipe failed");
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        ::posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
        std::vector<char*> argv;
        for (const std::string& argument : inArguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        const int spawned = ::posix_spawn(&mPid, kPython, &actions, nullptr, argv.data(), environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        mStdin = input[1];
        if (spawned != 0)
        {
            mPid = -1;
            ::close(output[0]);
            Stop();
            throw std::runtime_error("SmtpTestServer: cannot start " + std::string(kPython));
        }

        std::string line;
        // Making the certificate takes a moment on a loaded machine.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (line.empty() || line.back() != '\n')
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd wait = {output[0], POLLIN, 0};
            const int ready = ::poll(&wait, 1, int(left.count()));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                break;
            char c = 0;
            if (::read(output[0], &c, 1) <= 0)
                break;
            line.push_back(c);
        }
        ::close(output[0]);
        const long port = std::strtol(line.c_str(), nullptr, 10);
        if (port <= 0 || port > 65535)
        {
            Stop();
            throw std::runtime_error("SmtpTestServer: the server did not report its port");
        }
        mPort = std::uint16_t(port);
    }

    void Stop()
    {
        if (mStdin >= 0)
        {
            ::close(mStdin);
            mStdin = -1;
        }
        if (mPid > 0)
        {
            ::kill(mPid, SIGTERM);
            int status = 0;
            while (::waitpid(mPid, &status, 0) < 0 && errno == EINTR)
            {
            }
            mPid = -1;
        }
    }

    std::filesystem::path mSpool;
    std::filesystem::path mTLSFolder;
    pid_t mPid = -1;
    int mStdin = -1;
    std::uint16_t mPort = 0;
};
} // namespace testing_support
