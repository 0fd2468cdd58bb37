#pragma once
// Name-based UUIDs (RFC 4122 version 5: SHA-1 of a namespace and a name) for the
// crawl's generated file names. The same URL gives the same name in every crawl,
// so an update finds the copy an earlier crawl saved and relinks to it.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace name_uuid
{
// The SHA-1 digest of the bytes.
std::array<std::uint8_t, 20> SHA1(std::string_view inBytes);
// The version 5 UUID of inName in the URL namespace (6ba7b811-9dad-11d1-80b4-00c04fd430c8),
// written as the platform writes UUIDs: 36 characters, upper-case hex digits and hyphens.
std::string URLNameUUIDText(std::string_view inName);
} // namespace name_uuid
