#pragma once
// CTCPConnection: one TCP connection to a server, used by one thread at a time.
//
// Every step is bounded: connecting (name resolution included) and each send or
// receive end by a deadline. While a step waits, a cooperative thread gives the
// run token up (see SocketWaits.h), so the other threads run and the caller runs
// again as soon as the socket is ready.
//
// StartTLS turns the open connection into a TLS one (the STARTTLS upgrade of
// mail servers): the server's certificate must chain to a trusted authority (the
// system's, or only those of a CA file when one is given) and name the host that
// was dialled; anything else fails the upgrade. TLS 1.2 is the least accepted.
//
// Failures throw LException whose code is the OS error (errno) of what went
// wrong and whose text says it in words; the codes callers tell apart are below.
// The object closes its socket when destroyed.

#include "MacTypes.h"
#include "TickClock.h"

#include <cerrno>
#include <chrono>
#include <cstddef> // size_t
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Transport failure codes (errno values).
inline constexpr SInt32 kTCPTimedOutErr = ETIMEDOUT;        // a step passed its deadline
inline constexpr SInt32 kTCPRefusedErr = ECONNREFUSED;      // nothing listens on that port
inline constexpr SInt32 kTCPClosedErr = ECONNRESET;         // the peer closed or reset the connection
inline constexpr SInt32 kTCPHostNotFoundErr = EHOSTUNREACH; // the name has no address
inline constexpr SInt32 kTCPTLSErr = EPROTO;                // the TLS handshake or its certificate failed

class CTCPConnection
{
public:
    // inTimeout bounds each step that the caller does not give a deadline.
    explicit CTCPConnection(std::chrono::milliseconds inTimeout);
    ~CTCPConnection();
    CTCPConnection(const CTCPConnection&) = delete;
    CTCPConnection& operator=(const CTCPConnection&) = delete;

    std::chrono::milliseconds Timeout() const { return mTimeout; }
    // Now plus the time-out: the deadline of one step.
    MonotonicClock::time_point NextDeadline() const { return MonotonicClock::now() + mTimeout; }

    // Resolves the host and connects to the first of its addresses that answers,
    // all within one time-out.
    void Connect(const std::string& inHost, std::uint16_t inPort);
    bool IsOpen() const { return mSocket >= 0; }

    // Sends every byte by the deadline.
    void Send(std::string_view inBytes);
    void Send(std::string_view inBytes, MonotonicClock::time_point inDeadline);
    // Waits for data until the deadline and puts what has arrived, at least one
    // byte and at most inCapacity, into outBuffer; returns the count.
    std::size_t Receive(char* outBuffer, std::size_t inCapacity, MonotonicClock::time_point inDeadline);
    // Reads and drops whatever has already arrived, without waiting.
    void DiscardPending();

    // Upgrades the open connection to TLS, verifying the server's certificate
    // against inHost (a name or an address literal). inCAFile: the only
    // authorities trusted; empty for the system's.
    void StartTLS(const std::string& inHost, const std::string& inCAFile);
    bool IsSecure() const;

    // The peer is this machine (127.0.0.0/8, ::1 or an IPv4-mapped loopback).
    bool PeerIsLoopback() const;
    // This end's address as an address literal: "[192.0.2.1]" or "[IPv6:2001:db8::1]".
    std::string LocalAddressLiteral() const;

    // Ends the connection in order (a TLS close alert first, without waiting).
    void Close();
    // Drops the connection at once.
    void Abort();

private:
    struct TLS;
    [[noreturn]] void Fail(SInt32 inCode, const std::string& inText, const char* inFunction) const;
    void AwaitSocket(short inEvents, MonotonicClock::time_point inDeadline, const char* inFunction);
    std::size_t ReceivePlain(char* outBuffer, std::size_t inCapacity, MonotonicClock::time_point inDeadline);
    void SendPlain(std::string_view inBytes, MonotonicClock::time_point inDeadline);

    std::chrono::milliseconds mTimeout;
    int mSocket = -1;
    std::string mHost;
    std::unique_ptr<TLS> mTLS;
};
