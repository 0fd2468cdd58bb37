#pragma once
// The one reader of desktop-entry key files (".desktop" files, mimeapps.list):
// "[Group]" lines open a group, "Key=Value" lines fill it (blanks around the '='
// dropped, a key given twice keeps its last value), lines starting with '#' and
// lines without '=' are skipped; CR LF line ends are read too. Values come back
// as written: each caller undoes the escapes its key's type uses.

#include <map>
#include <optional>
#include <string>
#include <string_view>

using KeyFileGroup = std::map<std::string, std::string, std::less<>>;

// The keys of the named group (empty when the file has no such group); none when
// the file cannot be read.
std::optional<KeyFileGroup> ReadKeyFileGroup(const std::string& inPath, std::string_view inGroup);
