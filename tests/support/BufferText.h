#pragma once
// The bytes a fetch's buffer holds, in memory or spilled to its file, as one text.

#include "CLDynamicBuffer.h"

#include <string>

namespace testing_support
{
inline std::string BufferText(const CLDynamicBuffer& inBuffer)
{
    std::string text;
    inBuffer.ForEachBlock(
        [&](const char* inBytes, SInt64 inCount)
        {
            text.append(inBytes, std::size_t(inCount));
            return true;
        });
    return text;
}
} // namespace testing_support
