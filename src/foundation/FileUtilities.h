#pragma once
// File and folder utilities shared by the whole program: the application-support
// folder, whole-file reads and writes, folder listings, the folders leading to an
// item, permissions, type and creator codes and dates. Functions return the OS
// error (0 = success) where they return a status; none throws. Every write
// replaces its file atomically.

#include "CFixedStringList.h"
#include "CPooledList.h"
#include "CoreFoundation.h"
#include "FSRef.h"
#include "MacTypes.h"

// A pooled list of file references, filled by the folder listings.
using CFSRefList = CPooledList<FSRef>;

// ---- folders

// The application-support folder, $XDG_DATA_HOME/Varnock Software/Quillfin, made
// when missing. True with its FSRef when it exists or was made.
bool FindAppSupportFolder(FSRef& outFolder);
// Opens "Quillfin.log" of the application-support folder in the desktop's viewer;
// nothing when it is missing.
void ShowLogFile();
// In the preferences folder (made when missing), when no "Quillfin" item exists,
// the last found of "Quillfin 4.0.1", "Quillfin 4.0.2", "Quillfin 4.0.3" is renamed
// to "Quillfin". Returns the error of finding the preferences folder.
OSErr MigratePreferencesItem();

// ---- whole-file data

// A new mutable data object with the whole file (the caller releases it); empty
// when the file cannot be read.
CFMutableDataRef ReadFileToData(const FSRef& inFile);
// Replaces the file's contents with the data. Returns the OS error.
OSErr WriteDataToFile(CFDataRef inData, const FSRef& inFile);
// The whole file in a new array (delete[] it) with its size in outCount; null when
// it cannot be read. The file is opened read-only.
char* ReadDataForkBytes(const FSRef& inFile, SInt64* outCount);
// Writes the bytes over the start of the file without shortening it: bytes of a
// longer earlier content beyond inCount stay. Returns the OS error.
OSErr WriteDataForkBytes(const FSRef& inFile, const void* inBytes, SInt64 inCount);

// ---- folder listings

// Appends the FSRef of every item of the folder in the order the file system lists
// them, folders left out with inFilesOnly. Nothing is appended when the listing
// fails; returns its error.
OSErr ListFolderItems(const FSRef& inFolder, CFSRefList& ioList, bool inFilesOnly);
OSErr ListAllFolderItems(const FSRef& inFolder, CFSRefList& ioList);

// ---- items

// True for a folder (not a link to one); false also when the item is missing.
bool IsContainer(const FSRef& inItem);
// The names of the folders from the root ("Root", the one volume's name) down to
// the item's folder, and the item's own name last when it is a folder. Returns 0,
// or the error of reading an item.
OSErr GetPathComponents(const FSRef& inItem, CFixedStringList& outComponents);
// Puts the list's items in the opposite order; a list of fewer than two stays.
void ReverseStringList(CFixedStringList& ioList);
// Adds read and write permission for whoever the umask lets a new file give it
// to (never more than a new file would get). Returns the OS error.
OSErr MakeReadWriteForAll(const FSRef& inItem);
OSErr MakeFSSpecReadWriteForAll(const FSSpec& inItem);
// The type and creator codes kept with the file (0 when it has none).
void GetTypeAndCreator(const FSSpec& inFile, OSType& outType, OSType& outCreator);
// The modification date in Mac seconds (since 1904, UTC); 0 when the item is missing.
UInt32 GetFSSpecModificationDate(const FSSpec& inFile);
// Sets the modification date (Mac seconds) of the named item of the folder, or of
// the folder itself when the name is null or empty. Linux keeps no creation date:
// inCreationDate is accepted and not stored. Returns the OS error.
OSErr SetItemDatesByName(const char* inFolderPath, const char* inName, UInt32 inModificationDate,
                         UInt32 inCreationDate);
