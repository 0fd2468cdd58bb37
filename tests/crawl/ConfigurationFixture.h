/*
 * Gives a test a sandboxed home, creates the configurations folder inside it, and points the
 * application globals there with a fixed user agent. SetUp does this before the test body runs, so
 * a derived fixture that overrides SetUp must call this one first. The free helpers copy lists
 * into plain vectors for comparison and append login realms, and the static ones move file
 * contents unchanged in binary mode.
 */
#pragma once
// A settings object whose "Configurations" folder and application-support
// folder live in a sandbox, as the configuration record and files need them.

#include "CConfiguration.h"
#include "ScopedAppGlobals.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// The values of a pooled list in order.
template <typename List> auto ToVector(const List& inList)
{
    // Dereferencing the iterator can give a const reference, which a vector cannot hold, so the
    // qualifiers are stripped to get the plain value type.
    std::vector<std::remove_cvref_t<decltype(*inList.begin())>> values;
    for (const auto& value : inList)
        values.push_back(value);
    return values;
}

inline std::vector<std::string> Items(const CFixedStringList& inList)
{
    std::vector<std::string> items;
    for (const CFixedString256& item : inList)
        items.emplace_back(item.c_str());
    return items;
}

inline void AddRealm(CConfiguration& ioConfiguration, const char* inRealm, const char* inUser,
                     const char* inPassword)
{
    ioConfiguration.siteLogin.realmList.Append(CRealm{inRealm, inUser, inPassword});
}

class ConfigurationFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(ConfigurationsFolder());
        mGlobals->mConfigurationsFolder.mPath = ConfigurationsFolder().string();
        mGlobals->mUserAgent = "Quillfin/4.2 (X11; Linux; en)";
    }

    std::filesystem::path ConfigurationsFolder() const
    {
        return mSandbox.Home() / ".local/share/Varnock Software/Quillfin/Configurations";
    }
    // Only names the folder: unlike the configurations folder, SetUp does not create it.
    std::filesystem::path GrabbedFilesFolder() const
    {
        return mSandbox.Home() / ".local/share/Varnock Software/Quillfin/Grabbed Files";
    }

    static std::string ReadBytes(const std::filesystem::path& inPath)
    {
        std::ifstream in(inPath, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    static void WriteBytes(const std::filesystem::path& inPath, const std::string& inBytes)
    {
        std::ofstream(inPath, std::ios::binary) << inBytes;
    }

    // Declared before mGlobals, so it is built first and destroyed last and outlives the globals
    // that hold a path inside it.
    testing_support::Sandbox mSandbox;
    testing_support::ScopedAppGlobals mGlobals; // gAppGlobals for the test
};
