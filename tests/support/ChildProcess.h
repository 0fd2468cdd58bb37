#pragma once
// ChildProcess: the one way tests start another program (the test servers, the
// link checker, the program under test, helper tools, daemons). The program is
// started with posix_spawn and an argument list, never a shell; the child gets
// no descriptor of the test's beyond its three standard streams, so it never
// holds a test's socket or pipe open. The destructor stops a child that still
// runs (input closed, SIGTERM, reaped), so no test leaves one behind.
//
//   ChildProcess server({"/usr/bin/python3", "-u", script}, {.mStdin = ChildStream::Pipe(),
//                                                            .mStdout = ChildStream::Pipe()});
//   const std::string port = server.ReadLine(std::chrono::seconds(30));
//   ...
//   ChildProcess tool({"/usr/bin/env"}, {.mStdout = ChildStream::File(folder / "out.txt")});
//   EXPECT_EQ(tool.Wait(), 0);
//
// Waiting blocks the calling thread: a test that holds the cooperative threads'
// run token gives it up around the wait (RunWithoutToken).

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h> // pid_t

namespace testing_support
{
// Where one standard stream of a child goes.
class ChildStream
{
public:
    enum class EKind
    {
        kInherit, // the test's own
        kNull,    // /dev/null
        kPipe,    // a pipe this object holds the other end of
        kFile,    // a file, created or emptied (mode 0600)
        kStdout,  // standard error only: wherever standard output goes
    };
    static ChildStream Inherit() { return ChildStream(EKind::kInherit); }
    static ChildStream Null() { return ChildStream(EKind::kNull); }
    static ChildStream Pipe() { return ChildStream(EKind::kPipe); }
    static ChildStream File(std::filesystem::path inPath)
    {
        return ChildStream(EKind::kFile, std::move(inPath));
    }
    static ChildStream SameAsStdout() { return ChildStream(EKind::kStdout); }

    EKind Kind() const { return mKind; }
    const std::filesystem::path& Path() const { return mPath; }

private:
    explicit ChildStream(EKind inKind, std::filesystem::path inPath = {})
        : mKind(inKind), mPath(std::move(inPath))
    {
    }
    EKind mKind;
    std::filesystem::path mPath;
};

struct ChildOptions
{
    ChildStream mStdin = ChildStream::Null();
    ChildStream mStdout = ChildStream::Inherit();
    ChildStream mStderr = ChildStream::Inherit();
    // The program (the first argument) is looked up in PATH unless it holds a "/".
    bool mSearchPath = false;
    // "NAME=value" entries; the test's own environment when not given.
    std::optional<std::vector<std::string>> mEnvironment = std::nullopt;
    // A descriptor of the test's that becomes the child's standard input
    // (instead of mStdin); it stays open here.
    int mStdinDescriptor = -1;
};

class ChildProcess
{
public:
    // Starts the program inArguments[0] with the arguments; Started tells whether it runs.
    explicit ChildProcess(const std::vector<std::string>& inArguments, const ChildOptions& inOptions = {});
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ChildProcess(ChildProcess&& ioOther) noexcept;
    ChildProcess& operator=(ChildProcess&& ioOther) noexcept;

    bool Started() const { return mPid > 0; }
    pid_t Pid() const { return mPid; }

    // ---- the pipes (mStdin / mStdout given as ChildStream::Pipe())
    // Writes all of inBytes to the child's input; false when it cannot.
    bool WriteInput(std::string_view inBytes);
    // Ends the child's input: a child that reads to its end goes on or stops.
    void CloseInput();
    // One line of the child's output without its "\n"; nullopt when the output
    // ends or no whole line comes within inTimeout.
    std::optional<std::string> ReadLine(std::chrono::milliseconds inTimeout);
    // All the child's output up to its end (the child closing it or ending).
    std::string ReadAll();
    // Stops reading: what the child writes later fails (EPIPE) instead of filling the pipe.
    void CloseOutput();

    // ---- the end
    // The exit status, or 128 + the signal that ended the child; nullopt while
    // it runs after inTimeout (it is left running), -1 when it never started.
    std::optional<int> Wait(std::chrono::milliseconds inTimeout);
    // Waits for the end however long it takes.
    int Wait();
    // Sends a signal to a running child.
    void Signal(int inSignal) const;
    // Closes the input, sends SIGTERM (SIGKILL after inGrace) and reaps the
    // child; its status as Wait gives it. Nothing happens for a child that ended.
    int Stop(std::chrono::milliseconds inGrace = std::chrono::seconds(10));

private:
    void Release();

    pid_t mPid = -1;
    int mPidDescriptor = -1; // pidfd: waits with a time-out
    int mInput = -1;         // our end of the child's stdin pipe
    int mOutput = -1;        // our end of the child's stdout pipe
    std::string mPending;    // output read past the last line handed out
    bool mEnded = false;
    int mStatus = -1;
};

// Runs the program to its end with no input; its status as ChildProcess::Wait
// gives it (-1 when it cannot start). When outOutput is given, it gets the
// program's standard output.
int RunChild(const std::vector<std::string>& inArguments, const ChildOptions& inOptions = {},
             std::string* outOutput = nullptr);

// A file of tests/support (a script, a fixture), found beside this source or
// under QUILLFIN_SOURCE_DIR when the build tree has moved.
std::filesystem::path SupportFile(std::string_view inName);
} // namespace testing_support
