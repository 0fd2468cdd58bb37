/*
 * Finds window descriptions as files in the bundle's resource folder and gives UReanimator a
 * lookup that reads them by resource number.
 */
#include "WindowResources.h"

#include "Bundle.h"
#include "UReanimator.h"

#include <filesystem>
#include <fstream>
#include <iterator>

std::string FindWindowDescriptionPath(ResIDT inResID)
{
    const std::string folder = BundleResourceFolder();
    if (folder.empty())
        return {};
    // Resource 128 is looked for as "windows/128.desc" in that folder.
    const std::string path = folder + "/windows/" + std::to_string(inResID) + ".desc";
    std::error_code error;
    // The overload with an error code reports a missing or unreadable path as false instead of
    // throwing.
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

void InstallWindowResources()
{
    UReanimator::SetDescriptionLookup(
        [](ResIDT inResID) -> std::optional<std::vector<UInt8>>
        {
            const std::string path = FindWindowDescriptionPath(inResID);
            if (path.empty())
                return std::nullopt;
            std::ifstream file(path, std::ios::binary);
            if (!file)
                return std::nullopt;
            // An empty file yields an empty vector, which stays distinct from the nullopt of a
            // missing one.
            return std::vector<UInt8>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        });
}
