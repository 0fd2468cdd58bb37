#pragma once
// The whole content of a file as bytes ("" when it cannot be read).

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace testing_support
{
inline std::string FileText(const std::filesystem::path& inPath)
{
    std::ifstream in(inPath, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
} // namespace testing_support
