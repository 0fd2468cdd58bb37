#pragma once
// Network reachability: whether a host can be reached without first making a
// connection. Linux has no reachability service; the answer comes from the
// interface list (getifaddrs): a host is reachable when an interface other than
// loopback is up and running with an address. A loopback host (localhost,
// 127.0.0.0/8, ::1) is always reachable, so a machine with only loopback still
// grabs a site served on it and is never taken for offline.
//
// Tests describe the machine's interfaces with SetNetworkInterfaceLister.

#include "MacTypes.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The flags callers test: reachable, and a connection that must be made first.
inline constexpr UInt32 kSCNetworkReachabilityFlagsReachable = 1u << 1;
inline constexpr UInt32 kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2;
inline constexpr UInt32 kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16;

// One address of one interface, as getifaddrs lists them.
struct NetworkInterface
{
    std::string mName;
    unsigned int mFlags = 0; // IFF_UP, IFF_RUNNING, IFF_LOOPBACK, ...
    int mFamily = 0;         // AF_INET, AF_INET6; 0 (or another family) for no IP address
};

using NetworkInterfaceLister = std::function<std::vector<NetworkInterface>()>;

// The machine's interfaces (getifaddrs), or those the installed lister gives.
std::vector<NetworkInterface> ListNetworkInterfaces();
// Installs where the interface list comes from; an empty function restores
// getifaddrs. Returns the lister it replaces.
NetworkInterfaceLister SetNetworkInterfaceLister(NetworkInterfaceLister inLister);

// "localhost" (and names under ".localhost"), an IPv4 address in 127.0.0.0/8 in
// any form the resolver takes, or ::1; with or without brackets and ":port".
bool IsLoopbackHost(std::string_view inHost);
// An interface other than loopback is up and running with an IP address.
bool HasNetworkInterfaceUp(const std::vector<NetworkInterface>& inInterfaces);

class CNetworkReachability
{
public:
    // A target host, with or without ":port"; an empty host or "0.0.0.0" stands
    // for any address on the network.
    explicit CNetworkReachability(std::string_view inHost);

    // Reachable (and IsLocalAddress) for a loopback host; else reachable when an
    // interface is up, 0 when none is. The interface list is read again at most
    // once a second, since the crawl asks before every URL.
    UInt32 GetFlags() const;

private:
    std::string mHost;
    bool mLoopback;
    mutable bool mInterfaceUp = false;
    mutable std::chrono::steady_clock::time_point mCheckedAt{};
    mutable bool mChecked = false;
};
