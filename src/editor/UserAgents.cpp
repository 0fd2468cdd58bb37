/*
 * Turns a text file of user agents into a preference dictionary, and removes or looks for that
 * preference. ImportUserAgents reads the file, has ParseUserAgentList make name and agent pairs,
 * and stores them in one step at the end, so a failed read or an oversized file leaves the old
 * preference alone.
 */
#include "UserAgents.h"

#include "CFPreferences.h"
#include "CoreFoundation.h"
#include "FileSystem.h"
#include "Preferences.h"
#include "TextEncoding.h"

#include <memory>

namespace
{
constexpr std::size_t kMaxLineBytes = 255;

std::string CutLine(std::string_view inLine)
{
    if (inLine.size() <= kMaxLineBytes)
        return std::string(inLine);
    // inLine[end] is the first byte to be dropped. While it is a UTF-8 continuation byte the cut
    // would split a character, so it moves back: a two-byte character at bytes 254 and 255 leaves
    // 254 bytes.
    std::size_t end = kMaxLineBytes;
    if (IsValidUTF8(inLine))
        while (end > 0 && (static_cast<unsigned char>(inLine[end]) & 0xC0) == 0x80)
            --end;
    return std::string(inLine.substr(0, end));
}

CFStringRef Key()
{
    return CFStringMakeConstant(kPrefUserAgents);
}
} // namespace

std::vector<std::pair<std::string, std::string>> ParseUserAgentList(std::string_view inText)
{
    std::vector<std::pair<std::string, std::string>> entries;
    std::size_t start = 0;
    while (start < inText.size())
    {
        std::size_t end = inText.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = inText.size();
        const std::string line = CutLine(inText.substr(start, end - start));
        // CR LF is one line end; a blank line gives nothing.
        start = end + (end + 1 < inText.size() && inText[end] == '\r' && inText[end + 1] == '\n' ? 2 : 1);
        std::vector<std::string> parts;
        // Stops after two parts: a line of tab, A, tab, tab, B, tab, C gives A and B.
        std::size_t at = 0;
        while (at < line.size() && parts.size() < 2)
        {
            const std::size_t from = line.find_first_not_of('\t', at);
            if (from == std::string::npos)
                break;
            std::size_t to = line.find('\t', from);
            if (to == std::string::npos)
                to = line.size();
            parts.push_back(line.substr(from, to - from));
            at = to;
        }
        if (parts.size() < 2)
            continue;
        // A linear search, which keeps the entries in file order without a second container.
        bool known = false;
        for (const auto& entry : entries)
            known = known || entry.first == parts[0];
        if (!known)
            entries.emplace_back(parts[0], parts[1]);
    }
    return entries;
}

OSErr ImportUserAgents(const std::string& inPath)
{
    std::unique_ptr<char[]> bytes;
    SInt64 count = 0;
    if (const OSErr err = ReadWholeFile(inPath, bytes, count))
        return err;
    if (count > kMaxUserAgentFileBytes)
        return paramErr;
    CFRef<CFMutableDictionaryRef> agents(CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    // The view points into bytes, but the parsed pairs are copies of their own.
    for (const auto& [name, agent] : ParseUserAgentList(std::string_view(bytes.get(), std::size_t(count))))
    {
        CFRef<CFStringRef> key(CreateStringFromUTF8OrMacRoman(name));
        CFRef<CFStringRef> value(CreateStringFromUTF8OrMacRoman(agent));
        // The dictionary retains both strings, so the CFRefs may release theirs at the end of each
        // pass. Adding leaves an existing key as it is, so names that become equal only after
        // conversion also keep the first agent.
        CFDictionaryAddValue(agents, key, value);
    }
    CFPreferencesSetAppValue(Key(), agents, kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    return noErr;
}

void RevertToDefaultUserAgents()
{
    // A null value removes the key.
    CFPreferencesSetAppValue(Key(), nullptr, kCFPreferencesCurrentApplication);
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
}

bool HasImportedUserAgents()
{
    // Synchronising first picks up changes stored by other processes. An empty dictionary also
    // counts as present.
    CFPreferencesAppSynchronize(kCFPreferencesCurrentApplication);
    CFRef<CFPropertyListRef> stored(CFPreferencesCopyAppValue(Key(), kCFPreferencesCurrentApplication));
    return bool(stored);
}
