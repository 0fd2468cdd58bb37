#pragma once
// Runs tests/support/http_test_server.py (its routes are listed at the top of
// that script) on 127.0.0.1 for the life of one object: the constructor starts
// Debian's python3 with an argument list and reads the chosen port from the
// server's first line of output; the destructor stops it. The server also ends
// by itself when this process dies, since it watches the pipe on its stdin.

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
class HttpTestServer
{
public:
    // inRoot: the fixture folder served for paths that are not routes (none when empty).
    // inExtraArguments: further options of the script, such as "--tls-cert", file.
    explicit HttpTestServer(const std::filesystem::path& inRoot = {},
                            const std::vector<std::string>& inExtraArguments = {})
    {
        std::vector<std::string> arguments = {kPython, "-u", ScriptPath().string(), "--exit-on-stdin-eof"};
        if (!inRoot.empty())
        {
            arguments.push_back("--root");
            arguments.push_back(inRoot.string());
        }
        arguments.insert(arguments.end(), inExtraArguments.begin(), inExtraArguments.end());
        Start(arguments);
    }

    ~HttpTestServer() { Stop(); }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    std::uint16_t Port() const { return mPort; }
    // "http://127.0.0.1:PORT" (or https when the server was given a certificate).
    std::string BaseURL() const { return mScheme + "://127.0.0.1:" + std::to_string(mPort); }
    // inPath begins with "/".
    std::string URL(std::string_view inPath) const { return BaseURL() + std::string(inPath); }

    // An HTTP/1.0 GET over a socket of its own, independent of the code under test
    // (plain HTTP only); the body, or "" when the request failed.
    std::string Get(std::string_view inPath) const
    {
        const std::string response =
            RawExchange("GET " + std::string(inPath) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
        const std::size_t end = response.find("\r\n\r\n");
        return end == std::string::npos ? std::string() : response.substr(end + 4);
    }

    struct Stats
    {
        long mConnections = -1;
        long mRequests = -1;
    };
    // Connections and requests counted since start or the last ResetStats (see /stats).
    Stats GetStats() const
    {
        Stats stats;
        const std::string text = Get("/stats");
        const std::size_t connections = text.find("connections ");
        const std::size_t requests = text.find("requests ");
        if (connections != std::string::npos)
            stats.mConnections = std::strtol(text.c_str() + connections + 12, nullptr, 10);
        if (requests != std::string::npos)
            stats.mRequests = std::strtol(text.c_str() + requests + 9, nullptr, 10);
        return stats;
    }
    void ResetStats() const { Get("/stats/reset"); }
    // The "METHOD target" lines of the requests counted since start or the last reset.
    std::string RequestLog() const { return Get("/log"); }

private:
    static constexpr const char* kPython = "/usr/bin/python3";

    static std::filesystem::path ScriptPath()
    {
        std::filesystem::path script = std::filesystem::path(__FILE__).parent_path() / "http_test_server.py";
        if (std::filesystem::exists(script))
            return script;
        if (const char* source = std::getenv("QUILLFIN_SOURCE_DIR"))
            return std::filesystem::path(source) / "tests/support/http_test_server.py";
        return script;
    }

    // A proxy set in the environment would otherwise carry the tests' requests
    // to 127.0.0.1 away to another machine.
    static void KeepLoopbackOffProxies()
    {
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
        {
            const char* proxy = std::getenv(name);
            if (!proxy || !*proxy)
                continue;
            const char* old = std::getenv("no_proxy");
            std::string list = old && *old ? std::string(old) + "," : std::string();
            if (list.find("127.0.0.1") == std::string::npos)
                ::setenv("no_proxy", (list + "127.0.0.1,localhost").c_str(), 1);
            return;
        }
    }

    void Start(const std::vector<std::string>& inArguments)
    {
        KeepLoopbackOffProxies();
        for (std::size_t i = 0; i + 1 < inArguments.size(); ++i)
            if (inArguments[i] == "--tls-cert")
                mScheme = "https";

        int input[2];
        int output[2];
        // Close-on-exec, so that no other child inherits the pipe ends and keeps a
        // server alive after its owner has closed its end of stdin.
        if (::pipe2(input, O_CLOEXEC) != 0)
            throw std::runtime_error("HttpTestServer: pipe failed");
        if (::pipe2(output, O_CLOEXEC) != 0)
        {
            ::close(input[0]);
            ::close(input[1]);
            throw std::runtime_error("HttpTestServer: pipe failed");
        }
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
        ::posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
        // Nor may the server hold the test's own sockets (a client connection it
        // inherited would stay open after the test closed it).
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
            throw std::runtime_error("HttpTestServer: cannot start " + std::string(kPython));
        }

        std::string line;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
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
            const ssize_t n = ::read(output[0], &c, 1);
            if (n <= 0)
                break;
            line.push_back(c);
        }
        ::close(output[0]);
        const long port = std::strtol(line.c_str(), nullptr, 10);
        if (port <= 0 || port > 65535)
        {
            Stop();
            throw std::runtime_error("HttpTestServer: the server did not report its port");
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

    std::string RawExchange(const std::string& inRequest) const
    {
        std::string response;
        const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s < 0)
            return response;
        timeval timeout = {10, 0};
        ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
        ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_port = htons(mPort);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::send(s, inRequest.data(), inRequest.size(), MSG_NOSIGNAL) == ssize_t(inRequest.size()))
        {
            char buffer[16384];
            for (;;)
            {
                const ssize_t n = ::recv(s, buffer, sizeof buffer, 0);
                if (n > 0)
                    response.append(buffer, std::size_t(n));
                else if (n < 0 && errno == EINTR)
                    continue;
                else
                    break;
            }
        }
        ::close(s);
        return response;
    }

    pid_t mPid = -1;
    int mStdin = -1;
    std::uint16_t mPort = 0;
    std::string mScheme = "http";
};
} // namespace testing_support
