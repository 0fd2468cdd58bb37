#pragma once
// What the fuzz targets share: a check that stops the run, so libFuzzer keeps the
// input that broke a rule, and a private home folder for code that reaches it.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// Stops the run with a message when the rule does not hold.
#define FUZZ_CHECK(inRule)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        if (!(inRule))                                                                                       \
        {                                                                                                    \
            std::fprintf(stderr, "%s:%d: broken rule: %s\n", __FILE__, __LINE__, #inRule);                   \
            std::abort();                                                                                    \
        }                                                                                                    \
    } while (false)

namespace fuzz_support
{
// Points HOME and every XDG_* folder into a new temporary folder, removed when
// the run ends, so a target never writes into the real home folder. Called once,
// from LLVMFuzzerInitialize. The folder is in memory where that is possible: our
// writes are flushed to the disk, which would cost more than the parsing.
inline void UsePrivateHome()
{
    static std::string root =
        std::string(::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp") + "/quillfin-fuzz-XXXXXX";
    if (!::mkdtemp(root.data()))
        std::abort();
    std::atexit(
        []
        {
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        });
    ::setenv("HOME", root.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", (root + "/.config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (root + "/.local/share").c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (root + "/.cache").c_str(), 1);
    ::setenv("XDG_STATE_HOME", (root + "/.local/state").c_str(), 1);
}
} // namespace fuzz_support
