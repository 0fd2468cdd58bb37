#include "FileManager.h"

#include "TestSupport.h"
#include "XdgOpenStandIn.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace
{
// GDBus checks incoming calls against this description, so its argument types, a string array and
// a string, must agree with the format HandleCall unpacks.
constexpr const char* kIntrospection = R"(<node>
  <interface name="org.freedesktop.FileManager1">
    <method name="ShowItems">
      <arg type="as" name="URIs" direction="in"/>
      <arg type="s" name="StartupId" direction="in"/>
    </method>
  </interface>
</node>)";

// A file manager on a private session bus: it owns the file manager's name and
// records the items it is asked to show.
class FileManagerStandIn
{
public:
    // The bus must be up before the thread starts, since Serve reads its address. Waiting for
    // mOwned keeps the test from calling before the name is taken.
    FileManagerStandIn()
    {
        mBus = g_test_dbus_new(G_TEST_DBUS_NONE);
        g_test_dbus_up(mBus);
        mContext = g_main_context_new();
        mLoop = g_main_loop_new(mContext, FALSE);
        mThread = std::thread([this] { Serve(); });
        testing_support::waitFor([this] { return mOwned.load(); });
    }
    ~FileManagerStandIn()
    {
        // The thread uses the loop, the context and the bus until Serve ends, so it is joined
        // before they are released; the bus goes down after the connection has been closed.
        g_main_loop_quit(mLoop);
        mThread.join();
        g_main_loop_unref(mLoop);
        g_main_context_unref(mContext);
        g_test_dbus_down(mBus);
        g_object_unref(mBus);
    }
    bool IsOwned() const { return mOwned; }
    std::vector<std::string> Shown()
    {
        // Returns a copy made under the lock, because HandleCall adds to the list on the serving
        // thread.
        std::lock_guard lock(mMutex);
        return mShown;
    }

private:
    void Serve()
    {
        // GDBus delivers an object's calls to the context that is the thread's default when the
        // object is registered, so this comes first.
        g_main_context_push_thread_default(mContext);
        GDBusConnection* connection = g_dbus_connection_new_for_address_sync(
            g_test_dbus_get_bus_address(mBus),
            GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                 G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, nullptr);
        GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(kIntrospection, nullptr);
        static const GDBusInterfaceVTable vtable = {&FileManagerStandIn::HandleCall, nullptr, nullptr, {}};
        // Registered before the name is requested, so that whoever sees the name owned also finds
        // the object.
        const guint object =
            g_dbus_connection_register_object(connection, "/org/freedesktop/FileManager1",
                                              node->interfaces[0], &vtable, this, nullptr, nullptr);
        GVariant* reply = g_dbus_connection_call_sync(
            connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
            "RequestName", g_variant_new("(su)", "org.freedesktop.FileManager1", 4u /* do not queue */),
            G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
        if (reply)
        {
            guint32 result = 0;
            g_variant_get(reply, "(u)", &result);
            // Releases the waiting constructor. A call that arrives before the loop runs waits in
            // the context and is handled once it does.
            mOwned = result == 1; // the primary owner
            g_variant_unref(reply);
        }
        g_main_loop_run(mLoop);
        g_dbus_connection_unregister_object(connection, object);
        g_dbus_node_info_unref(node);
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        g_main_context_pop_thread_default(mContext);
    }

    static void HandleCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* inMethod,
                           GVariant* inParameters, GDBusMethodInvocation* inInvocation, gpointer inSelf)
    {
        auto* self = static_cast<FileManagerStandIn*>(inSelf);
        if (g_strcmp0(inMethod, "ShowItems") == 0)
        {
            GVariantIter* uris = nullptr;
            const gchar* startup = nullptr;
            // The iterator is allocated here and must be freed; the strings are borrowed from the
            // message and are copied into the list.
            g_variant_get(inParameters, "(as&s)", &uris, &startup);
            const gchar* uri = nullptr;
            std::lock_guard lock(self->mMutex);
            while (g_variant_iter_next(uris, "&s", &uri))
                self->mShown.push_back(uri);
            g_variant_iter_free(uris);
        }
        // A null value answers with an empty result, which ends the caller's wait.
        g_dbus_method_invocation_return_value(inInvocation, nullptr);
    }

    GTestDBus* mBus = nullptr;
    GMainContext* mContext = nullptr;
    GMainLoop* mLoop = nullptr;
    std::thread mThread;
    std::atomic<bool> mOwned{false};
    std::mutex mMutex;
    std::vector<std::string> mShown;
};

class FileManagerTest : public ::testing::Test
{
protected:
    // Declared first because the two members below are built from its root.
    testing_support::Sandbox mSandbox;
    testing_support::XdgOpenStandIn mXdgOpen{mSandbox.Root()};
    // The space in the name makes the test show that the path is escaped: it must arrive as
    // "a%20page.html".
    fs::path mFile = mSandbox.Root() / "site" / "a page.html";

    void SetUp() override
    {
        ::unsetenv("DISPLAY"); // nothing may reach a real display
        ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        fs::create_directories(mFile.parent_path());
        std::ofstream(mFile) << "<html></html>";
    }
};
} // namespace

TEST_F(FileManagerTest, AsksTheFileManagerOnTheSessionBus)
{
    FileManagerStandIn fileManager;
    ASSERT_TRUE(fileManager.IsOwned());
    EXPECT_EQ(RevealInFileManager(mFile.string()), noErr);
    EXPECT_EQ(fileManager.Shown(),
              std::vector<std::string>{"file://" + mSandbox.Root().string() + "/site/a%20page.html"});
    EXPECT_FALSE(mXdgOpen.WasRun());
}

TEST_F(FileManagerTest, WithoutAFileManagerOpensTheFolder)
{
    {
        // A bus without a file manager on it.
        GTestDBus* bus = g_test_dbus_new(G_TEST_DBUS_NONE);
        // This bus has no owner for the file manager's name, so the request fails and the folder
        // is opened instead.
        g_test_dbus_up(bus);
        EXPECT_EQ(RevealInFileManager(mFile.string()), noErr);
        g_test_dbus_down(bus);
        g_object_unref(bus);
        EXPECT_EQ(mXdgOpen.WaitForArguments(), (std::vector<std::string>{"1", mFile.parent_path().string()}));
    }
    // No bus at all.
    EXPECT_EQ(RevealInFileManager(mFile.string()), noErr);
    EXPECT_EQ(mXdgOpen.WaitForArguments(), (std::vector<std::string>{"1", mFile.parent_path().string()}));

    // A missing item and a relative path are refused before either way of showing them is tried,
    // so xdg-open must not run.
    EXPECT_EQ(RevealInFileManager((mSandbox.Root() / "missing").string()), fnfErr);
    EXPECT_EQ(RevealInFileManager("relative"), fnfErr);
    EXPECT_FALSE(mXdgOpen.WasRun());
}
