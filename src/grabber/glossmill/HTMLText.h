#pragma once
// The readable text of an HTML page, for the term extractor: markup, comments,
// and the content of script and style elements are left out (each tag parts the
// words on either side), and character references are decoded. Input and output
// are UTF-8.

#include <string>
#include <string_view>

std::string HTMLToText(std::string_view inHTML);

// The character of a named reference without its '&' and ';' ("eacute"), or 0
// for a name HTML 4 does not define.
char32_t FindNamedEntity(std::string_view inName);
