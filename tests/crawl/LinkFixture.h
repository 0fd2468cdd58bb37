#pragma once
// The crawl fixture with an extension map of a known, small set of extensions,
// for the link tests: the plain-text scan asks it whether a suffix is a file's.

#include "CLinkDictionary.h"
#include "CrawlFixture.h"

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

// The link tests' extension map: a known, small set of extensions.
inline void UseLinkTestExtensions(testing_support::ScopedAppGlobals& ioSettings)
{
    ioSettings->mExtensionMap.Clear();
    for (const char* extension : {".html", ".gif", ".jpeg", ".php", ".phtml", ".x"})
        ioSettings->mExtensionMap.AddIfAbsent(CFixedString256(extension));
}

class LinkFixture : public testing_support::CrawlFixture
{
protected:
    LinkFixture() { UseLinkTestExtensions(mSettings); }
};
