#pragma once
// File references: an FSRef names an existing file or folder by its POSIX path;
// an FSSpec is a parent folder plus a name (the item need not exist).
//
// Paths here are the file system's own bytes (UTF-8 on a modern system). Program
// texts become such bytes at the edge with ProgramTextToUTF8 (TextEncoding.h).
// An FSRef of a symbolic link names the link itself, as an alias file was an
// item of its own.
//
// HFS paths ("Root:a:b") are the colon-separated form the older file interfaces
// took: the volume name first, and a ':' inside a POSIX name is a '/' inside an
// HFS name and back. Linux has one tree, so every absolute HFS path maps into
// "/", whatever its volume name.

#include "MacTypes.h"

#include <optional>
#include <string>
#include <string_view>

struct FSRef
{
    std::string mPath; // absolute POSIX path; empty for no reference
    bool IsValid() const { return !mPath.empty(); }
    bool operator==(const FSRef&) const = default;
};

struct FSSpec
{
    std::string mParent; // absolute POSIX path of the folder
    std::string mName;   // the item's name inside it
    bool operator==(const FSSpec&) const = default;
};

// The name of the one volume in HFS paths this system makes.
inline constexpr char kHFSRootVolumeName[] = "Root";

// ---- path texts (no file system access)

// Makes a path absolute (against the working folder) and removes empty, "." and
// ".." components without looking at the disk. "/" stays "/".
std::string NormalizePath(std::string_view inPath);
// The last component ("" for "/") and everything before it ("/" for "/a"; "" for "/").
std::string_view LastPathComponent(std::string_view inPath);
std::string ParentPath(std::string_view inPath);
std::string JoinPath(std::string_view inFolder, std::string_view inName);
// The path of an FSSpec: its parent joined with its name.
std::string SpecPath(const FSSpec& inSpec);

// "Vol:a:b" -> "/a/b", ":a:b" -> "a/b", "::a" -> "../a", "Vol" -> "/"; a trailing ':'
// (a folder) is dropped. Null for an empty path.
std::optional<std::string> HFSToPOSIXPath(std::string_view inHFSPath);
// "/a/b" -> "Root:a:b", "/" -> "Root:", "a/b" -> ":a:b".
std::string POSIXToHFSPath(std::string_view inPOSIXPath);

// ---- references

// The FSRef of the item at the path (its link itself for a symbolic link). Returns
// noErr, fnfErr when nothing is there, or another error (OSErrFromErrno). outIsFolder
// (optional) tells whether the item is a folder.
OSErr FSPathMakeRef(std::string_view inPath, FSRef& outRef, bool* outIsFolder = nullptr);
// Parent folder and name of an item; the root "/" has the parent "" and the name "".
OSErr FSGetFSSpec(const FSRef& inRef, FSSpec& outSpec);
// The FSRef of the item an FSSpec names; fnfErr when it does not exist.
OSErr FSpMakeFSRef(const FSSpec& inSpec, FSRef& outRef);
