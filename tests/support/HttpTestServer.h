#pragma once
// Runs tests/support/http_test_server.py (its routes are listed at the top of
// that script) on 127.0.0.1 for the life of one object (see ScriptServer.h):
// the constructor starts it and reads the chosen port; the destructor stops it.

#include "ScriptServer.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// Kept for the tests that reach them through this header.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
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
                            const std::vector<std::string>& inExtraArguments = {});

    std::uint16_t Port() const { return mServer.Port(); }
    // "http://127.0.0.1:PORT" (or https when the server was given a certificate).
    std::string BaseURL() const { return mScheme + "://127.0.0.1:" + std::to_string(Port()); }
    // inPath begins with "/".
    std::string URL(std::string_view inPath) const { return BaseURL() + std::string(inPath); }

    // An HTTP/1.0 GET over a socket of its own, independent of the code under test
    // (plain HTTP only); the body, or "" when the request failed.
    std::string Get(std::string_view inPath) const;

    struct Stats
    {
        long mConnections = -1;
        long mRequests = -1;
    };
    // Connections and requests counted since start or the last ResetStats (see /stats).
    Stats GetStats() const;
    void ResetStats() const { Get("/stats/reset"); }
    // The "METHOD target" lines of the requests counted since start or the last reset.
    std::string RequestLog() const { return Get("/log"); }

private:
    std::string RawExchange(const std::string& inRequest) const;

    std::string mScheme;
    ScriptServer mServer;
};
} // namespace testing_support
