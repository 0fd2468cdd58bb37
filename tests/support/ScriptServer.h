#pragma once
// ScriptServer: one of the test servers of tests/support (http_test_server.py,
// smtp_test_server.py) run by Debian's python3 on 127.0.0.1 for the life of one
// object. The script is started with "--exit-on-stdin-eof" and an argument list,
// and tells the port it listens on in its first line of output; the destructor
// closes its input and stops it. The server also ends by itself when the test
// dies, since it watches the pipe on its standard input.

#include "ChildProcess.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support
{
class ScriptServer
{
public:
    // Throws std::runtime_error (naming the script) when the server cannot start
    // or does not tell its port within inTimeout.
    ScriptServer(std::string_view inScript, const std::vector<std::string>& inArguments,
                 std::chrono::seconds inTimeout);

    std::uint16_t Port() const { return mPort; }

private:
    ChildProcess mChild;
    std::uint16_t mPort = 0;
};
} // namespace testing_support
