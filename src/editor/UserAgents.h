#pragma once
// The user agents the Logging panel offers: the preference "User Agents" (a
// dictionary of name to agent string) when present, else the shipped
// "DefaultUserAgents.plist". A list imported from a text file (one "name TAB
// agent" per line) replaces the preference whole; reverting removes it.

#include "MacTypes.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The entries of an imported list: CR LF, CR and LF end lines, blank lines fall
// away, a line keeps its first 255 bytes (whole characters when it is UTF-8);
// a line is split at runs of tabs (leading tabs ignored), its first part the
// name and its second the agent (further parts ignored; a line with fewer than
// two gives nothing); the first line with a name wins. Program texts (bytes
// that are not UTF-8 are read as MacRoman).
std::vector<std::pair<std::string, std::string>> ParseUserAgentList(std::string_view inText);

// Files larger than this are no user-agent list.
inline constexpr SInt64 kMaxUserAgentFileBytes = 4 * 1024 * 1024;

// Reads the file (a path) and stores its entries as the preference, replacing
// the old one whole (a file without entries stores an empty dictionary).
// Returns the error of reading it (nothing changes then).
OSErr ImportUserAgents(const std::string& inPath);
// Removes the preference: the shipped list is offered again.
void RevertToDefaultUserAgents();
// Whether the preference is present.
bool HasImportedUserAgents();
