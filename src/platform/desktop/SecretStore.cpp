#include "SecretStore.h"

#include <libsecret/secret.h>

#include <cstring>
#include <memory>
#include <mutex>

namespace
{
// The schema name is part of every item, so that our items are told apart from
// other programs' items that happen to use the same attribute names.
const SecretSchema kSchema = {
    "org.quillfin.Password",
    SECRET_SCHEMA_NONE,
    {
        {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
        {nullptr, SecretSchemaAttributeType(0)},
    },
    0,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// libsecret keeps one connection to the service for the process; calls from
// several threads are serialised so a reconnect never races a call in flight.
std::mutex gSecretMutex;

struct ErrorFree
{
    void operator()(GError* e) const { g_error_free(e); }
};
using ErrorPtr = std::unique_ptr<GError, ErrorFree>;

struct TableFree
{
    void operator()(GHashTable* t) const { g_hash_table_unref(t); }
};
using TablePtr = std::unique_ptr<GHashTable, TableFree>;

struct ValueFree
{
    void operator()(SecretValue* v) const { secret_value_unref(v); }
};
using ValuePtr = std::unique_ptr<SecretValue, ValueFree>;

bool IsUTF8(std::string_view inText)
{
    return g_utf8_validate(inText.data(), gssize(inText.size()), nullptr);
}

// The attribute table holds copies; string_views need not end in a NUL.
TablePtr MakeAttributes(const SecretKey& inKey)
{
    TablePtr table(g_hash_table_new_full(g_str_hash, g_str_equal, nullptr, g_free));
    g_hash_table_insert(table.get(), const_cast<char*>("service"),
                        g_strndup(inKey.service.data(), inKey.service.size()));
    g_hash_table_insert(table.get(), const_cast<char*>("server"),
                        g_strndup(inKey.server.data(), inKey.server.size()));
    g_hash_table_insert(table.get(), const_cast<char*>("account"),
                        g_strndup(inKey.account.data(), inKey.account.size()));
    return table;
}

// Errors that mean nobody answered: no bus, no service on it, or a service that
// went away. Everything else is the service's own answer.
bool IsUnreachable(const GError* inError)
{
    if (inError->domain == G_IO_ERROR)
    {
        // Connection trouble, or no bus address at all. A remote error whose name
        // GIO does not know also arrives here (DBUS_ERROR): that is an answer.
        switch (inError->code)
        {
        case G_IO_ERROR_DBUS_ERROR:
        case G_IO_ERROR_CANCELLED:
        case G_IO_ERROR_PERMISSION_DENIED:
        case G_IO_ERROR_INVALID_ARGUMENT:
        case G_IO_ERROR_INVALID_DATA:
            return false;
        default:
            return true;
        }
    }
    if (inError->domain == G_DBUS_ERROR)
    {
        switch (inError->code)
        {
        case G_DBUS_ERROR_SERVICE_UNKNOWN:
        case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
        case G_DBUS_ERROR_NO_REPLY:
        case G_DBUS_ERROR_TIMEOUT:
        case G_DBUS_ERROR_TIMED_OUT:
        case G_DBUS_ERROR_DISCONNECTED:
        case G_DBUS_ERROR_NO_SERVER:
        case G_DBUS_ERROR_NO_NETWORK:
        case G_DBUS_ERROR_BAD_ADDRESS:
        case G_DBUS_ERROR_FILE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_EXEC_FAILED:
        case G_DBUS_ERROR_SPAWN_FORK_FAILED:
        case G_DBUS_ERROR_SPAWN_CHILD_EXITED:
        case G_DBUS_ERROR_SPAWN_CHILD_SIGNALED:
        case G_DBUS_ERROR_SPAWN_FAILED:
        case G_DBUS_ERROR_SPAWN_SERVICE_INVALID:
        case G_DBUS_ERROR_SPAWN_SERVICE_NOT_FOUND:
        case G_DBUS_ERROR_SPAWN_PERMISSIONS_INVALID:
        case G_DBUS_ERROR_SPAWN_FILE_INVALID:
        case G_DBUS_ERROR_SPAWN_NO_MEMORY:
            return true;
        default:
            return false;
        }
    }
    return false;
}

// A service restarted since our last call no longer knows the transfer session
// we opened with it; a fresh connection mends that.
bool IsStaleSession(const GError* inError)
{
    return inError->domain == G_DBUS_ERROR &&
           (inError->code == G_DBUS_ERROR_UNKNOWN_OBJECT || inError->code == G_DBUS_ERROR_UNKNOWN_METHOD);
}

SecretOutcome Failure(const GError* inError, const char* inDoing)
{
    SecretOutcome outcome;
    if (IsUnreachable(inError))
    {
        outcome.status = ESecretStatus::kUnreachable;
        outcome.message = std::string("Could not ") + inDoing +
                          ": no secret service could be reached (a desktop keyring such as gnome-keyring "
                          "must be running): " +
                          inError->message;
        // Drop the connection so the next call finds a service started meanwhile.
        secret_service_disconnect();
    }
    else
    {
        outcome.status = ESecretStatus::kRefused;
        outcome.message =
            std::string("Could not ") + inDoing + ": the secret service refused: " + inError->message;
    }
    return outcome;
}

SecretOutcome InvalidText()
{
    return {ESecretStatus::kInvalid, "A secret's service, server or account name is not valid UTF-8"};
}

bool ValidKey(const SecretKey& inKey)
{
    return IsUTF8(inKey.service) && IsUTF8(inKey.server) && IsUTF8(inKey.account);
}

// Runs inCall (which sets its GError) and, when the service forgot our session,
// reconnects and runs it once more.
template <typename Call> ErrorPtr WithReconnect(Call&& inCall)
{
    GError* error = nullptr;
    inCall(&error);
    if (error && IsStaleSession(error))
    {
        g_error_free(error);
        error = nullptr;
        secret_service_disconnect();
        inCall(&error);
    }
    return ErrorPtr(error);
}

// Asks the service to unlock the default keyring (it may prompt the user); true
// when it was unlocked.
bool UnlockDefaultKeyring()
{
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, nullptr);
    if (!service)
        return false;
    bool unlocked = false;
    if (SecretCollection* collection = secret_collection_for_alias_sync(
            service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr))
    {
        GList* objects = g_list_append(nullptr, collection);
        GList* done = nullptr;
        unlocked = secret_service_unlock_sync(service, objects, nullptr, &done, nullptr) > 0;
        g_list_free_full(done, g_object_unref);
        g_list_free(objects);
        g_object_unref(collection);
    }
    g_object_unref(service);
    return unlocked;
}
} // namespace

SecretOutcome StoreSecret(const SecretKey& inKey, std::string_view inSecret, std::string_view inLabel)
{
    if (!ValidKey(inKey) || !IsUTF8(inLabel))
        return InvalidText();
    std::lock_guard lock(gSecretMutex);
    TablePtr attributes = MakeAttributes(inKey);
    std::string label(inLabel);
    ValuePtr value(secret_value_new(inSecret.data(), gssize(inSecret.size()),
                                    IsUTF8(inSecret) ? "text/plain" : "application/octet-stream"));
    // The service creates the item with "replace" set: the old secret of the same
    // attributes is swapped for the new one inside the service, never deleted first.
    auto store = [&](GError** outError)
    {
        secret_password_storev_binary_sync(&kSchema, attributes.get(), SECRET_COLLECTION_DEFAULT,
                                           label.c_str(), value.get(), nullptr, outError);
    };
    ErrorPtr error = WithReconnect(store);
    // A locked keyring is offered to the user for unlocking (the desktop's
    // prompt), then the store is tried once more.
    if (error && g_error_matches(error.get(), SECRET_ERROR, SECRET_ERROR_IS_LOCKED) && UnlockDefaultKeyring())
        error = WithReconnect(store);
    if (error)
        return Failure(error.get(), "store a password");
    return {};
}

SecretOutcome FindSecret(const SecretKey& inKey, std::string& outSecret)
{
    if (!ValidKey(inKey))
        return InvalidText();
    std::lock_guard lock(gSecretMutex);
    TablePtr attributes = MakeAttributes(inKey);
    ValuePtr value;
    ErrorPtr error = WithReconnect(
        [&](GError** outError)
        { value.reset(secret_password_lookupv_binary_sync(&kSchema, attributes.get(), nullptr, outError)); });
    if (error)
        return Failure(error.get(), "look up a password");
    if (!value)
        return {ESecretStatus::kNotFound, "No password is stored for this account"};
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    WipeSecret(outSecret);
    outSecret.assign(bytes, length);
    return {};
}

SecretOutcome DeleteSecret(const SecretKey& inKey)
{
    if (!ValidKey(inKey))
        return InvalidText();
    std::lock_guard lock(gSecretMutex);
    TablePtr attributes = MakeAttributes(inKey);
    ErrorPtr error =
        WithReconnect([&](GError** outError)
                      { secret_password_clearv_sync(&kSchema, attributes.get(), nullptr, outError); });
    if (error)
        return Failure(error.get(), "delete a password");
    return {};
}

std::string SecretNameText(std::string_view inBytes)
{
    if (IsUTF8(inBytes))
        return std::string(inBytes);
    std::string wide;
    wide.reserve(inBytes.size() * 2);
    for (const char byte : inBytes)
    {
        const auto c = static_cast<unsigned char>(byte);
        if (c < 0x80)
            wide.push_back(byte);
        else
        {
            wide.push_back(char(0xC0 | (c >> 6)));
            wide.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return wide;
}

void WipeSecret(std::string& ioSecret) noexcept
{
    if (!ioSecret.empty())
        explicit_bzero(ioSecret.data(), ioSecret.size());
    ioSecret.clear();
}
