#pragma once
// A stand-in xdg-open put first on PATH for the life of a test: it records the
// number of its arguments and then each argument on a line of its own, in a log
// file that appears only once it is complete.

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support
{
class XdgOpenStandIn
{
public:
    explicit XdgOpenStandIn(const std::filesystem::path& inFolder)
        : mBin(inFolder / "stand-in-bin"), mLog(inFolder / "xdg-open.log")
    {
        std::filesystem::create_directories(mBin);
        const auto script = mBin / "xdg-open";
        std::ofstream(script)
            << "#!/bin/sh\n"
               "{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$0.tmp\"\n"
               "mv \"$0.tmp\" '"
            << mLog.string() << "'\n";
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        const char* path = std::getenv("PATH");
        mOldPath = path ? path : "";
        ::setenv("PATH", (mBin.string() + ":" + mOldPath).c_str(), 1);
    }
    ~XdgOpenStandIn() { ::setenv("PATH", mOldPath.c_str(), 1); }
    XdgOpenStandIn(const XdgOpenStandIn&) = delete;
    XdgOpenStandIn& operator=(const XdgOpenStandIn&) = delete;

    // The arguments of the next run, count first; empty when none came in time.
    std::vector<std::string> WaitForArguments()
    {
        std::vector<std::string> lines;
        if (!waitFor([&] { return std::filesystem::exists(mLog); }))
            return lines;
        std::ifstream in(mLog);
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        std::filesystem::remove(mLog);
        return lines;
    }
    bool WasRun() const { return std::filesystem::exists(mLog); }
    const std::filesystem::path& Bin() const { return mBin; }

private:
    std::filesystem::path mBin, mLog;
    std::string mOldPath;
};
} // namespace testing_support
