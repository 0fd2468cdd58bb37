#include "URLLogin.h"

#include <algorithm>

std::string URLWithoutLogin(std::string_view inURL)
{
    std::string url(inURL);
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return url;
    // The authority ends at the first "/", "?" or "#"; its last "@" ends the
    // user information (a password may hold another "@").
    const std::size_t hostStart = scheme + 3;
    const std::size_t hostEnd = std::min(url.find_first_of("/?#", hostStart), url.size());
    const std::size_t at = url.find_last_of('@', hostEnd == hostStart ? hostStart : hostEnd - 1);
    if (at != std::string::npos && at >= hostStart && at < hostEnd)
        url.erase(hostStart, at + 1 - hostStart);
    return url;
}
