#include "FileManager.h"

#include "DesktopOpen.h"
#include "FSRef.h"
#include "Thumbnails.h"

#include <gio/gio.h>

#include <cstdlib>

#include <sys/stat.h>

namespace
{
constexpr int kBusTimeoutMs = 5000;

// The session bus's address, when the session has one. Without a bus GIO would
// try to launch one for an X display: we never start a bus of our own.
std::string SessionBusAddress()
{
    if (const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS"); address && *address)
        return address;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || *runtime != '/')
        return {};
    const std::string socket = JoinPath(runtime, "bus");
    struct stat info;
    if (::stat(socket.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode))
        return {};
    return "unix:path=" + socket;
}

bool AskFileManager(const std::string& inURI)
{
    const std::string address = SessionBusAddress();
    if (address.empty())
        return false;
    // A connection of our own: the process's shared one may be bound to another bus.
    GDBusConnection* bus = g_dbus_connection_new_for_address_sync(
        address.c_str(),
        GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                             G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
        nullptr, nullptr, nullptr);
    if (!bus)
        return false;
    GVariantBuilder uris;
    g_variant_builder_init(&uris, G_VARIANT_TYPE("as"));
    g_variant_builder_add(&uris, "s", inURI.c_str());
    GError* error = nullptr;
    GVariant* reply = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
        "ShowItems", g_variant_new("(ass)", &uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, kBusTimeoutMs,
        nullptr, &error);
    const bool asked = reply != nullptr;
    if (reply)
        g_variant_unref(reply);
    if (error)
        g_error_free(error);
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
    g_object_unref(bus);
    return asked;
}
} // namespace

OSErr RevealInFileManager(const std::string& inPath)
{
    struct stat info;
    if (inPath.empty() || inPath[0] != '/' || ::lstat(inPath.c_str(), &info) != 0)
        return fnfErr;
    if (AskFileManager(FileURIForPath(inPath)))
        return noErr;
    return OpenFileWithDesktop(ParentPath(inPath));
}
