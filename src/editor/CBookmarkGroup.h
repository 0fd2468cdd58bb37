#pragma once
// The bookmark tree: CBookmarkGroup is one folder, holding its bookmarks
// (ConfiguredURL records, in insertion order) and its subfolders (in insertion
// order). The bookmark table owns one root folder, with an empty name and no
// parent; its bookmarks and subfolders are the top level. The root is never
// written to the bookmarks file and has the empty path.
//
// Two bookmarks are the same bookmark when their URL texts are equal after each
// is cut at its last '?', '#' and '$' (CURL::EqualsIgnoringArguments); within one
// folder there is never a second one. Folder names are compared exactly, byte for
// byte; within one folder no two subfolders share a name.
//
// Each list owns its records: removing a folder destroys everything inside it. A
// copy of a folder is deep, and each copied subfolder's parent is the copy of its
// holder; the copy's own parent is null until a folder takes it in.

#include "CGroupPath.h"
#include "CPooledList.h"
#include "ConfiguredURL.h"
#include "FSRef.h"
#include "MacTypes.h"

class CBookmarkGroup;
class CTextBuffer;

class CBookmarkList : public CPooledList<ConfiguredURL>
{
public:
    // The first bookmark that is the same bookmark as inBookmark, or null.
    ConfiguredURL* Find(const ConfiguredURL& inBookmark) const;
    bool Contains(const ConfiguredURL& inBookmark) const { return Find(inBookmark) != nullptr; }
    // Removes and destroys the first such bookmark; true when one was removed.
    bool Remove(const ConfiguredURL& inBookmark);
};

class CBookmarkGroupList : public CPooledList<CBookmarkGroup>
{
public:
    // Removes and destroys the folder itself (found by identity, not by name);
    // false when it is not in this list.
    bool Remove(const CBookmarkGroup* inFolder);
};

class CBookmarkGroup
{
public:
    CBookmarkGroup() = default;
    CBookmarkGroup(const char* inName, const char* inConfigurationName, CBookmarkGroup* inParent = nullptr);
    // A deep copy whose own parent is null.
    CBookmarkGroup(const CBookmarkGroup& inOther);
    // Takes a deep copy of the other folder's name, configuration name and content;
    // this folder keeps its parent. Assigning a folder from inside this one is safe.
    CBookmarkGroup& operator=(const CBookmarkGroup& inOther);
    ~CBookmarkGroup() = default;

    // The first subfolder named exactly inName, or null.
    CBookmarkGroup* FindChild(const char* inName) const;
    // This folder for the empty path; otherwise the folder reached by the steps'
    // names level by level (their configuration names are not compared), or null.
    CBookmarkGroup* FindByPath(const CGroupPath& inPath);
    // The subfolder of the step's name; when there is none, a new empty one with
    // the step's name and configuration name, appended at the end.
    CBookmarkGroup* FindOrCreateChild(const CGroupPathStep& inStep);
    // FindByPath, else FindOrCreateChild step by step; the last folder.
    CBookmarkGroup* FindOrCreatePath(const CGroupPath& inPath);
    // Appends a copy unless this folder already holds the same bookmark.
    CBookmarkGroup* AddBookmark(const ConfiguredURL& inBookmark);
    // Nothing when the folder at the path exists and holds the same bookmark;
    // otherwise FindOrCreatePath and AddBookmark there.
    void AddBookmarkAtPath(const CGroupPath& inPath, const ConfiguredURL& inBookmark);
    // Appends a deep copy of inFolder at the end of the subfolders, as a child of
    // this folder (the caller checks names first); the copy.
    CBookmarkGroup* AppendSubgroup(const CBookmarkGroup& inFolder);
    // This folder's steps and those of each holder up to, not including, the
    // root, outermost first.
    CGroupPath GetPath() const;
    // For this folder, each bookmark's URL text and a CR in list order, then the
    // same for each subfolder in list order, recursively.
    void AppendBookmarkURLs(CTextBuffer& ioText) const;
    bool IsEmpty() const { return mBookmarks.IsEmpty() && mSubgroups.IsEmpty(); }

    // ---- the bookmarks file (BookmarksFile.cpp); called on the root

    // Adds the file's tree to this one (an empty file is an empty tree). Records
    // are applied only when read whole: a damaged file (one that ends inside a
    // record, folders nested deeper than kMaxBookmarkFolderDepth) keeps what was
    // read before the damage, and a bookmark whose URL is longer than a URL record
    // holds is left out. Damage is reported once on stderr and the file's bytes
    // are copied aside (BookmarksFile.h); the file itself is never rewritten here.
    // Returns noErr; the damage (eofErr, kBookmarkFolderTooDeepErr, kURLTooLongErr);
    // or the error of opening the file, which is then made when it is missing.
    OSErr ReadBookmarksFile(const FSRef& inFile);
    // Replaces the file's content with the tree, in one step (written beside it and
    // renamed over it). Throws LException with the error when that fails; the old
    // file is then untouched.
    void WriteBookmarksFile(const FSRef& inFile) const;

    CBookmarkGroup* mParent = nullptr; // the folder holding this one; null for the root
    CFixedString256 mName;
    CFixedString256 mConfigurationName; // kept and written; no command opens a folder with it
    CBookmarkList mBookmarks;
    CBookmarkGroupList mSubgroups;

private:
    void AdoptSubgroups();
};

// Folders nested deeper than this in a bookmarks file are taken as damage: no
// user builds such a tree, and a hostile file must not exhaust the stack.
inline constexpr int kMaxBookmarkFolderDepth = 256;
