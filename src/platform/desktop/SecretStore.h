#pragma once
// The desktop's secret store (the Secret Service over D-Bus, through libsecret):
// small secrets kept encrypted by the user's keyring, found again by their
// service, server and account. There is no fallback: without a secret service
// every call fails with kUnreachable and a message saying so, and nothing is
// ever written to a file by this code.
//
// Every text given here must be valid UTF-8 (D-Bus carries only UTF-8 names);
// the secret itself is any bytes and comes back exactly as stored. The calls
// block the calling thread until the service answers (at most the bus time-out);
// a locked keyring may show the desktop's unlock prompt.

#include <string>
#include <string_view>

enum class ESecretStatus
{
    kOK,
    kNotFound,    // the service answered: no such secret
    kUnreachable, // no session bus, or no secret service on it
    kRefused,     // the service answered with an error (locked, denied, failed)
    kInvalid,     // a text was not valid UTF-8
};

struct SecretOutcome
{
    ESecretStatus status = ESecretStatus::kOK;
    std::string message; // what went wrong, for the log; never holds the secret

    bool Ok() const { return status == ESecretStatus::kOK; }
};

// Which secret: the three texts are kept as separate attributes of the item.
struct SecretKey
{
    std::string_view service;
    std::string_view server;
    std::string_view account;
};

// Stores inSecret under inKey in the default keyring, replacing an earlier secret
// of the same key in one step: when the store fails the earlier one is still there.
SecretOutcome StoreSecret(const SecretKey& inKey, std::string_view inSecret, std::string_view inLabel);

// Finds the secret of inKey into outSecret (left as it was unless kOK).
// The caller should wipe outSecret when done with it (WipeSecret).
SecretOutcome FindSecret(const SecretKey& inKey, std::string& outSecret);

// Removes the secret of inKey; kOK also when there was none.
SecretOutcome DeleteSecret(const SecretKey& inKey);

// A name for a key from the program's bytes: UTF-8 text stays as it is; other
// text is single-byte and is widened byte for byte, which keeps distinct names distinct.
std::string SecretNameText(std::string_view inBytes);

// Overwrites the bytes of a string that held a secret, then empties it.
void WipeSecret(std::string& ioSecret) noexcept;
