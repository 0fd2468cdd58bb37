/*
 * Redirects the process's home, XDG and temporary folders into a fresh directory through its
 * environment. Each variable's earlier state goes into mSaved before it is overwritten, and the
 * destructor replays that list before deleting the tree. The environment is process-wide, so
 * overlapping sandboxes must end in reverse order of creation.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <thread>

#include <unistd.h>

namespace testing_support
{
Sandbox::Sandbox()
{
    const char* base = std::getenv("QUILLFIN_TEST_ROOT");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/quillfin-test-XXXXXX";
    // mkdtemp replaces the six X's in place, so it needs a writable buffer.
    if (char* made = ::mkdtemp(pattern.data()))
        mRoot = made;
    Remember("HOME", mRoot / "home");
    Remember("XDG_CONFIG_HOME", mRoot / "home/.config");
    Remember("XDG_DATA_HOME", mRoot / "home/.local/share");
    Remember("XDG_CACHE_HOME", mRoot / "home/.cache");
    Remember("XDG_STATE_HOME", mRoot / "home/.local/state");
    Remember("XDG_RUNTIME_DIR", mRoot / "runtime");
    Remember("TMPDIR", mRoot / "tmp");
    // create_directories obeys the umask (022 gives 0755), so the mode is set to 0700 explicitly.
    std::filesystem::permissions(mRoot / "runtime", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
}

Sandbox::~Sandbox()
{
    // Backwards, so a name saved twice would end with its oldest value.
    for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it)
    {
        if (it->hadValue)
            ::setenv(it->name.c_str(), it->value.c_str(), 1);
        else
            ::unsetenv(it->name.c_str());
    }
    std::error_code ignored;
    // Folders a test made read-only must become writable again to be removed.
    for (auto& entry : std::filesystem::recursive_directory_iterator(
             mRoot, std::filesystem::directory_options::skip_permission_denied, ignored))
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(mRoot, ignored);
}

void Sandbox::Remember(const char* name, const std::filesystem::path& value)
{
    const char* old = std::getenv(name);
    // Copied before setenv, which may invalidate the pointer from getenv; hadValue tells unset
    // from empty.
    mSaved.push_back({name, old != nullptr, old ? old : ""});
    std::filesystem::create_directories(value);
    ::setenv(name, value.c_str(), 1);
}

bool waitFor(const std::function<bool()>& inPredicate, std::chrono::milliseconds inTimeout)
{
    const auto deadline = std::chrono::steady_clock::now() + inTimeout;
    // The predicate is tested before the deadline, so even a zero timeout checks it once.
    while (!inPredicate())
    {
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
} // namespace testing_support
