/*
 * Builds the python3 command line, starts the child, and holds the constructor until the first
 * output line has given a port, so a constructed object has one from 1 to 65535.
 */
#include "ScriptServer.h"

#include <cstdlib>
#include <stdexcept>

namespace testing_support
{
namespace
{
std::vector<std::string> ServerArguments(std::string_view inScript,
                                         const std::vector<std::string>& inArguments)
{
    // The -u switch turns off Python's output buffering; otherwise the port line could sit in the
    // buffer while the constructor waits for it.
    std::vector<std::string> arguments = {"/usr/bin/python3", "-u", SupportFile(inScript).string(),
                                          "--exit-on-stdin-eof"};
    arguments.insert(arguments.end(), inArguments.begin(), inArguments.end());
    return arguments;
}
} // namespace

ScriptServer::ScriptServer(std::string_view inScript, const std::vector<std::string>& inArguments,
                           std::chrono::seconds inTimeout)
    : mChild(ServerArguments(inScript, inArguments),
             ChildOptions{.mStdin = ChildStream::Pipe(), .mStdout = ChildStream::Pipe()})
{
    if (!mChild.Started())
        throw std::runtime_error(std::string(inScript) + ": cannot start /usr/bin/python3");
    const std::optional<std::string> line = mChild.ReadLine(inTimeout);
    mChild.CloseOutput();
    // A timed-out read or a line without a leading number becomes 0, so one range check covers
    // these and values such as 70000.
    const long port = line ? std::strtol(line->c_str(), nullptr, 10) : 0;
    if (port <= 0 || port > 65535)
    {
        mChild.Stop();
        throw std::runtime_error(std::string(inScript) + ": the server did not report its port");
    }
    mPort = std::uint16_t(port);
}
} // namespace testing_support
