/*
 * Judges reachability from the list of network interfaces, without contacting the host. A
 * CNetworkReachability settles at construction whether its host is loopback; for other hosts
 * GetFlags lists the interfaces and caches the verdict briefly. The list comes from a replaceable
 * lister shared by the whole process and guarded by a mutex.
 */
#include "NetworkReachability.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <utility>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "AsciiText.h"

namespace
{
std::mutex sListerMutex;
NetworkInterfaceLister sLister;

std::vector<NetworkInterface> SystemInterfaces()
{
    std::vector<NetworkInterface> interfaces;
    ifaddrs* list = nullptr;
    // A failure gives an empty list, which HasNetworkInterfaceUp reads as no network.
    if (::getifaddrs(&list) != 0)
        return interfaces;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next)
    {
        NetworkInterface item;
        item.mName = entry->ifa_name ? entry->ifa_name : "";
        item.mFlags = entry->ifa_flags;
        // An entry may have no address; family 0 then keeps it from counting as an IP interface.
        item.mFamily = entry->ifa_addr ? entry->ifa_addr->sa_family : 0;
        interfaces.push_back(std::move(item));
    }
    ::freeifaddrs(list);
    return interfaces;
}

// The host without brackets, ":port" and a final dot, in lower case.
std::string BareHost(std::string_view inHost)
{
    std::string host(inHost);
    if (!host.empty() && host.front() == '[')
    {
        const std::size_t close = host.find(']');
        // "[::1]:80" becomes "::1": the closing bracket is at 4, so 3 characters are taken from
        // position 1.
        host = host.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    }
    else if (std::count(host.begin(), host.end(), ':') == 1)
    {
        // Just one colon means a port follows; an IPv6 address without brackets has more and is
        // left whole.
        host.erase(host.find(':'));
    }
    if (!host.empty() && host.back() == '.')
        host.pop_back();
    std::transform(host.begin(), host.end(), host.begin(), AsciiToLower);
    return host;
}
} // namespace

std::vector<NetworkInterface> ListNetworkInterfaces()
{
    NetworkInterfaceLister lister;
    {
        std::lock_guard lock(sListerMutex);
        // Copied under the lock but called outside it, so a lister may itself call
        // SetNetworkInterfaceLister without deadlock.
        lister = sLister;
    }
    return lister ? lister() : SystemInterfaces();
}

NetworkInterfaceLister SetNetworkInterfaceLister(NetworkInterfaceLister inLister)
{
    std::lock_guard lock(sListerMutex);
    return std::exchange(sLister, std::move(inLister));
}

bool IsLoopbackHost(std::string_view inHost)
{
    const std::string host = BareHost(inHost);
    if (host == "localhost" || host.ends_with(".localhost"))
        return true;
    // inet_aton takes the forms a resolver does ("127.1", "2130706433").
    in_addr v4{};
    // "127.1" parses to 0x7F000001, whose top byte is 127.
    if (host.find(':') == std::string::npos && ::inet_aton(host.c_str(), &v4) != 0)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (::inet_pton(AF_INET6, host.c_str(), &v6) == 1)
        return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
    return false;
}

bool HasNetworkInterfaceUp(const std::vector<NetworkInterface>& inInterfaces)
{
    // One entry must pass all three tests; flags and address are not combined across entries.
    return std::any_of(inInterfaces.begin(), inInterfaces.end(),
                       [](const NetworkInterface& item)
                       {
                           const unsigned int upAndRunning = IFF_UP | IFF_RUNNING;
                           return (item.mFlags & upAndRunning) == upAndRunning &&
                                  !(item.mFlags & IFF_LOOPBACK) &&
                                  (item.mFamily == AF_INET || item.mFamily == AF_INET6);
                       });
}

CNetworkReachability::CNetworkReachability(std::string_view inHost)
    : mHost(inHost), mLoopback(!inHost.empty() && IsLoopbackHost(inHost))
{
}

UInt32 CNetworkReachability::GetFlags() const
{
    if (mLoopback)
        return kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress;
    const auto now = std::chrono::steady_clock::now();
    // mChecked forces the first listing whatever the clock reads. After that an answer is reused
    // until it is a full second old, so a change in the network can show up that much later.
    if (!mChecked || now - mCheckedAt >= std::chrono::seconds(1))
    {
        mInterfaceUp = HasNetworkInterfaceUp(ListNetworkInterfaces());
        mCheckedAt = now;
        mChecked = true;
    }
    return mInterfaceUp ? kSCNetworkReachabilityFlagsReachable : 0;
}
