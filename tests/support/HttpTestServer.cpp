/*
 * Starts the script http_test_server.py through the ScriptServer member and talks to it over plain
 * blocking sockets. The constructor turns the root folder and extra options into the script's
 * arguments, derives the URL scheme from them and adjusts the proxy environment first. Get builds
 * a request, RawExchange carries it over a connection of its own, and GetStats parses the text
 * that Get returns. Failures surface as empty strings or -1 counts, not as exceptions from these
 * calls.
 */
#include "HttpTestServer.h"

#include <cerrno>
#include <cstdlib>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace testing_support
{
namespace
{
std::vector<std::string> ServerArguments(const std::filesystem::path& inRoot,
                                         const std::vector<std::string>& inExtraArguments)
{
    std::vector<std::string> arguments;
    if (!inRoot.empty())
        arguments.insert(arguments.end(), {"--root", inRoot.string()});
    arguments.insert(arguments.end(), inExtraArguments.begin(), inExtraArguments.end());
    return arguments;
}

std::string SchemeOf(const std::vector<std::string>& inArguments)
{
    // The bound i + 1 makes the option count only when a value follows it: {"--tls-cert",
    // "cert.pem"} gives https, a lone "--tls-cert" gives http. It also copes with an empty list.
    for (std::size_t i = 0; i + 1 < inArguments.size(); ++i)
        if (inArguments[i] == "--tls-cert")
            return "https";
    return "http";
}

// A proxy set in the environment would otherwise carry the tests' requests to
// 127.0.0.1 away to another machine.
const std::vector<std::string>& KeepLoopbackOffProxies(const std::vector<std::string>& inArguments)
{
    for (const char* name :
         {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    {
        const char* proxy = std::getenv(name);
        if (!proxy || !*proxy)
            continue;
        const char* old = std::getenv("no_proxy");
        const std::string list = old && *old ? std::string(old) + "," : std::string();
        if (list.find("127.0.0.1") == std::string::npos)
            ::setenv("no_proxy", (list + "127.0.0.1,localhost").c_str(), 1);
        break;
    }
    // Handing the arguments back lets this run inside mServer's initializer, before the server is
    // constructed. The reference may be to a temporary, which lives until that initializer ends.
    return inArguments;
}
} // namespace

HttpTestServer::HttpTestServer(const std::filesystem::path& inRoot,
                               const std::vector<std::string>& inExtraArguments)
    : mScheme(SchemeOf(inExtraArguments)),
      mServer("http_test_server.py", KeepLoopbackOffProxies(ServerArguments(inRoot, inExtraArguments)),
              std::chrono::seconds(30))
{
}

std::string HttpTestServer::Get(std::string_view inPath) const
{
    // HTTP/1.0 without keep-alive: the server's closing of the connection marks the end of the
    // response. The status line is not looked at, so an error page's body is returned like any
    // other.
    const std::string response =
        RawExchange("GET " + std::string(inPath) + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    const std::size_t end = response.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : response.substr(end + 4);
}

HttpTestServer::Stats HttpTestServer::GetStats() const
{
    Stats stats;
    const std::string text = Get("/stats");
    const std::size_t connections = text.find("connections ");
    const std::size_t requests = text.find("requests ");
    // 12 and 9 are the lengths of "connections " and "requests ", so strtol starts at the digits.
    // A label not found leaves its count at -1, which tells a failed request from a true 0.
    if (connections != std::string::npos)
        stats.mConnections = std::strtol(text.c_str() + connections + 12, nullptr, 10);
    if (requests != std::string::npos)
        stats.mRequests = std::strtol(text.c_str() + requests + 9, nullptr, 10);
    return stats;
}

std::string HttpTestServer::RawExchange(const std::string& inRequest) const
{
    std::string response;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return response;
    // Ten seconds for each blocking send or receive, not for the whole exchange, so a silent
    // server can't hang a test.
    timeval timeout = {10, 0};
    ::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(s, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(Port());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // MSG_NOSIGNAL turns a closed peer into an error instead of a SIGPIPE that would end the test
    // program. A short send counts as failure and leaves the response empty.
    if (::connect(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(s, inRequest.data(), inRequest.size(), MSG_NOSIGNAL) == ssize_t(inRequest.size()))
    {
        char buffer[16384];
        for (;;)
        {
            // 0 is the server's close. A signal's interruption is retried; another error, the
            // time-out included, ends the loop and keeps the bytes received so far.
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
} // namespace testing_support
