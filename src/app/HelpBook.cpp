/*
 * Resolves help pages and Help menu commands to something the desktop can open. Commands go
 * through one resolver, which gives a file path or an address and answers with an empty string for
 * anything missing or refused. Opening a command then only has to tell a path from an address.
 */
#include "HelpBook.h"

#include "AppCommands.h"
#include "Bundle.h"
#include "CoreFoundation.h"
#include "DesktopOpen.h"

#include <filesystem>

namespace
{
// The value of the information dictionary's key as text; empty when absent.
std::string InfoText(const char* inKey)
{
    CFDictionaryRef info = BundleInfoDictionary();
    if (!info)
        return {};
    const void* value = CFDictionaryGetValue(info, CFStringMakeConstant(inKey));
    // The type is checked before the cast below, so a number or an array under the key counts as
    // absent.
    if (!value || CFGetTypeID(value) != CFStringGetTypeID())
        return {};
    return static_cast<CFStringRef>(value)->UTF8();
}

// Only addresses the desktop's browser opens as pages: never a program or a file.
bool IsWebAddress(const std::string& inURL)
{
    return inURL.starts_with("https://") || inURL.starts_with("http://");
}
} // namespace

std::string HelpPagePath(std::string_view inPage)
{
    // Without '/' or a leading '.', the name cannot leave the help folder ("../x.html" fails on
    // both). A NUL would end the path early in system calls.
    if (inPage.empty() || inPage.front() == '.' || inPage.find('/') != std::string_view::npos ||
        inPage.find('\0') != std::string_view::npos)
        return {};
    const std::string folder = BundleResourceFolder();
    if (folder.empty())
        return {};
    const std::string path = folder + "/help/" + std::string(inPage);
    std::error_code error;
    // With the error argument, a path that cannot be examined gives false instead of an exception.
    return std::filesystem::is_regular_file(path, error) ? path : std::string();
}

OSErr OpenHelpPage(std::string_view inPage)
{
    std::string path = HelpPagePath(inPage);
    if (path.empty())
        path = HelpPagePath(kHelpBookIndex);
    if (path.empty())
        return fnfErr;
    return OpenFileWithDesktop(path);
}

std::string HelpCommandTarget(CommandT inCommand)
{
    std::string target;
    switch (inCommand)
    {
    case cmd_HelpBook:
        return HelpPagePath(kHelpBookIndex);
    case cmd_ReadMe:
        return HelpPagePath("ReadMe.html");
    case cmd_Tour:
        target = InfoText(kInfoTourURL);
        break;
    case cmd_StorePage:
        target = InfoText(kInfoStoreURL);
        break;
    case cmd_WebSite:
        target = InfoText(kInfoWebSiteURL);
        break;
    case cmd_MailSupport:
    {
        const std::string address = InfoText(kInfoSupportAddress);
        // One address and nothing a mail program would read as more fields.
        if (address.empty() || address.find_first_of("?&<>\"' \r\n\t,;:/") != std::string::npos ||
            address.find('@') == std::string::npos)
            return {};
        return "mailto:" + address;
    }
    default:
        return {};
    }
    return IsWebAddress(target) ? target : std::string();
}

OSErr ObeyHelpCommand(CommandT inCommand)
{
    const std::string target = HelpCommandTarget(inCommand);
    if (target.empty())
        return paramErr;
    // File targets come from the resource folder's path; the other targets begin with "http" or
    // "mailto:".
    if (target.front() == '/')
        return OpenFileWithDesktop(target);
    return OpenURLWithDesktop(target);
}
