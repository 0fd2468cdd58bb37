#pragma once
// The user's standard folders, found the XDG way.
//
//   Application Support  $XDG_DATA_HOME             (default ~/.local/share)
//   Preferences          $XDG_CONFIG_HOME/Quillfin  (default ~/.config/Quillfin)
//   Caches               $XDG_CACHE_HOME/Quillfin   (default ~/.cache/Quillfin)
//   Temporary items      a private folder made with mkdtemp under $TMPDIR (else /tmp)
//   Downloads, Desktop, Documents, Pictures
//                        the XDG user folders of $XDG_CONFIG_HOME/user-dirs.dirs,
//                        else ~/Downloads, ~/Desktop, ~/Documents, ~/Pictures
//   Trash                $XDG_DATA_HOME/Trash (the desktop's trash; items lie in its "files")
//
// A base variable that is unset, empty or not an absolute path counts as unset.
// The home folder is $HOME, else the password database's entry.

#include "FSRef.h"
#include "MacTypes.h"

#include <string>

inline constexpr SInt16 kUserDomain = -32763;
inline constexpr OSType kApplicationSupportFolderType = FOUR_CHAR_CODE("asup");
inline constexpr OSType kPreferencesFolderType = FOUR_CHAR_CODE("pref");
inline constexpr OSType kCachedDataFolderType = FOUR_CHAR_CODE("cach");
inline constexpr OSType kTemporaryFolderType = FOUR_CHAR_CODE("temp");
inline constexpr OSType kDownloadsFolderType = FOUR_CHAR_CODE("down");
inline constexpr OSType kDesktopFolderType = FOUR_CHAR_CODE("desk");
inline constexpr OSType kDocumentsFolderType = FOUR_CHAR_CODE("docs");
inline constexpr OSType kPicturesFolderType = FOUR_CHAR_CODE("pdoc");
inline constexpr OSType kTrashFolderType = FOUR_CHAR_CODE("trsh");
inline constexpr bool kCreateFolder = true;
inline constexpr bool kDontCreateFolder = false;

// The folder's path (it need not exist); empty for an unknown type.
std::string FolderPath(OSType inFolderType);
// The folder's FSRef; with inCreate the folder (and its missing parents) is made
// first. Returns noErr, fnfErr when it is missing and not made, paramErr for an
// unknown type, or the error of making it. The domain is always the user's.
OSErr FSFindFolder(SInt16 inDomain, OSType inFolderType, bool inCreate, FSRef& outRef);
// The user's home folder.
std::string HomeFolderPath();
// Makes a folder and its missing parents (mode 0777 less the umask). noErr when it exists.
OSErr CreateFolderPath(const std::string& inPath);
