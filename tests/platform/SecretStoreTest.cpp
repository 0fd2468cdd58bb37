/*
 * Stores, finds and deletes secrets through a running secret service that the harness provides,
 * and checks the status and text each call gives back. A secret is addressed by a key of three
 * strings, and the tests use different keys so that they do not disturb each other in the shared
 * keyring. The last test stops that keyring and must start it again, because the harness is shared
 * by the whole program.
 */
#include "SecretStore.h"

#include "SecretServiceHarness.h"
#include "SystemLibraryLeaks.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::SecretServiceHarness;

namespace
{
// Runs while globals are initialised, so the harness is registered before any test starts.
// GoogleTest owns and deletes it; the variable exists only to make the call happen.
[[maybe_unused]] const auto* const gHarness = ::testing::AddGlobalTestEnvironment(new SecretServiceHarness);
} // namespace

TEST(SecretStore, SecretsComeBackByteForByte)
{
    // The explicit length of 8 is needed because the literal would otherwise end at the NUL,
    // leaving just the first letter.
    const std::string secret("a\0b\xff\x80 \xc3(", 8); // a NUL, bytes that are no UTF-8
    const SecretKey key{"QuillfinTest", "bytes.example", "ann"};
    ASSERT_TRUE(StoreSecret(key, secret, "test item").Ok());

    // Holds old text so that a successful find has to replace it, not add to it.
    std::string found = "old";
    const SecretOutcome outcome = FindSecret(key, found);
    ASSERT_TRUE(outcome.Ok()) << outcome.message;
    EXPECT_EQ(found, secret);
    WipeSecret(found);
    EXPECT_TRUE(found.empty());
}

TEST(SecretStore, KeysDifferingInAnyAttributeAreDifferentSecrets)
{
    // Each later key differs from the first in one attribute, twice by a single added character,
    // so a prefix match would be caught.
    const SecretKey keys[] = {
        {"QuillfinTest", "attr.example", "bo"},
        {"QuillfinTest", "attr.example", "bob"},
        {"QuillfinTest", "attr.example2", "bo"},
        {"OtherService", "attr.example", "bo"},
    };
    // Everything is stored before anything is looked up; otherwise a key that overwrote another
    // would go unnoticed.
    for (std::size_t i = 0; i < std::size(keys); ++i)
        ASSERT_TRUE(StoreSecret(keys[i], "secret-" + std::to_string(i), "test item").Ok());
    for (std::size_t i = 0; i < std::size(keys); ++i)
    {
        SCOPED_TRACE(i);
        std::string found;
        ASSERT_TRUE(FindSecret(keys[i], found).Ok());
        EXPECT_EQ(found, "secret-" + std::to_string(i));
    }
}

TEST(SecretStore, DeletedSecretsAreNotFound)
{
    const SecretKey key{"QuillfinTest", "delete.example", "cy"};
    ASSERT_TRUE(StoreSecret(key, "gone soon", "test item").Ok());
    ASSERT_TRUE(DeleteSecret(key).Ok());
    EXPECT_TRUE(DeleteSecret(key).Ok()); // nothing left to delete is no error
    std::string found = "unchanged";
    EXPECT_EQ(FindSecret(key, found).status, ESecretStatus::kNotFound);
    // A failed find leaves the caller's string as it was.
    EXPECT_EQ(found, "unchanged");
}

TEST(SecretStore, NamesThatAreNoUTF8AreRefusedUnlessWidened)
{
    const SecretKey bad{"QuillfinTest", "caf\xe9", "dee"};
    EXPECT_EQ(StoreSecret(bad, "x", "test item").status, ESecretStatus::kInvalid);
    std::string found;
    EXPECT_EQ(FindSecret(bad, found).status, ESecretStatus::kInvalid);

    EXPECT_EQ(SecretNameText("caf\xc3\xa9"), "caf\xc3\xa9"); // UTF-8 stays
    // The lone byte E9 is taken as the character U+00E9, which is C3 A9 in UTF-8.
    EXPECT_EQ(SecretNameText("caf\xe9"), "caf\xc3\xa9");     // single bytes are widened
    EXPECT_EQ(SecretNameText("plain"), "plain");
}

TEST(SecretStore, WithoutAServiceEveryCallSaysSoAndTheNextServiceIsFound)
{
    const SecretKey key{"QuillfinTest", "away.example", "eve"};
    ASSERT_TRUE(StoreSecret(key, "kept", "test item").Ok());
    SecretServiceHarness::Instance().StopKeyring();
    std::string found;
    // All three calls run while the keyring is down, and the braces evaluate them from left to
    // right.
    const SecretOutcome outcomes[] = {StoreSecret(key, "new", "test item"), FindSecret(key, found),
                                      DeleteSecret(key)};
    for (const auto& outcome : outcomes)
    {
        EXPECT_EQ(outcome.status, ESecretStatus::kUnreachable);
        EXPECT_NE(outcome.message.find("no secret service could be reached"), std::string::npos)
            << outcome.message;
    }
    ASSERT_TRUE(SecretServiceHarness::Instance().StartKeyring());
    ASSERT_TRUE(FindSecret(key, found).Ok());
    // Still the first value: the store that failed changed nothing, and the secret outlived the
    // restart.
    EXPECT_EQ(found, "kept");
}
