#pragma once
// Connections, host names and TLS sessions kept for a series of transfers (one
// crawl), so that the next request to a host reuses the open connection even
// when each transfer runs on its own thread. libcurl does not support shared
// connections in transfers that overlap, so the share is lent to one transfer
// at a time; a transfer that finds it lent runs with a connection of its own.
// The share must outlive every CCurlEasy that used it.

#include <memory>

class CCurlShare
{
public:
    CCurlShare();
    ~CCurlShare();
    CCurlShare(const CCurlShare&) = delete;
    CCurlShare& operator=(const CCurlShare&) = delete;

    bool IsValid() const;

private:
    friend class CCurlEasy;
    // Attaches the share to an easy handle (libcurl's CURL*) unless another
    // transfer holds it; true when attached. Any thread.
    bool Lend(void* inEasyHandle);
    // Called after the borrowing easy handle has been cleaned up.
    void GiveBack();

    struct Impl;
    std::unique_ptr<Impl> mImpl;
};
