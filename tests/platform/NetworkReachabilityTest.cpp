/*
 * Checks which hosts count as loopback, when a list of interfaces counts as a network, and which
 * reachability flags follow for a target host. The first two questions are put to functions that
 * take their input as arguments. The flags test sets up its own list of interfaces for each block,
 * so its results do not hang on the computer it runs on. The last test reads the system's real
 * list.
 */
#include "NetworkReachability.h"

#include "ScopedNetworkInterfaces.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <net/if.h>
#include <sys/socket.h>

namespace
{
using testing_support::ScopedInterfaces;

const NetworkInterface kLoopback = {"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, AF_INET};
const NetworkInterface kEthernetUp = {"eth0", IFF_UP | IFF_RUNNING, AF_INET};
} // namespace

TEST(NetworkReachability, LoopbackHostsInEveryForm)
{
    struct Case
    {
        const char* host;
        bool loopback;
    };
    const Case kCases[] = {
        {"127.0.0.1", true},
        {"127.0.0.1:8080", true},
        {"127.5.6.7", true},
        {"127.1", true},
        {"2130706433", true},
        {"localhost", true},
        {"LocalHost:80", true},
        {"localhost.", true},
        {"a.localhost", true},
        {"[::1]:443", true},
        {"::1", true},
        {"[::ffff:127.0.0.1]", true},
        {"128.0.0.1", false},
        {"10.0.0.1:8080", false},
        {"www.example.com", false},
        {"localhost.example", false},
        {"mylocalhost", false},
        {"[::2]", false},
        {"0.0.0.0", false},
        {"", false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.host);
        EXPECT_EQ(IsLoopbackHost(test.host), test.loopback);
    }
}

TEST(NetworkReachability, ANetworkIsUpOnlyWithARunningInterfaceOtherThanLoopback)
{
    struct Case
    {
        const char* name;
        std::vector<NetworkInterface> interfaces;
        bool up;
    };
    // An interface counts only if it is up, running, not loopback and has an IPv4 or IPv6 address.
    // Each of the last three cases lacks just one of these.
    const Case kCases[] = {
        {"no interfaces", {}, false},
        {"loopback only", {kLoopback, {"lo", IFF_UP | IFF_RUNNING | IFF_LOOPBACK, AF_INET6}}, false},
        {"ethernet up", {kLoopback, kEthernetUp}, true},
        {"IPv6 only", {{"wlan0", IFF_UP | IFF_RUNNING, AF_INET6}}, true},
        {"cable out", {{"eth0", IFF_UP, AF_INET}}, false},
        {"down", {{"eth0", IFF_RUNNING, AF_INET}}, false},
        {"no address", {{"eth0", IFF_UP | IFF_RUNNING, AF_PACKET}}, false},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.name);
        EXPECT_EQ(HasNetworkInterfaceUp(test.interfaces), test.up);
    }
}

TEST(NetworkReachability, FlagsForATargetHost)
{
    const UInt32 kReachableAndLocal =
        kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress;
    {
        ScopedInterfaces machine({kLoopback});
        // A loopback host is reachable with no network at all, and the port after the address does
        // not disturb the match.
        EXPECT_EQ(CNetworkReachability("127.0.0.1:8080").GetFlags(), kReachableAndLocal);
        EXPECT_EQ(CNetworkReachability("www.example.com").GetFlags(), 0u);
        EXPECT_EQ(CNetworkReachability("0.0.0.0").GetFlags(), 0u);
    }
    {
        ScopedInterfaces machine({kLoopback, kEthernetUp});
        EXPECT_EQ(CNetworkReachability("www.example.com").GetFlags(), kSCNetworkReachabilityFlagsReachable);
        // An empty host is treated like any other that is not loopback: reachable as soon as a
        // network is up.
        EXPECT_EQ(CNetworkReachability("").GetFlags(), kSCNetworkReachabilityFlagsReachable);
    }
}

TEST(NetworkReachability, TheSystemListHoldsLoopback)
{
    const std::vector<NetworkInterface> interfaces = ListNetworkInterfaces();
    EXPECT_TRUE(std::any_of(interfaces.begin(), interfaces.end(),
                            [](const NetworkInterface& item) { return item.mFlags & IFF_LOOPBACK; }));
}
