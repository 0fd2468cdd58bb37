#pragma once
// Shared test helpers: a sandbox folder that HOME and every XDG_* variable point
// into for the life of a test, and waitFor() in place of sleeps.
//
// The test-support library (tests/support/CMakeLists.txt) holds what every test
// program may use, built once: this sandbox, the child-process launcher
// (ChildProcess.h), the test servers (HttpTestServer.h, SmtpTestServer.h, on
// ScriptServer.h) and the saved-link checker (CheckLinks.h). quillfin_add_test
// links it; SANDBOXED_HOME (or SandboxedHome.cpp among the sources) runs the
// whole program inside one sandbox. Window tests use the GTK fixture
// (GtkTestFixture.h), which quillfin_add_gtk_test links.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace testing_support
{
// A temporary folder under $QUILLFIN_TEST_ROOT (else /tmp) with "home" (HOME and
// the XDG_*_HOME variables inside it), "runtime" (XDG_RUNTIME_DIR, mode 0700)
// and "tmp" (TMPDIR). The destructor puts the variables back and removes the
// folder, read-only folders included.
class Sandbox
{
public:
    Sandbox();
    ~Sandbox();
    Sandbox(const Sandbox&) = delete;
    Sandbox& operator=(const Sandbox&) = delete;

    const std::filesystem::path& Root() const { return mRoot; }
    std::filesystem::path Home() const { return mRoot / "home"; }

private:
    struct Saved
    {
        std::string name;
        bool hadValue;
        std::string value;
    };
    void Remember(const char* name, const std::filesystem::path& value);

    std::filesystem::path mRoot;
    std::vector<Saved> mSaved;
};

// Polls inPredicate until it holds or inTimeout passes; true when it held.
bool waitFor(const std::function<bool()>& inPredicate,
             std::chrono::milliseconds inTimeout = std::chrono::seconds(5));
} // namespace testing_support
