/*
 * Stores, finds and deletes passwords through the program's keychain functions and checks the
 * results against the keyring that the harness starts, locks and stops. Found reads through the
 * functions under test, CountItems asks the harness instead, and Probe repeats an operation in a
 * second process that shares the keyring but not this process's cache. All tests use the same
 * keyring, so a test that stops or locks it has to start it again before it ends.
 */
#include "Keychain.h"

#include "SecretServiceHarness.h"
#include "SystemLibraryLeaks.h"

#include <gtest/gtest.h>

#include <string>

using testing_support::SecretServiceHarness;

namespace
{
// GoogleTest takes ownership of the environment, so nothing here deletes it. The variable exists
// only to make the registration run during static initialization, before the tests start.
[[maybe_unused]] const auto* const gHarness = ::testing::AddGlobalTestEnvironment(new SecretServiceHarness);

SecretServiceHarness& Harness()
{
    return SecretServiceHarness::Instance();
}

// Each test uses its own server text: the per-run cache and the keyring are
// shared by every test of this process.
std::string ServerFor(const char* inTest)
{
    return std::string("mail.") + inTest + ".example";
}

// Asks the harness rather than the functions under test, so a duplicate shows even when a find
// returns the right password. The three attributes must match those the store writes, otherwise
// the count is 0.
int CountItems(const std::string& inServer, const std::string& inUser)
{
    return Harness().CountItems({{"service", "Quillfin"}, {"server", inServer}, {"account", inUser}});
}

// Returns the probe's exit status: 0 on success, 1 when the keychain call failed, 2 for a wrong
// number of arguments. The input becomes the probe's standard input, which its store command reads
// to the end as the password.
int Probe(const std::vector<std::string>& inArgs, std::string* outOutput = nullptr,
          const std::string& inInput = {})
{
    std::vector<std::string> args = {KEYCHAIN_PROBE};
    args.insert(args.end(), inArgs.begin(), inArgs.end());
    return SecretServiceHarness::Run(args, outOutput, inInput);
}

// The output starts as "(unchanged)", so a find that wrote nothing can be told from one that
// returned an empty password.
std::string Found(const std::string& inServer, const std::string& inUser, OSStatus* outStatus = nullptr)
{
    CFixedString256 password("(unchanged)");
    const OSStatus status = FindKeychainPassword(inServer.c_str(), inUser.c_str(), password);
    if (outStatus)
        *outStatus = status;
    return password.c_str();
}
} // namespace

TEST(Keychain, PasswordStoredHereIsFoundByAnotherProcessAndBack)
{
    const std::string server = ServerFor("crossprocess");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "ann", "first-Pa55"), errSecSuccess);

    std::string output;
    ASSERT_EQ(Probe({"find", server, "ann"}, &output), 0);
    EXPECT_EQ(output, "first-Pa55");

    // The other process replaces it; this one sees the new password, not its cache.
    ASSERT_EQ(Probe({"store", server, "ann"}, nullptr, "second-Pa55"), 0);
    EXPECT_EQ(Found(server, "ann"), "second-Pa55");
    EXPECT_EQ(CountItems(server, "ann"), 1);
}

TEST(Keychain, StoringAgainReplacesTheOneItem)
{
    const std::string server = ServerFor("replace");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "bob", "one"), errSecSuccess);
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "bob", "two"), errSecSuccess);
    EXPECT_EQ(CountItems(server, "bob"), 1);
    EXPECT_EQ(Found(server, "bob"), "two");
}

TEST(Keychain, EmptyTextsDoNothingAndSucceed)
{
    const std::string server = ServerFor("empty");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "cy", "kept"), errSecSuccess);

    struct Case
    {
        const char* server;
        const char* user;
        const char* password;
    };
    // Each row leaves out one text. The first names the account that already holds "kept", so an
    // empty password must neither overwrite nor delete it.
    const Case cases[] = {
        {server.c_str(), "cy", ""},
        {"", "cy", "other"},
        {server.c_str(), "", "other"},
        {nullptr, "cy", "other"},
    };
    for (const auto& c : cases)
    {
        // Building a std::string from a null pointer is undefined, so the null server needs a
        // printable substitute. User and password are not null in any row.
        SCOPED_TRACE(std::string(c.server ? c.server : "(null)") + "/" + c.user + "/" + c.password);
        EXPECT_EQ(StoreKeychainPassword(c.server, c.user, c.password), errSecSuccess);
    }
    EXPECT_EQ(Found(server, "cy"), "kept");
    EXPECT_EQ(CountItems(server, "cy"), 1);
    EXPECT_EQ(CountItems("", "cy"), 0);

    CFixedString256 out("(unchanged)");
    // A find with an empty server or user also reports success without writing, so the status
    // alone does not tell a caller that a password came back.
    EXPECT_EQ(FindKeychainPassword("", "cy", out), errSecSuccess);
    EXPECT_EQ(FindKeychainPassword(server.c_str(), "", out), errSecSuccess);
    EXPECT_STREQ(out.c_str(), "(unchanged)");
}

TEST(Keychain, UnknownAccountIsNotFoundAndLeavesTheOutputAlone)
{
    OSStatus status = 0;
    EXPECT_EQ(Found(ServerFor("unknown"), "nobody", &status), "(unchanged)");
    EXPECT_EQ(status, errSecItemNotFound);
}

TEST(Keychain, AccountsAreKeptApartWhateverTheirTexts)
{
    // Server and user are separate attributes: texts that would join to the same
    // "server:user" account, or agree in their first 255 characters, stay apart.
    const std::string longServer(250, 's');
    struct Case
    {
        std::string server;
        std::string user;
        const char* password;
    };
    // The first two rows both join to "a:b:c". In the long rows 250 characters, a colon and "user"
    // already make 255, so the differing last letter lies beyond that limit. The final two spell
    // the same names in Mac Roman and in UTF-8, and must stay apart because their bytes differ.
    const Case cases[] = {
        {"a:b", "c", "joined-1"},
        {"a", "b:c", "joined-2"},
        {longServer, "user-0001x", "long-1"},
        {longServer, "user-0001y", "long-2"},
        {"caf\x8e.example", "j\x9arg", "macroman"}, // single-byte (non-UTF-8) names
        {"caf\xc3\xa9.example", "j\xc3\xb6rg", "utf8"},
    };
    // Everything is stored before anything is read, so if two rows shared an item, the earlier one
    // would come back with the later one's password.
    for (const auto& c : cases)
        ASSERT_EQ(StoreKeychainPassword(c.server.c_str(), c.user.c_str(), c.password), errSecSuccess);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.server + " / " + c.user);
        EXPECT_EQ(Found(c.server, c.user), c.password);
    }
}

TEST(Keychain, AFailedStoreKeepsTheOldPassword)
{
    const std::string server = ServerFor("failedstore");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "dee", "old-password"), errSecSuccess);
    // Finding it once makes this a password the process may remember, which gives the check after
    // the lock its meaning.
    ASSERT_EQ(Found(server, "dee"), "old-password");

    // A locked keyring still answers but refuses, unlike a stopped one, which cannot be reached at
    // all. Only the second case lets the cache answer.
    ASSERT_TRUE(Harness().LockKeyring());
    std::string message;
    const OSStatus status = StoreKeychainPassword(server.c_str(), "dee", "new-password", &message);
    EXPECT_NE(status, errSecSuccess);
    EXPECT_FALSE(message.empty());
    // The keyring answers (it is locked), so the remembered password must not.
    OSStatus findStatus = 0;
    EXPECT_EQ(Found(server, "dee", &findStatus), "(unchanged)");
    EXPECT_NE(findStatus, errSecSuccess);

    Harness().StopKeyring();
    ASSERT_TRUE(Harness().StartKeyring()); // unlocked again with the login password
    EXPECT_EQ(Found(server, "dee"), "old-password");
    EXPECT_EQ(CountItems(server, "dee"), 1);
}

TEST(Keychain, WithoutAServiceStoresFailAndOnlyTheCacheAnswers)
{
    const std::string server = ServerFor("unreachable");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "eve", "cached-one"), errSecSuccess);
    ASSERT_EQ(Found(server, "eve"), "cached-one");

    Harness().StopKeyring();
    OSStatus status = 0;
    EXPECT_EQ(Found(server, "eve", &status), "cached-one");
    EXPECT_EQ(status, errSecSuccess);
    // Nothing is remembered for this user, and with no service nobody can say whether an item
    // exists, so the status is errSecNotAvailable and not errSecItemNotFound.
    EXPECT_EQ(Found(server, "never-found", &status), "(unchanged)");
    EXPECT_EQ(status, errSecNotAvailable);

    std::string message;
    EXPECT_EQ(StoreKeychainPassword(server.c_str(), "eve", "not-stored", &message), errSecNotAvailable);
    EXPECT_NE(message.find("secret service"), std::string::npos) << message;
    // A store that cannot reach the service must fail outright and not fall back to writing the
    // password to a file.
    EXPECT_EQ(Harness().FilesHolding("not-stored"), std::vector<std::string>{});

    ASSERT_TRUE(Harness().StartKeyring());
    // The failed store changed nothing: the keyring still holds the earlier password, and
    // "not-stored" does not surface from the cache either.
    EXPECT_EQ(Found(server, "eve"), "cached-one");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "eve", "stored-later"), errSecSuccess);
    EXPECT_EQ(Found(server, "eve"), "stored-later");
}

TEST(Keychain, AProcessWithoutASessionBusIsToldThereIsNoSecretService)
{
    // No bus address, no runtime folder to find one in, no display to start one.
    std::string output;
    // Runs the probe through env, because Probe has no way to change the environment. Only the
    // child loses its bus; this process keeps its own and can still count items afterwards.
    EXPECT_EQ(SecretServiceHarness::Run({"env", "-u", "DBUS_SESSION_BUS_ADDRESS", "-u", "DISPLAY",
                                         "XDG_RUNTIME_DIR=/nonexistent", KEYCHAIN_PROBE, "store",
                                         ServerFor("nobus"), "hal"},
                                        &output, "never-stored"),
              1);
    // With a start position of 0, rfind can match only at the beginning, so this is a prefix test
    // and the rest of the message is free to vary.
    EXPECT_EQ(output.rfind("status " + std::to_string(errSecNotAvailable) +
                               ": Could not store a password: no secret "
                               "service could be reached",
                           0),
              0u)
        << output;
    EXPECT_EQ(CountItems(ServerFor("nobus"), "hal"), 0);
}

TEST(Keychain, TheCacheNeverOverridesTheServicesAnswer)
{
    const std::string server = ServerFor("deleted");
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "fay", "short-lived"), errSecSuccess);
    ASSERT_EQ(Found(server, "fay"), "short-lived");

    // Removed by another process: the keyring says "no such password" and that holds.
    ASSERT_EQ(Probe({"delete", server, "fay"}), 0);
    OSStatus status = 0;
    EXPECT_EQ(Found(server, "fay", &status), "(unchanged)");
    EXPECT_EQ(status, errSecItemNotFound);

    // Deleted here: gone from the keyring and from the cache, even with no service.
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "fay", "again"), errSecSuccess);
    ASSERT_EQ(DeleteKeychainPassword(server.c_str(), "fay"), errSecSuccess);
    // Deleting an account that is already gone counts as success.
    EXPECT_EQ(DeleteKeychainPassword(server.c_str(), "fay"), errSecSuccess);
    Harness().StopKeyring();
    // With the service stopped a remembered password would be returned here, so getting none shows
    // that the delete cleared the cache too.
    EXPECT_EQ(Found(server, "fay", &status), "(unchanged)");
    EXPECT_EQ(status, errSecNotAvailable);
    ASSERT_TRUE(Harness().StartKeyring());
}

TEST(Keychain, NoSecretReachesAnyFileInTheClear)
{
    const std::string server = ServerFor("noleak");
    // The text is distinctive so that a match in some file cannot be a coincidence.
    const std::string secret = "Zq7-unmistakable-secret-9Xw";
    ASSERT_EQ(StoreKeychainPassword(server.c_str(), "gil", secret.c_str()), errSecSuccess);
    std::string output;
    ASSERT_EQ(Probe({"find", server, "gil"}, &output), 0);
    ASSERT_EQ(output, secret);
    EXPECT_EQ(Found(server, "gil"), secret);

    // Stopping the daemon makes it write out whatever it still holds.
    Harness().StopKeyring();
    // Without this check the searches below could come back empty merely because the keyring had
    // not been written to disk.
    ASSERT_TRUE(std::filesystem::exists(Harness().Box().Home() / ".local/share/keyrings/login.keyring"));
    EXPECT_EQ(Harness().FilesHolding(secret), std::vector<std::string>{});
    EXPECT_EQ(Harness().FilesHolding(SecretServiceHarness::kKeyringPassword), std::vector<std::string>{});
    ASSERT_TRUE(Harness().StartKeyring());
    EXPECT_EQ(Found(server, "gil"), secret);
}
