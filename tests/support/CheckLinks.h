#pragma once
// Runs the saved-link checker (check_links.py) over a download folder: every
// href, src, srcset, url() and refresh of the saved pages must lead to a file on
// disk. The checker's report comes back in ioReport for the failure message.

#include "FileText.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
// The checker's exit status (0: every link resolves; -1: it could not run).
// inReport is a file the checker writes its report into; ioReport gets its text.
inline int CheckSavedLinks(const std::filesystem::path& inChecker, const std::filesystem::path& inFolder,
                           const std::filesystem::path& inReport, std::string* ioReport = nullptr)
{
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, inReport.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    std::vector<std::string> arguments = {
        "/usr/bin/python3", inChecker.string(), inFolder.string(), "--show", "100", "--jobs", "1"};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = ::posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR)
    {
    }
    if (ioReport)
        *ioReport = FileText(inReport);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
} // namespace testing_support
