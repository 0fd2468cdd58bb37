#pragma once
// CFile: the class library's file object, built from an FSRef or a POSIX path.

#include "FSRef.h"
#include "LFile.h"
#include "MacTypes.h"

class CFile : public LFile
{
public:
    // The item's FSSpec; no fork is open.
    explicit CFile(const FSRef& inRef);
    // The item at the path (a program text). A path with no item names the file
    // that would be there, so it can be created and opened later.
    explicit CFile(const char* inPOSIXPath);
    ~CFile() override;

    // Points the object at another item; an open fork is closed.
    void SetFileRef(const FSRef& inRef);

    // Call-backs of the file interfaces that need nothing done.
    static SInt32 StatusStub() { return 0; }
    static SInt32 ActionStub() { return 0; }
};
