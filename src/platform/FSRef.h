#pragma once
// File references: an FSRef names an existing file or folder by its POSIX path;
// an FSSpec is a parent folder plus a name (the item need not exist).

#include <string>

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
