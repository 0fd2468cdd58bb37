#pragma once
// The class library's file object: a file named by an FSSpec, with its data fork
// opened on demand. The data fork is the file's content; Linux files have no
// resource fork, so its reference number stays -1.

#include "FSRef.h"
#include "MacMemory.h"
#include "MacTypes.h"

// Open permissions.
enum : SInt16
{
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3,
    fsRdWrShPerm = 4,
};

inline constexpr FSIORefNum kNotOpen = -1;

class LFile
{
public:
    LFile() = default;
    explicit LFile(const FSSpec& inFileSpec) : mMacFileSpec(inFileSpec) {}
    LFile(const LFile&) = delete;
    LFile& operator=(const LFile&) = delete;
    // Closes the data fork when it is open.
    virtual ~LFile();

    void GetSpecifier(FSSpec& outFileSpec) const { outFileSpec = mMacFileSpec; }
    // Closes an open fork first.
    void SetSpecifier(const FSSpec& inFileSpec);
    bool UsesSpecifier(const FSSpec& inFileSpec) const { return mMacFileSpec == inFileSpec; }

    // Opens the data fork (read-only for fsRdPerm, write-only for fsWrPerm, read and
    // write otherwise) and returns its reference number; throws LException with the
    // OS error when it cannot. An open fork is closed first.
    virtual FSIORefNum OpenDataFork(SInt16 inPrivileges);
    virtual void CloseDataFork();
    FSIORefNum GetDataForkRefNum() const { return mDataForkRefNum; }
    FSIORefNum GetResourceForkRefNum() const { return mResourceForkRefNum; }

    // The whole data fork in a new handle (the caller disposes of it); the fork
    // must be open. Throws LException on a read error.
    virtual Handle ReadDataFork();
    // Writes the bytes from the start of the open data fork and makes them its
    // whole content. Returns the count written; throws LException on an error.
    virtual SInt64 WriteDataFork(const void* inBuffer, SInt64 inByteCount);

protected:
    FSSpec mMacFileSpec;
    FSIORefNum mDataForkRefNum = kNotOpen;
    FSIORefNum mResourceForkRefNum = kNotOpen;
};
