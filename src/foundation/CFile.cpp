/*
 * Turns an FSRef or a POSIX path into the parent-and-name FSSpec that LFile works with.
 */
#include "CFile.h"

#include "TextEncoding.h"

namespace
{
FSSpec SpecOf(const FSRef& inRef)
{
    FSSpec fileSpec;
    // When the lookup fails, a valid reference still gets a spec by splitting its path; an invalid
    // one leaves it default-constructed.
    if (FSGetFSSpec(inRef, fileSpec) != noErr && inRef.IsValid())
        fileSpec = {ParentPath(inRef.mPath), std::string(LastPathComponent(inRef.mPath))};
    return fileSpec;
}
} // namespace

CFile::CFile(const FSRef& inRef) : LFile(SpecOf(inRef)) {}

CFile::CFile(const char* inPOSIXPath)
{
    if (!inPOSIXPath || !*inPOSIXPath)
        return;
    const std::string path = NormalizePath(ProgramTextToUTF8(inPOSIXPath));
    mMacFileSpec = {ParentPath(path), std::string(LastPathComponent(path))};
}

CFile::~CFile() = default;

void CFile::SetFileRef(const FSRef& inRef)
{
    SetSpecifier(SpecOf(inRef));
}
