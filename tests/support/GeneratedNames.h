#pragma once
// Dynamic pages are saved under a generated name (a UUID: 8-4-4-4-12 upper-case
// hex digits) that is new in each crawl; tests compare names with it as "UUID".

#include <cstddef>
#include <string>

namespace testing_support
{
inline std::string WithoutUUIDs(std::string inName)
{
    const auto isHex = [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); };
    for (std::size_t start = 0; start + 36 <= inName.size(); ++start)
    {
        bool uuid = true;
        for (std::size_t i = 0; i < 36 && uuid; ++i)
            uuid = (i == 8 || i == 13 || i == 18 || i == 23) ? inName[start + i] == '-'
                                                             : isHex(inName[start + i]);
        if (uuid)
            inName.replace(start, 36, "UUID");
    }
    return inName;
}
} // namespace testing_support
