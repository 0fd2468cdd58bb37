/*
 * Reads a key file line by line and gathers the keys of one group into a map. A flag, set anew at
 * each header line, tells whether the following keys belong to the wanted group.
 */
#include "KeyFile.h"

#include <fstream>

std::optional<KeyFileGroup> ReadKeyFileGroup(const std::string& inPath, std::string_view inGroup)
{
    std::ifstream file(inPath);
    if (!file)
        return std::nullopt;
    KeyFileGroup keys;
    bool inWantedGroup = false;
    for (std::string line; std::getline(file, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[')
        {
            // A group named twice adds to what it held, as the format allows.
            const std::size_t close = line.find(']');
            // For "[Desktop Entry]" close is 14, so 13 characters are compared. A header without
            // ']' matches nothing and ends the wanted group.
            inWantedGroup =
                close != std::string::npos && std::string_view(line).substr(1, close - 1) == inGroup;
            continue;
        }
        const std::size_t equals = line.find('=');
        if (!inWantedGroup || equals == std::string::npos)
            continue;
        // The first '=' splits the line: "Name = A=B" gives the key "Name" and the value "A=B".
        std::size_t keyEnd = equals;
        while (keyEnd > 0 && (line[keyEnd - 1] == ' ' || line[keyEnd - 1] == '\t'))
            --keyEnd;
        std::size_t valueStart = equals + 1;
        while (valueStart < line.size() && (line[valueStart] == ' ' || line[valueStart] == '\t'))
            ++valueStart;
        if (keyEnd == 0)
            continue;
        keys.insert_or_assign(line.substr(0, keyEnd), line.substr(valueStart));
    }
    return keys;
}
