/*
 * Stores, finds and deletes passwords in the user's keyring, and keeps copies in memory that
 * answer when the keyring cannot be reached. Server and user pass through SecretNameText first, so
 * keyring and cache are asked under the same names. A password enters the cache only after the
 * keyring took it or returned it. Remember, Forget and Recall each lock the cache for themselves,
 * and no lock is held during a keyring call, which may be slow.
 */
#include "Keychain.h"

#include "SecretStore.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace
{
constexpr std::string_view kServiceName = "Quillfin";

// Server and user to the password the keyring last gave (or took) for them.
struct KeychainCache
{
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, std::string> passwords;

    // The map would free its strings with the passwords still in them, so they are wiped first.
    // The cache is static, so this runs at program exit.
    ~KeychainCache()
    {
        for (auto& entry : passwords)
            WipeSecret(entry.second);
    }
};

KeychainCache& Cache()
{
    static KeychainCache cache;
    return cache;
}

void Remember(const std::string& inServer, const std::string& inUser, std::string_view inPassword)
{
    KeychainCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    std::string& slot = cache.passwords[{inServer, inUser}];
    // Wiped before the new text is assigned, because a longer password can move the string to a
    // new buffer and free the old one unwiped. For a new pair the slot is still empty.
    WipeSecret(slot);
    slot.assign(inPassword);
}

void Forget(const std::string& inServer, const std::string& inUser)
{
    KeychainCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.passwords.find({inServer, inUser});
    if (it == cache.passwords.end())
        return;
    // This has to come before the erase, which frees the string's memory.
    WipeSecret(it->second);
    cache.passwords.erase(it);
}

bool Recall(const std::string& inServer, const std::string& inUser, CFixedString256& outPassword)
{
    KeychainCache& cache = Cache();
    std::lock_guard lock(cache.mutex);
    auto it = cache.passwords.find({inServer, inUser});
    if (it == cache.passwords.end())
        return false;
    // The text is taken while the lock is held, since another thread's Remember or Forget could
    // wipe these bytes.
    outPassword.AssignBytes(it->second.data(), it->second.size());
    return true;
}

OSStatus StatusOf(const SecretOutcome& inOutcome, std::string* outMessage)
{
    if (outMessage)
        *outMessage = inOutcome.message;
    switch (inOutcome.status)
    {
    case ESecretStatus::kOK:
        return errSecSuccess;
    case ESecretStatus::kNotFound:
        return errSecItemNotFound;
    case ESecretStatus::kUnreachable:
        return errSecNotAvailable;
    case ESecretStatus::kInvalid:
        return errSecParam;
    // Leaves the switch for the last return, which also covers a status outside the listed values.
    case ESecretStatus::kRefused:
        break;
    }
    return errSecAuthFailed;
}

bool IsEmpty(const char* inText)
{
    return !inText || !*inText;
}
} // namespace

OSStatus StoreKeychainPassword(const char* inServer, const char* inUser, const char* inPassword,
                               std::string* outMessage)
{
    if (outMessage)
        outMessage->clear();
    // Success here means only that there was nothing to store; the keyring is not asked.
    if (IsEmpty(inServer) || IsEmpty(inUser) || IsEmpty(inPassword))
        return errSecSuccess;
    const std::string server = SecretNameText(inServer);
    const std::string user = SecretNameText(inUser);
    const std::string label = std::string(kServiceName) + ": " + server + " (" + user + ")";
    const std::string_view password(inPassword, std::strlen(inPassword));
    const SecretOutcome outcome = StoreSecret({kServiceName, server, user}, password, label);
    // The keyring now holds this password: a cached older one must never answer for it.
    if (outcome.Ok())
        Remember(server, user, password);
    return StatusOf(outcome, outMessage);
}

OSStatus FindKeychainPassword(const char* inServer, const char* inUser, CFixedString256& outPassword,
                              std::string* outMessage)
{
    if (outMessage)
        outMessage->clear();
    // This success leaves outPassword untouched, so a caller that may pass empty names must not
    // take the status as proof of a password.
    if (IsEmpty(inServer) || IsEmpty(inUser))
        return errSecSuccess;
    const std::string server = SecretNameText(inServer);
    const std::string user = SecretNameText(inUser);
    std::string found;
    const SecretOutcome outcome = FindSecret({kServiceName, server, user}, found);
    if (outcome.Ok())
    {
        OSStatus status = errSecSuccess;
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): looks for a NUL among the bytes
        if (found.size() >= CFixedString256::kCapacity || std::memchr(found.data(), '\0', found.size()))
        {
            // The password is refused rather than cut, because a shortened one, or one that ends
            // early at an inner NUL, would be a wrong password.
            status = errSecParam;
            if (outMessage)
                *outMessage = "The stored password does not fit a 255-byte text";
        }
        else
        {
            outPassword.AssignBytes(found.data(), found.size());
            Remember(server, user, found);
        }
        // Both branches come through here, so the local copy is wiped whether or not it fitted.
        WipeSecret(found);
        return status;
    }
    // Only a keyring that cannot be reached lets the cache answer: when the keyring
    // is there and says no, a password remembered from earlier must not override it.
    if (outcome.status == ESecretStatus::kUnreachable && Recall(server, user, outPassword))
        return errSecSuccess;
    return StatusOf(outcome, outMessage);
}

OSStatus DeleteKeychainPassword(const char* inServer, const char* inUser, std::string* outMessage)
{
    if (outMessage)
        outMessage->clear();
    if (IsEmpty(inServer) || IsEmpty(inUser))
        return errSecSuccess;
    const std::string server = SecretNameText(inServer);
    const std::string user = SecretNameText(inUser);
    // The cached copy goes first and whatever the keyring answers, so it cannot be recalled after
    // a delete that failed because the keyring was out of reach.
    Forget(server, user);
    return StatusOf(DeleteSecret({kServiceName, server, user}), outMessage);
}
