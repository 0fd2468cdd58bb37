#pragma once
// The bookmarks file "Bookmarks2" and its save step.
//
// Layout (every count a 32-bit big-endian number, written unsigned and read
// signed: a count of 0 or below reads as no records):
//   string  count N, then N bytes of text, no terminator
//   path    count K, then K steps of two strings: folder name, folder configuration
//           name; outermost folder first
//   file    count E, E empty-folder records (each a path); count B, B bookmark
//           records (each a path, the URL text, the configuration name)
// Folders are visited depth first, each after everything inside it; a folder
// holding nothing gets an empty-folder record, the others come back through the
// paths of what they hold. The root's bookmarks come last, with the empty path.
// Texts are stored as they are held (program texts, MacRoman or UTF-8).
//
// Names and configuration names longer than 255 bytes are cut on reading, never
// inside a UTF-8 character; URL texts are kept whole up to kMaxURLLength bytes
// and a longer one is left out with a report.

#include "FSRef.h"
#include "MacTypes.h"

class CBookmarkGroup;

// A bookmarks file names folders nested deeper than kMaxBookmarkFolderDepth.
inline constexpr OSErr kBookmarkFolderTooDeepErr = -30791;

// The name of the backup the save step keeps in the program's preferences folder.
inline constexpr char kBookmarksBackupName[] = "Bookmarks2~";
// Appended to the bookmarks file's name for the copy a damaged file leaves aside.
inline constexpr char kDamagedBookmarksSuffix[] = ".damaged";

// The save the bookmark table performs after every change the user makes:
// 1. when the program's preferences folder exists (it is not made for this), the
//    current bookmarks file's bytes become "Bookmarks2~" there (a file that cannot
//    be read leaves an earlier backup as it was); this step never stops the save;
// 2. the tree is written to the bookmarks file (WriteBookmarksFile), whose errors
//    are thrown as LException.
void SaveBookmarks(const CBookmarkGroup& inRoot, const FSRef& inBookmarksFile);
