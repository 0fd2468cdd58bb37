#pragma once
// A real secret service for the tests of this process: a private D-Bus session
// bus and gnome-keyring-daemon, unlocked with a test password, both living in a
// sandbox that HOME and every XDG_* variable point into. Nothing of the user's
// own session or keyring is touched. Register it once per test program:
//   ::testing::AddGlobalTestEnvironment(new testing_support::SecretServiceHarness);
// (or reach the one made with SecretServiceHarness::Instance()).

#include "TestSupport.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <iterator>
#include <memory>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/wait.h>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

extern char** environ;

namespace testing_support
{
class SecretServiceHarness : public ::testing::Environment
{
public:
    static constexpr const char* kKeyringPassword = "harness-unlock-password";

    SecretServiceHarness() { sInstance = this; }
    static SecretServiceHarness& Instance() { return *sInstance; }

    void SetUp() override
    {
        mSandbox = std::make_unique<Sandbox>();
        mRuntime = mSandbox->Root() / "runtime";
        StartBus();
        ASSERT_FALSE(mAddress.empty()) << "dbus-daemon did not start";
        ::setenv("DBUS_SESSION_BUS_ADDRESS", mAddress.c_str(), 1);
        ::unsetenv("DISPLAY"); // never let D-Bus autolaunch anything on a real display
        GError* error = nullptr;
        mConnection = g_dbus_connection_new_for_address_sync(
            mAddress.c_str(),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        ASSERT_TRUE(mConnection) << (error ? error->message : "no connection");
        ASSERT_TRUE(StartKeyring());
    }

    void TearDown() override
    {
        // The process's shared bus connection would end the process when the bus goes.
        if (GDBusConnection* shared = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr))
        {
            g_dbus_connection_set_exit_on_close(shared, FALSE);
            g_object_unref(shared);
        }
        StopKeyring();
        if (mConnection)
        {
            g_dbus_connection_close_sync(mConnection, nullptr, nullptr);
            g_object_unref(mConnection);
            mConnection = nullptr;
        }
        Stop(mBusPid);
        mSandbox.reset();
    }

    // Starts the keyring daemon (again) and waits until it serves secrets.
    bool StartKeyring()
    {
        const std::string home = mSandbox->Home().string();
        std::vector<std::string> env = {
            "HOME=" + home,
            "XDG_DATA_HOME=" + home + "/.local/share",
            "XDG_CONFIG_HOME=" + home + "/.config",
            "XDG_CACHE_HOME=" + home + "/.cache",
            "XDG_RUNTIME_DIR=" + mRuntime.string(),
            "DBUS_SESSION_BUS_ADDRESS=" + mAddress,
            "PATH=" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        };
        int input[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return false;
        mKeyringPid = Spawn({"gnome-keyring-daemon", "--foreground", "--unlock", "--components=secrets"}, env,
                            input[0], -1);
        ::close(input[0]);
        const std::string_view password(kKeyringPassword);
        const bool written = ::write(input[1], password.data(), password.size()) == ssize_t(password.size());
        ::close(input[1]);
        return written && mKeyringPid > 0 &&
               waitFor([this] { return NameHasOwner("org.freedesktop.secrets"); });
    }

    // Ends the keyring daemon; the secrets stay in its encrypted file.
    void StopKeyring()
    {
        Stop(mKeyringPid);
        waitFor([this] { return !NameHasOwner("org.freedesktop.secrets"); });
    }

    // Locks the default keyring, as a screen lock or the user would.
    bool LockKeyring()
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            mConnection, "org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.freedesktop.Secret.Service", "Lock",
            g_variant_new_parsed("([objectpath '/org/freedesktop/secrets/collection/login'],)"), nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (error)
        {
            ADD_FAILURE() << error->message;
            g_error_free(error);
            return false;
        }
        g_variant_unref(reply);
        return true;
    }

    // How many items, locked or not, the service holds with these attribute values.
    int CountItems(const std::vector<std::pair<std::string, std::string>>& inAttributes)
    {
        GVariantBuilder builder;
        g_variant_builder_init(&builder, G_VARIANT_TYPE("a{ss}"));
        for (const auto& [name, value] : inAttributes)
            g_variant_builder_add(&builder, "{ss}", name.c_str(), value.c_str());
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(
            mConnection, "org.freedesktop.secrets", "/org/freedesktop/secrets",
            "org.freedesktop.Secret.Service", "SearchItems", g_variant_new("(a{ss})", &builder),
            G_VARIANT_TYPE("(aoao)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
        if (!reply)
        {
            ADD_FAILURE() << (error ? error->message : "no reply");
            if (error)
                g_error_free(error);
            return -1;
        }
        GVariant* unlocked = g_variant_get_child_value(reply, 0);
        GVariant* locked = g_variant_get_child_value(reply, 1);
        const int count = int(g_variant_n_children(unlocked) + g_variant_n_children(locked));
        g_variant_unref(unlocked);
        g_variant_unref(locked);
        g_variant_unref(reply);
        return count;
    }

    // The files under the sandbox (the keyring's store included) holding inBytes.
    std::vector<std::string> FilesHolding(std::string_view inBytes) const
    {
        std::vector<std::string> found;
        std::error_code ignored;
        for (auto& entry : std::filesystem::recursive_directory_iterator(
                 mSandbox->Root(), std::filesystem::directory_options::skip_permission_denied, ignored))
        {
            if (!entry.is_regular_file(ignored))
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (content.find(inBytes) != std::string::npos)
                found.push_back(entry.path().string());
        }
        return found;
    }

    const Sandbox& Box() const { return *mSandbox; }

    // Runs a program with an argument list in this environment; its exit code
    // (or -1) and what it printed to standard output.
    static int Run(const std::vector<std::string>& inArgs, std::string* outOutput,
                   const std::string& inInput = {})
    {
        int input[2], output[2];
        if (::pipe2(input, O_CLOEXEC) != 0)
            return -1;
        if (::pipe2(output, O_CLOEXEC) != 0)
        {
            ::close(input[0]);
            ::close(input[1]);
            return -1;
        }
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        const pid_t pid = Spawn(inArgs, env, input[0], output[1]);
        ::close(input[0]);
        ::close(output[1]);
        if (!inInput.empty() && pid > 0)
            (void)!::write(input[1], inInput.data(), inInput.size());
        ::close(input[1]);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = ::read(output[0], buffer, sizeof buffer)) != 0;)
        {
            if (n > 0)
                text.append(buffer, std::size_t(n));
            else if (errno != EINTR)
                break;
        }
        ::close(output[0]);
        if (outOutput)
            *outOutput = text;
        int status = 0;
        if (pid <= 0 || ::waitpid(pid, &status, 0) != pid)
            return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    static pid_t Spawn(const std::vector<std::string>& inArgs, const std::vector<std::string>& inEnv,
                       int inStdin, int inStdout)
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (inStdin >= 0)
            posix_spawn_file_actions_adddup2(&actions, inStdin, 0);
        if (inStdout >= 0)
            posix_spawn_file_actions_adddup2(&actions, inStdout, 1);
        else
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        // The daemons' chatter stays out of the test log, and no child keeps the
        // test runner's output open: a daemon left behind by a crashed test must
        // not hold the runner waiting for the end of that output.
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::vector<char*> argv, envp;
        for (const auto& a : inArgs)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const auto& e : inEnv)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = -1;
        if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }

    static void Stop(pid_t& ioPid)
    {
        if (ioPid <= 0)
            return;
        ::kill(ioPid, SIGTERM);
        int status = 0;
        while (::waitpid(ioPid, &status, 0) < 0 && errno == EINTR)
        {
        }
        ioPid = -1;
    }

    void StartBus()
    {
        const auto config = mSandbox->Root() / "session-bus.conf";
        std::ofstream(config)
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:dir="
            << mRuntime.string()
            << "</listen><auth>EXTERNAL</auth>\n"
               "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        // No service directories: nothing is started on demand, so a stopped
        // keyring stays stopped.
        int output[2];
        if (::pipe2(output, O_CLOEXEC) != 0)
            return;
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        mBusPid = Spawn({"dbus-daemon", "--config-file=" + config.string(), "--nofork", "--print-address=1"},
                        env, -1, output[1]);
        ::close(output[1]);
        std::string line;
        pollfd wait = {output[0], POLLIN, 0};
        while (mBusPid > 0 && line.find('\n') == std::string::npos && ::poll(&wait, 1, 5000) > 0)
        {
            char buffer[256];
            const ssize_t n = ::read(output[0], buffer, sizeof buffer);
            if (n <= 0)
                break;
            line.append(buffer, std::size_t(n));
        }
        ::close(output[0]);
        if (const auto end = line.find('\n'); end != std::string::npos)
            mAddress = line.substr(0, end);
    }

    bool NameHasOwner(const char* inName)
    {
        GVariant* reply = g_dbus_connection_call_sync(
            mConnection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "NameHasOwner", g_variant_new("(s)", inName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2000,
            nullptr, nullptr);
        if (!reply)
            return false;
        gboolean owned = FALSE;
        g_variant_get(reply, "(b)", &owned);
        g_variant_unref(reply);
        return owned;
    }

    static inline SecretServiceHarness* sInstance = nullptr;
    std::unique_ptr<Sandbox> mSandbox;
    std::filesystem::path mRuntime;
    std::string mAddress;
    GDBusConnection* mConnection = nullptr;
    pid_t mBusPid = -1;
    pid_t mKeyringPid = -1;
};
} // namespace testing_support
