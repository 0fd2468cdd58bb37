#pragma once
// A scripted SMTP peer for what a real server will not do on demand (a refusing
// greeting, silence, a connection dropped in the middle of DATA, chosen
// multi-line replies): it listens on 127.0.0.1 (port 0, read back), takes one
// connection and plays its script on a thread of its own, recording every line
// it receives. Every wait of the peer has a deadline, and the destructor ends it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testing_support
{
class ScriptedSmtpPeer
{
public:
    struct Step
    {
        enum Kind
        {
            kSay,            // send mText as it is (CR LF included by the script)
            kReadLine,       // read one line and record it without its line end
            kReadData,       // read up to and including "\r\n.\r\n"; recorded whole
            kDropAfterBytes, // read mCount bytes, then drop the connection
            kHang,           // send nothing until the client closes
            kClose,          // close the connection
        };
        Kind mKind;
        std::string mText;
        std::size_t mCount = 0;
    };
    static Step Say(std::string inText) { return {Step::kSay, std::move(inText)}; }
    static Step ReadLine() { return {Step::kReadLine, {}}; }
    static Step ReadData() { return {Step::kReadData, {}}; }
    static Step DropAfterBytes(std::size_t inCount) { return {Step::kDropAfterBytes, {}, inCount}; }
    static Step Hang() { return {Step::kHang, {}}; }
    static Step Close() { return {Step::kClose, {}}; }

    explicit ScriptedSmtpPeer(std::vector<Step> inScript) : mScript(std::move(inScript))
    {
        mListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (mListener < 0 || ::bind(mListener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(mListener, 4) != 0 ||
            ::getsockname(mListener, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
            ::pipe2(mStop, O_CLOEXEC) != 0)
            throw std::runtime_error("ScriptedSmtpPeer: cannot listen");
        mPort = ntohs(address.sin_port);
        mThread = std::thread([this] { Serve(); });
    }
    ~ScriptedSmtpPeer()
    {
        const char stop = 1;
        (void)!::write(mStop[1], &stop, 1);
        mThread.join();
        ::close(mListener);
        ::close(mStop[0]);
        ::close(mStop[1]);
    }
    ScriptedSmtpPeer(const ScriptedSmtpPeer&) = delete;
    ScriptedSmtpPeer& operator=(const ScriptedSmtpPeer&) = delete;

    std::uint16_t Port() const { return mPort; }
    bool Accepted() const { return mAccepted.load(); }
    bool Finished() const { return mFinished.load(); }
    // What was received so far: one entry per line read, one per DATA block.
    std::vector<std::string> Received() const
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mReceived;
    }

private:
    static constexpr auto kStepTimeout = std::chrono::seconds(20);

    // Waits for the socket or the stop pipe; false when stopped or at the deadline.
    bool Await(int inSocket, short inEvents, std::chrono::steady_clock::time_point inDeadline) const
    {
        for (;;)
        {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  inDeadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0)
                return false;
            pollfd waits[2] = {{inSocket, inEvents, 0}, {mStop[0], POLLIN, 0}};
            const int ready = ::poll(waits, 2, int(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0 || waits[1].revents)
                return false;
            return true;
        }
    }

    // Reads more into mBuffer; false when the client closed, the peer was stopped or time ran out.
    bool ReadMore(int inSocket, std::chrono::steady_clock::time_point inDeadline)
    {
        if (!Await(inSocket, POLLIN, inDeadline))
            return false;
        char chunk[4096];
        const ssize_t n = ::recv(inSocket, chunk, sizeof chunk, 0);
        if (n <= 0)
            return false;
        mBuffer.append(chunk, std::size_t(n));
        return true;
    }

    void Record(std::string inText)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mReceived.push_back(std::move(inText));
    }

    void Serve()
    {
        if (!Await(mListener, POLLIN, std::chrono::steady_clock::now() + kStepTimeout))
        {
            mFinished = true;
            return;
        }
        const int client = ::accept4(mListener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
        {
            mFinished = true;
            return;
        }
        mAccepted = true;
        for (const Step& step : mScript)
            if (!Play(client, step))
                break;
        ::close(client);
        mFinished = true;
    }

    bool Play(int inClient, const Step& inStep)
    {
        const auto deadline = std::chrono::steady_clock::now() + kStepTimeout;
        switch (inStep.mKind)
        {
        case Step::kSay:
            return ::send(inClient, inStep.mText.data(), inStep.mText.size(), MSG_NOSIGNAL) ==
                   ssize_t(inStep.mText.size());
        case Step::kReadLine:
            for (;;)
            {
                const std::size_t end = mBuffer.find("\r\n");
                if (end != std::string::npos)
                {
                    Record(mBuffer.substr(0, end));
                    mBuffer.erase(0, end + 2);
                    return true;
                }
                if (!ReadMore(inClient, deadline))
                    return false;
            }
        case Step::kReadData:
            for (;;)
            {
                const std::size_t end = mBuffer.find("\r\n.\r\n");
                if (end != std::string::npos)
                {
                    Record(mBuffer.substr(0, end + 5));
                    mBuffer.erase(0, end + 5);
                    return true;
                }
                if (!ReadMore(inClient, deadline))
                    return false;
            }
        case Step::kDropAfterBytes:
            while (mBuffer.size() < inStep.mCount)
                if (!ReadMore(inClient, deadline))
                    break;
            Record(mBuffer);
            mBuffer.clear();
            return false; // the connection is dropped here
        case Step::kHang:
            while (ReadMore(inClient, deadline))
                mBuffer.clear();
            return false;
        case Step::kClose:
            return false;
        }
        return false;
    }

    std::vector<Step> mScript;
    int mListener = -1;
    int mStop[2] = {-1, -1};
    std::uint16_t mPort = 0;
    std::thread mThread;
    std::string mBuffer;
    mutable std::mutex mMutex;
    std::vector<std::string> mReceived;
    std::atomic<bool> mAccepted{false};
    std::atomic<bool> mFinished{false};
};
} // namespace testing_support
