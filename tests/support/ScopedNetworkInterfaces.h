#pragma once
// The network interfaces reachability sees, set by a test for its own life.

#include "NetworkReachability.h"

#include <utility>
#include <vector>

namespace testing_support
{
class ScopedInterfaces
{
public:
    explicit ScopedInterfaces(std::vector<NetworkInterface> inInterfaces)
        : mPrevious(SetNetworkInterfaceLister([interfaces = std::move(inInterfaces)] { return interfaces; }))
    {
    }
    ~ScopedInterfaces() { SetNetworkInterfaceLister(mPrevious); }
    ScopedInterfaces(const ScopedInterfaces&) = delete;
    ScopedInterfaces& operator=(const ScopedInterfaces&) = delete;

private:
    NetworkInterfaceLister mPrevious;
};
} // namespace testing_support
