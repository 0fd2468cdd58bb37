#pragma once
// Permission checks that also hold for the superuser's test runs. Root reads and
// writes any file whatever its mode, so a check that a mode stops someone runs,
// as root, in a child process that has given up root for the unprivileged
// "nobody" (65534); run by anyone else, it runs in the test's own process.

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support
{
inline constexpr uid_t kUnprivilegedID = 65534; // "nobody" and "nogroup"

// A new folder under /tmp, owned by the user RunUnprivileged runs checks as and
// removed with its contents on destruction. The test's sandbox (mode 0700, the
// runner's) is out of that user's reach.
class UnprivilegedFolder
{
public:
    UnprivilegedFolder()
    {
        std::string pattern = "/tmp/quillfin-unprivileged-XXXXXX";
        if (::mkdtemp(pattern.data()))
            mPath = pattern;
        if (!mPath.empty() && ::geteuid() == 0 &&
            ::chown(mPath.c_str(), kUnprivilegedID, kUnprivilegedID) != 0)
            mPath.clear();
    }
    ~UnprivilegedFolder()
    {
        if (mPath.empty())
            return;
        std::error_code ignored;
        // Folders a check made unreadable must open again to be removed.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(
                 mPath, std::filesystem::directory_options::skip_permission_denied, ignored))
            if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(mPath, ignored);
    }
    UnprivilegedFolder(const UnprivilegedFolder&) = delete;
    UnprivilegedFolder& operator=(const UnprivilegedFolder&) = delete;

    // Empty when the folder could not be made.
    const std::filesystem::path& Path() const { return mPath; }

private:
    std::filesystem::path mPath;
};

// Runs inCheck without the superuser's rights and returns what it returned: empty
// when the check passed, else what failed. As root the check runs in a forked
// child as "nobody"; its answer comes back through a pipe, and a child that could
// not give up root, crashed or died of a signal answers with that. Report
// failures from the check's answer: the child's own test assertions are lost.
inline std::string RunUnprivileged(const std::function<std::string()>& inCheck)
{
    if (::geteuid() != 0)
        return inCheck();
    int channel[2];
    if (::pipe(channel) != 0)
        return "no pipe to the child";
    const pid_t child = ::fork();
    if (child < 0)
    {
        ::close(channel[0]);
        ::close(channel[1]);
        return "no child process";
    }
    if (child == 0)
    {
        ::close(channel[0]);
        std::string answer = "could not give up root";
        // Groups first: once the user is "nobody" it may change them no more.
        if (::setgroups(0, nullptr) == 0 && ::setgid(kUnprivilegedID) == 0 && ::setuid(kUnprivilegedID) == 0)
            answer = inCheck();
        for (std::size_t written = 0; written < answer.size();)
        {
            const ssize_t count = ::write(channel[1], answer.data() + written, answer.size() - written);
            if (count <= 0)
                break;
            written += std::size_t(count);
        }
        // Not exit(): the test program's exit handlers belong to the parent.
        ::_exit(0);
    }
    ::close(channel[1]);
    std::string answer;
    char block[256];
    for (ssize_t count; (count = ::read(channel[0], block, sizeof block)) != 0;)
    {
        if (count > 0)
            answer.append(block, std::size_t(count));
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return "the child was lost";
    if (WIFSIGNALED(status))
        return answer + "the check died of signal " + std::to_string(WTERMSIG(status));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return answer + "the check exited with status " + std::to_string(WEXITSTATUS(status));
    return answer;
}
} // namespace testing_support
