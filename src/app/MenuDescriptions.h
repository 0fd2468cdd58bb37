#pragma once
// The menus of the menu bar, described as text in resources/menus (read when the
// menu bar is made, so the descriptions are shipped as they are):
//
//     # A comment runs to the end of the line.
//     menu 129 "Grab" {
//         item "Grab Website..." 'Grab' key "G"
//         -
//         item "Batch Download..." 'btch'
//     }
//
// A menu is its ID and its title; an item its text (UTF-8), its command (a
// number, or four characters in single quotes) and, optionally, the letter that
// chooses it with Ctrl; "-" alone is a separator line. Texts hold at most 255
// bytes.

#include "LMenu.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The menus the text describes, in order; empty, with the reason and its line in
// outError, when the text is not a valid description.
std::vector<std::unique_ptr<LMenu>> ReadMenuDescriptions(std::string_view inText, std::string& outError);

// The description file of the menu bar in the resource folder ("menus/MenuBar.txt");
// empty when it is missing.
std::string FindMenuBarDescription();
