/*
 * Runs a client TCP connection over a non-blocking socket, with TLS added on request. Connect
 * opens the socket and StartTLS may then wrap it, after which sending, receiving and discarding go
 * through the TLS session. Sends and receives try the transfer first and call AwaitSocket only
 * when it would block, so a deadline bounds the waiting. Failures leave through Fail as an
 * LException. A negative mSocket means closed, and Abort always drops session and socket together.
 */
#include "CTCPConnection.h"

#include "LException.h"
#include "SocketWaits.h"

#include <climits>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
// OpenSSL writes to the socket with write(), which raises SIGPIPE on a closed
// connection. The signal is blocked on this thread for the call and a SIGPIPE it
// raised is taken back, so a peer that hangs up ends a step with an error, not the program.
class SigpipeGuard
{
public:
    SigpipeGuard()
    {
        sigemptyset(&mPipe);
        sigaddset(&mPipe, SIGPIPE);
        ::pthread_sigmask(SIG_BLOCK, &mPipe, &mOld);
        sigset_t pending;
        sigemptyset(&pending);
        // Remembers a SIGPIPE that was already waiting before the guard, so that the destructor
        // leaves it for whoever it was meant for.
        mWasPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE);
    }
    ~SigpipeGuard()
    {
        sigset_t pending;
        sigemptyset(&pending);
        if (!mWasPending && ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE))
        {
            // The zero timeout makes this a poll, not a wait. The signal must be taken before the
            // old mask returns, or unblocking would deliver it and by default end the program.
            const timespec now = {0, 0};
            ::sigtimedwait(&mPipe, nullptr, &now);
        }
        ::pthread_sigmask(SIG_SETMASK, &mOld, nullptr);
    }
    SigpipeGuard(const SigpipeGuard&) = delete;
    SigpipeGuard& operator=(const SigpipeGuard&) = delete;

private:
    sigset_t mPipe;
    sigset_t mOld;
    bool mWasPending = false;
};

// Takes the oldest entry of this thread's OpenSSL error queue. Callers clear the queue before the
// OpenSSL step, so that the text describes that step and not an earlier failure.
std::string OpenSSLErrorText()
{
    const unsigned long error = ERR_get_error();
    if (error == 0)
        return "no further detail";
    char text[256];
    ERR_error_string_n(error, text, sizeof text);
    return text;
}

bool IsAddressLiteral(const std::string& inHost)
{
    in_addr v4;
    in6_addr v6;
    return ::inet_pton(AF_INET, inHost.c_str(), &v4) == 1 || ::inet_pton(AF_INET6, inHost.c_str(), &v6) == 1;
}

// Whole seconds are written as such: 1500 gives "1500 ms", 1000 "1 second" and 30000 "30 seconds".
std::string TimeoutText(std::chrono::milliseconds inTimeout)
{
    const auto ms = inTimeout.count();
    if (ms % 1000 != 0)
        return std::to_string(ms) + " ms";
    return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
}

// Bytes a hostile peer may push at us before a discard gives up and leaves the rest.
constexpr std::size_t kMaxDiscardBytes = 1 << 20;
} // namespace

// Owns both OpenSSL objects, either of which may still be null when a set-up fails halfway.
// Freeing the session does not close the socket, which stays Abort's task.
struct CTCPConnection::TLS
{
    ~TLS()
    {
        if (mSession)
            SSL_free(mSession);
        if (mContext)
            SSL_CTX_free(mContext);
    }
    SSL_CTX* mContext = nullptr;
    SSL* mSession = nullptr;
};

CTCPConnection::CTCPConnection(std::chrono::milliseconds inTimeout) : mTimeout(inTimeout) {}

CTCPConnection::~CTCPConnection()
{
    Abort();
}

// The file and line recorded are those of this helper, so inFunction is what tells which operation
// failed.
void CTCPConnection::Fail(SInt32 inCode, const std::string& inText, const char* inFunction) const
{
    throw LException(inCode, inFunction, __FILE__, __LINE__, inText);
}

// Returns only when the socket is ready; a timeout or a failed wait throws. Callers can therefore
// simply repeat their transfer afterwards.
void CTCPConnection::AwaitSocket(short inEvents, MonotonicClock::time_point inDeadline,
                                 const char* inFunction)
{
    int error = 0;
    const int ready = WaitForSocket(mSocket, inEvents, inDeadline, error);
    if (ready == 0)
        Fail(kTCPTimedOutErr, mHost + " did not answer within " + TimeoutText(mTimeout), inFunction);
    if (ready < 0)
        Fail(error, "waiting for " + mHost + " failed: " + std::strerror(error), inFunction);
}

void CTCPConnection::Connect(const std::string& inHost, std::uint16_t inPort)
{
    Abort();
    mHost = inHost;
    // One deadline covers the lookup and all the addresses tried, so running out of time on one
    // address ends the whole attempt.
    const auto deadline = NextDeadline();
    const ResolveResult resolved = ResolveHost(inHost, inPort, deadline);
    if (resolved.mTimedOut)
        Fail(kTCPTimedOutErr, "looking up " + inHost + " took longer than " + TimeoutText(mTimeout),
             __func__);
    // Lookup errors have their own numbering, apart from errno, hence gai_strerror and a code of
    // our own.
    if (resolved.mError != 0)
        Fail(kTCPHostNotFoundErr,
             "cannot find the address of " + inHost + ": " + ::gai_strerror(resolved.mError), __func__);

    // Reported as it stands only if there is no address to try; otherwise the error of the last
    // address that failed replaces it.
    int lastError = ECONNREFUSED;
    for (const addrinfo* address = resolved.mAddresses->mList; address; address = address->ai_next)
    {
        // Non-blocking, so that connect returns at once and the deadline governs the wait.
        // Close-on-exec keeps programs we start from inheriting the connection.
        const int s = ::socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                               address->ai_protocol);
        if (s < 0)
        {
            lastError = errno;
            continue;
        }
        if (::connect(s, address->ai_addr, address->ai_addrlen) != 0)
        {
            // An interrupted connect goes on in the background just like one in progress, so both
            // are waited for and not called again.
            if (errno != EINPROGRESS && errno != EINTR)
            {
                lastError = errno;
                ::close(s);
                continue;
            }
            int error = 0;
            const int ready = WaitForSocket(s, POLLOUT, deadline, error);
            if (ready == 0)
            {
                ::close(s);
                Fail(kTCPTimedOutErr,
                     "connecting to " + inHost + " port " + std::to_string(inPort) + " took longer than " +
                         TimeoutText(mTimeout),
                     __func__);
            }
            // Writable only means that the attempt is over, and a refused connection is writable
            // too; SO_ERROR tells how it ended. After a failed wait, error already holds the
            // reason and the socket is not asked.
            socklen_t length = sizeof error;
            if (ready > 0 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                error = errno;
            if (error != 0)
            {
                lastError = error;
                ::close(s);
                continue;
            }
        }
        // Stored only once connected, so an exception in the loop leaves the object closed.
        mSocket = s;
        break;
    }
    if (mSocket < 0)
        Fail(lastError,
             "cannot connect to " + inHost + " port " + std::to_string(inPort) + ": " +
                 std::strerror(lastError),
             __func__);
    // Commands and replies are short lines, each waited for: send them at once.
    const int on = 1;
    ::setsockopt(mSocket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void CTCPConnection::Send(std::string_view inBytes)
{
    Send(inBytes, NextDeadline());
}

// Returns once all the bytes are handed over, or throws; some may have gone out before an
// exception. The deadline covers the whole text, not each piece.
void CTCPConnection::Send(std::string_view inBytes, MonotonicClock::time_point inDeadline)
{
    if (mSocket < 0)
        Fail(ENOTCONN, "the connection is not open", __func__);
    if (!mTLS)
    {
        SendPlain(inBytes, inDeadline);
        return;
    }
    SigpipeGuard guard;
    while (!inBytes.empty())
    {
        ERR_clear_error();
        // SSL_write takes an int length, so a longer text goes out in several rounds.
        const int chunk = inBytes.size() > std::size_t(INT_MAX) ? INT_MAX : int(inBytes.size());
        const int n = SSL_write(mTLS->mSession, inBytes.data(), chunk);
        if (n > 0)
        {
            inBytes.remove_prefix(std::size_t(n));
            continue;
        }
        switch (SSL_get_error(mTLS->mSession, n))
        {
        // TLS may have to read before it can write, so the direction to wait for comes from
        // OpenSSL, not from the call made. inBytes is unchanged here, so the next round repeats
        // the same write, as OpenSSL requires.
        case SSL_ERROR_WANT_READ:
            AwaitSocket(POLLIN, inDeadline, __func__);
            break;
        case SSL_ERROR_WANT_WRITE:
            AwaitSocket(POLLOUT, inDeadline, __func__);
            break;
        // Fail always throws, so control does not run on into the next case.
        case SSL_ERROR_ZERO_RETURN:
            Fail(kTCPClosedErr, mHost + " closed the connection", __func__);
        case SSL_ERROR_SYSCALL:
            Fail(kTCPClosedErr, mHost + " closed the connection while we were sending", __func__);
        default:
            Fail(kTCPTLSErr, "sending over TLS to " + mHost + " failed: " + OpenSSLErrorText(), __func__);
        }
    }
}

void CTCPConnection::SendPlain(std::string_view inBytes, MonotonicClock::time_point inDeadline)
{
    while (!inBytes.empty())
    {
        // MSG_NOSIGNAL turns a closed connection into EPIPE without a signal, so the plain path
        // needs no SigpipeGuard.
        const ssize_t n = ::send(mSocket, inBytes.data(), inBytes.size(), MSG_NOSIGNAL);
        if (n > 0)
        {
            inBytes.remove_prefix(std::size_t(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
        {
            AwaitSocket(POLLOUT, inDeadline, __func__);
            continue;
        }
        // A result of 0 sets no errno, so it is treated as a broken connection instead of reading
        // a stale value.
        const int error = n < 0 ? errno : EPIPE;
        if (error == EPIPE || error == ECONNRESET)
            Fail(kTCPClosedErr, mHost + " closed the connection while we were sending", __func__);
        Fail(error, "sending to " + mHost + " failed: " + std::strerror(error), __func__);
    }
}

// Returns as soon as some bytes are there, from 1 up to inCapacity, so callers must loop for more.
// A peer's close is an exception, not a count of 0.
std::size_t CTCPConnection::Receive(char* outBuffer, std::size_t inCapacity,
                                    MonotonicClock::time_point inDeadline)
{
    if (mSocket < 0)
        Fail(ENOTCONN, "the connection is not open", __func__);
    // Answered before any read, because recv with no room also returns 0, which ReceivePlain takes
    // for a close.
    if (inCapacity == 0)
        return 0;
    if (!mTLS)
        return ReceivePlain(outBuffer, inCapacity, inDeadline);
    SigpipeGuard guard;
    for (;;)
    {
        ERR_clear_error();
        const int chunk = inCapacity > std::size_t(INT_MAX) ? INT_MAX : int(inCapacity);
        // Read before waiting: the session may hold decrypted bytes already taken off the socket,
        // and poll would not report those.
        const int n = SSL_read(mTLS->mSession, outBuffer, chunk);
        if (n > 0)
            return std::size_t(n);
        switch (SSL_get_error(mTLS->mSession, n))
        {
        case SSL_ERROR_WANT_READ:
            AwaitSocket(POLLIN, inDeadline, __func__);
            break;
        case SSL_ERROR_WANT_WRITE:
            AwaitSocket(POLLOUT, inDeadline, __func__);
            break;
        case SSL_ERROR_ZERO_RETURN:
        case SSL_ERROR_SYSCALL:
            Fail(kTCPClosedErr, mHost + " closed the connection", __func__);
        default:
            Fail(kTCPTLSErr, "receiving over TLS from " + mHost + " failed: " + OpenSSLErrorText(), __func__);
        }
    }
}

std::size_t CTCPConnection::ReceivePlain(char* outBuffer, std::size_t inCapacity,
                                         MonotonicClock::time_point inDeadline)
{
    for (;;)
    {
        const ssize_t n = ::recv(mSocket, outBuffer, inCapacity, 0);
        if (n > 0)
            return std::size_t(n);
        if (n == 0)
            Fail(kTCPClosedErr, mHost + " closed the connection", __func__);
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
        {
            AwaitSocket(POLLIN, inDeadline, __func__);
            continue;
        }
        const int error = errno;
        if (error == ECONNRESET)
            Fail(kTCPClosedErr, mHost + " reset the connection", __func__);
        Fail(error, "receiving from " + mHost + " failed: " + std::strerror(error), __func__);
    }
}

// Drops what has already arrived without waiting for more. Errors end the loop quietly and are
// left for the next send or receive to report.
void CTCPConnection::DiscardPending()
{
    if (mSocket < 0)
        return;
    char buffer[4096];
    std::size_t dropped = 0;
    if (mTLS)
    {
        SigpipeGuard guard;
        // Tested before each read, so the total can pass the limit of 1,048,576 bytes by at most
        // one buffer less a byte.
        while (dropped < kMaxDiscardBytes)
        {
            ERR_clear_error();
            const int n = SSL_read(mTLS->mSession, buffer, sizeof buffer);
            if (n <= 0)
                break; // nothing waiting (the socket would block), or an error the next step meets
            dropped += std::size_t(n);
        }
        ERR_clear_error();
        return;
    }
    while (dropped < kMaxDiscardBytes)
    {
        const ssize_t n = ::recv(mSocket, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0)
            dropped += std::size_t(n);
        else if (n < 0 && errno == EINTR)
            continue;
        else
            break;
    }
}

// Needs an open connection that is not yet secure. The session stays in a local until the
// handshake has succeeded, so a failure frees it and IsSecure turns true only after the
// certificate check.
void CTCPConnection::StartTLS(const std::string& inHost, const std::string& inCAFile)
{
    if (mSocket < 0)
        Fail(ENOTCONN, "the connection is not open", __func__);
    if (mTLS)
        Fail(kTCPTLSErr, "the connection to " + mHost + " is already secure", __func__);
    auto tls = std::make_unique<TLS>();
    ERR_clear_error();
    tls->mContext = SSL_CTX_new(TLS_client_method());
    if (!tls->mContext)
        Fail(kTCPTLSErr, "cannot set up TLS: " + OpenSSLErrorText(), __func__);
    SSL_CTX_set_min_proto_version(tls->mContext, TLS1_2_VERSION);
    // With this mode a certificate that fails the check ends the handshake; the null callback
    // leaves OpenSSL's verdict as it is.
    SSL_CTX_set_verify(tls->mContext, SSL_VERIFY_PEER, nullptr);
    // A given file is used instead of the system's authorities, not in addition to them.
    if (!inCAFile.empty())
    {
        if (SSL_CTX_load_verify_locations(tls->mContext, inCAFile.c_str(), nullptr) != 1)
            Fail(kTCPTLSErr,
                 "cannot read the certificate authorities in " + inCAFile + ": " + OpenSSLErrorText(),
                 __func__);
    }
    else if (SSL_CTX_set_default_verify_paths(tls->mContext) != 1)
    {
        Fail(kTCPTLSErr, "cannot read the system's certificate authorities: " + OpenSSLErrorText(), __func__);
    }
    tls->mSession = SSL_new(tls->mContext);
    if (!tls->mSession || SSL_set_fd(tls->mSession, mSocket) != 1)
        Fail(kTCPTLSErr, "cannot set up TLS: " + OpenSSLErrorText(), __func__);
    // Lets a repeated write come from another buffer address, as long as the contents are the
    // same.
    SSL_set_mode(tls->mSession, SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    // The certificate must name the host we dialled: its address for a literal,
    // else its name (also sent as the server name, for servers with several).
    if (IsAddressLiteral(inHost))
    {
        if (X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(tls->mSession), inHost.c_str()) != 1)
            Fail(kTCPTLSErr, "cannot check certificates against " + inHost, __func__);
    }
    else if (SSL_set1_host(tls->mSession, inHost.c_str()) != 1 ||
             SSL_set_tlsext_host_name(tls->mSession, inHost.c_str()) != 1)
    {
        Fail(kTCPTLSErr, "cannot check certificates against " + inHost, __func__);
    }

    // Covers the whole handshake with its several exchanges, not each wait.
    const auto deadline = NextDeadline();
    SigpipeGuard guard;
    for (;;)
    {
        ERR_clear_error();
        const int result = SSL_connect(tls->mSession);
        if (result == 1)
            break;
        const int error = SSL_get_error(tls->mSession, result);
        if (error == SSL_ERROR_WANT_READ)
        {
            AwaitSocket(POLLIN, deadline, __func__);
            continue;
        }
        if (error == SSL_ERROR_WANT_WRITE)
        {
            AwaitSocket(POLLOUT, deadline, __func__);
            continue;
        }
        // Asked first because it names the actual reason, such as an expired certificate, where
        // the error queue only says that verification failed.
        const long verified = SSL_get_verify_result(tls->mSession);
        if (verified != X509_V_OK)
            Fail(kTCPTLSErr,
                 "the certificate of " + inHost +
                     " is not trusted: " + X509_verify_cert_error_string(verified),
                 __func__);
        Fail(kTCPTLSErr, "the TLS handshake with " + inHost + " failed: " + OpenSSLErrorText(), __func__);
    }
    mTLS = std::move(tls);
}

bool CTCPConnection::IsSecure() const
{
    return mTLS != nullptr;
}

// Judges by the address the socket is really connected to, not by the host name given. A closed
// connection or a failed query counts as not loopback.
bool CTCPConnection::PeerIsLoopback() const
{
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    if (mSocket < 0 || ::getpeername(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return false;
    if (address.ss_family == AF_INET)
    {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        // In host order the first number of the address is the top byte: 0x7F000001 >> 24 is 127,
        // so the whole 127 block matches.
        return (ntohl(v4->sin_addr.s_addr) >> 24) == 127;
    }
    if (address.ss_family == AF_INET6)
    {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
        // A mapped IPv4 address sits in bytes 12 to 15, so byte 12 is its first number.
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    }
    return false;
}

// Gives this end's address in the bracketed form SMTP uses in place of a host name, with the IPv6:
// prefix where needed. If the address cannot be had, the loopback literal stands in.
std::string CTCPConnection::LocalAddressLiteral() const
{
    sockaddr_storage address = {};
    socklen_t length = sizeof address;
    char text[INET6_ADDRSTRLEN] = {};
    if (mSocket < 0 || ::getsockname(mSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        return "[127.0.0.1]";
    if (address.ss_family == AF_INET6)
    {
        const in6_addr& v6 = reinterpret_cast<const sockaddr_in6*>(&address)->sin6_addr;
        // An IPv4 connection over an IPv6 socket is written as plain IPv4, without the prefix.
        if (IN6_IS_ADDR_V4MAPPED(&v6))
        {
            ::inet_ntop(AF_INET, &v6.s6_addr[12], text, sizeof text);
            return std::string("[") + text + "]";
        }
        ::inet_ntop(AF_INET6, &v6, text, sizeof text);
        return std::string("[IPv6:") + text + "]";
    }
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&address)->sin_addr, text, sizeof text);
    return std::string("[") + text + "]";
}

// The polite ending: the alert must go out before Abort frees the session and closes the socket it
// is written to.
void CTCPConnection::Close()
{
    if (mTLS && mSocket >= 0)
    {
        // One close alert, not waited for: the peer may already be gone.
        SigpipeGuard guard;
        ERR_clear_error();
        SSL_shutdown(mTLS->mSession);
        ERR_clear_error();
    }
    Abort();
}

// Sends no close alert. Setting mSocket to -1 makes repeated calls harmless, as when the
// destructor follows Close; closing the old number twice could hit a descriptor opened since.
void CTCPConnection::Abort()
{
    mTLS.reset();
    if (mSocket >= 0)
    {
        ::close(mSocket);
        mSocket = -1;
    }
}
