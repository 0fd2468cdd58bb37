#pragma once
// A real secret service for the tests of this process: a private D-Bus session
// bus and gnome-keyring-daemon, unlocked with a test password, both living in a
// sandbox that HOME and every XDG_* variable point into. Nothing of the user's
// own session or keyring is touched. Register it once per test program:
//   ::testing::AddGlobalTestEnvironment(new testing_support::SecretServiceHarness);
// (or reach the one made with SecretServiceHarness::Instance()).

#include "ChildProcess.h"
#include "TestSupport.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support
{
// Whether a program owns the name on the bus; false when the bus does not answer in inTimeoutMs.
inline bool BusNameHasOwner(GDBusConnection* inBus, const char* inName, int inTimeoutMs = 2000)
{
    GVariant* reply = g_dbus_connection_call_sync(inBus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                                                  "org.freedesktop.DBus", "NameHasOwner",
                                                  g_variant_new("(s)", inName), G_VARIANT_TYPE("(b)"),
                                                  G_DBUS_CALL_FLAGS_NONE, inTimeoutMs, nullptr, nullptr);
    if (!reply)
        return false;
    gboolean owned = FALSE;
    g_variant_get(reply, "(b)", &owned);
    g_variant_unref(reply);
    return owned;
}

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
        mBus.reset();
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
        mKeyring =
            std::make_unique<ChildProcess>(std::vector<std::string>{"gnome-keyring-daemon", "--foreground",
                                                                    "--unlock", "--components=secrets"},
                                           DaemonOptions(env, true));
        const bool written = mKeyring->WriteInput(kKeyringPassword);
        mKeyring->CloseInput();
        return written && mKeyring->Started() &&
               waitFor([this] { return NameHasOwner("org.freedesktop.secrets"); });
    }

    // Ends the keyring daemon; the secrets stay in its encrypted file.
    void StopKeyring()
    {
        mKeyring.reset();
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
        ChildOptions options = DaemonOptions(std::nullopt, true);
        options.mStdout = ChildStream::Pipe();
        ChildProcess child(inArgs, options);
        if (!child.Started())
            return -1;
        if (!inInput.empty())
            child.WriteInput(inInput);
        child.CloseInput();
        std::string text = child.ReadAll();
        if (outOutput)
            *outOutput = std::move(text);
        const int status = child.Wait();
        return status >= 128 ? -1 : status;
    }

private:
    // Looked up in PATH, with the environment given (else this process's). The
    // daemons' chatter stays out of the test log, and no child keeps the test
    // runner's output open: a daemon left behind by a crashed test must not hold
    // the runner waiting for the end of that output.
    static ChildOptions DaemonOptions(std::optional<std::vector<std::string>> inEnvironment, bool inInput)
    {
        ChildOptions options;
        options.mStdin = inInput ? ChildStream::Pipe() : ChildStream::Null();
        options.mStdout = ChildStream::Null();
        options.mStderr = ChildStream::Null();
        options.mSearchPath = true;
        options.mEnvironment = std::move(inEnvironment);
        return options;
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
        ChildOptions options = DaemonOptions(std::nullopt, false);
        options.mStdout = ChildStream::Pipe();
        mBus = std::make_unique<ChildProcess>(std::vector<std::string>{"dbus-daemon",
                                                                       "--config-file=" + config.string(),
                                                                       "--nofork", "--print-address=1"},
                                              options);
        if (const std::optional<std::string> line = mBus->ReadLine(std::chrono::seconds(5)))
            mAddress = *line;
        mBus->CloseOutput();
    }

    bool NameHasOwner(const char* inName) { return BusNameHasOwner(mConnection, inName); }

    static inline SecretServiceHarness* sInstance = nullptr;
    std::unique_ptr<Sandbox> mSandbox;
    std::filesystem::path mRuntime;
    std::string mAddress;
    GDBusConnection* mConnection = nullptr;
    std::unique_ptr<ChildProcess> mBus;
    std::unique_ptr<ChildProcess> mKeyring;
};
} // namespace testing_support
