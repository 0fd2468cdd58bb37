#pragma once
// A settings object whose extension map holds a known, small set of extensions,
// for the link tests: the plain-text scan asks it whether a suffix is a file's.

#include "CAppGlobals.h"
#include "CLinkDictionary.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

// A dictionary's entries in their order.
using Pairs = std::vector<std::pair<std::string, std::string>>;
inline Pairs Entries(const CLinkDictionary& inLinks)
{
    Pairs entries;
    for (const CLinkDictionary::Entry& entry : inLinks)
        entries.emplace_back(entry.mKey, entry.mValue);
    return entries;
}

class LinkFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mGlobals.mExtensionMap.Clear();
        for (const char* extension : {".html", ".gif", ".jpeg", ".php", ".phtml", ".x"})
            mGlobals.mExtensionMap.AddIfAbsent(CFixedString256(extension));
        gAppGlobals = &mGlobals;
    }
    void TearDown() override { gAppGlobals = nullptr; }

    CAppGlobals mGlobals;
};
