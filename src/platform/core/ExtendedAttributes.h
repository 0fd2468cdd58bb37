#pragma once
// User extended attributes: where this system keeps what the Finder kept in its
// catalog (comments, the source URL of a download, type and creator codes).
// A file system without user attributes makes every call fail with
// errFSOperationNotSupported; nothing falls back to another store.

#include "MacTypes.h"

#include <string>
#include <string_view>

// The names used, shared with other programs where a convention exists.
inline constexpr char kCommentAttribute[] = "user.xdg.comment";
inline constexpr char kOriginURLAttribute[] = "user.xdg.origin.url";
inline constexpr char kFileTypeAttribute[] = "user.quillfin.type";
inline constexpr char kFileCreatorAttribute[] = "user.quillfin.creator";

// Reads an attribute. A symbolic link is followed (Linux keeps no user attributes
// on links themselves).
// noErr with the value; fnfErr when the item is missing; kAttributeMissing when
// the item has no such attribute; another error otherwise.
inline constexpr OSErr kAttributeMissing = 1; // a status, not an OS error
OSErr GetUserAttribute(const std::string& inPath, const char* inName, std::string& outValue);
// Sets (or with an empty value, still sets to empty) an attribute. noErr or the error.
OSErr SetUserAttribute(const std::string& inPath, const char* inName, std::string_view inValue);
// Removes an attribute; noErr also when it was not there.
OSErr RemoveUserAttribute(const std::string& inPath, const char* inName);
// Copies every "user." attribute of the file at inFromPath to the open file inToFile;
// errors are ignored (a copy that keeps fewer attributes is still a good copy).
void CopyUserAttributes(const std::string& inFromPath, int inToFile);
