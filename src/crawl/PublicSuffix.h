#pragma once
// The Public Suffix List (through libpsl, the list curl and wget use): names under
// which anyone may register a domain ("com", "co.uk", "github.io"). A cookie set
// for one of them would reach every site below it.

#include <string_view>

// True when inDomain (ASCII case ignored, no trailing dot) is a public suffix.
// A name of one label is one too ("com", "localhost"). Without a list to read
// (never on Debian, which ships one inside libpsl) only one-label names are.
bool IsPublicSuffix(std::string_view inDomain);
