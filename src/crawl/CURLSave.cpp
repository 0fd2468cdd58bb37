// Saving a URL record into the mirror of a download folder: the file of its
// data, the placeholder of the bookmark form, the ".webloc" form, and the data
// written into a file a caller already has.

#include "CURL.h"

#include "CoreFoundation.h"
#include "DesktopServices.h"
#include "FileReferences.h"
#include "FileSystem.h"
#include "MirrorPath.h"
#include "PosixIO.h"
#include "Preferences.h"
#include "PropertyList.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
OSErr WriteData(int inFile, const CLDynamicBuffer& inData)
{
    OSErr writeErr = noErr;
    const OSErr readErr = inData.ForEachBlock(
        [&](const char* inBytes, SInt64 inCount)
        {
            writeErr = WriteAll(inFile, inBytes, std::size_t(inCount));
            return writeErr == noErr;
        });
    return writeErr != noErr ? writeErr : readErr;
}

// Renames the body's backing file onto the temporary name in the folder, with
// the mode the temporary file was given (new files follow the umask, where the
// backing file was private). False when there is no such file or it lies on
// another file system: the caller copies the bytes then.
bool MoveBodyFile(CLDynamicBuffer& ioData, int inFolder, int inTemporaryFile,
                  const std::string& inTemporaryName)
{
    struct stat status;
    if (!ioData.HasBackingFile() || ::fstat(inTemporaryFile, &status) != 0)
        return false;
    if (ioData.MoveBackingFile(inFolder, inTemporaryName.c_str()) != noErr)
        return false;
    ::fchmod(ioData.GetBackingDescriptor(), status.st_mode & 0777);
    return true;
}

// The ".webloc" property list: one key "URL" holding the URL text.
bool WeblocBytes(const char* inURLText, std::vector<char>& outBytes)
{
    CFRef<CFMutableDictionaryRef> dictionary(CFDictionaryCreateMutable(
        nullptr, 1, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks));
    CFRef<CFStringRef> key(CFStringCreateWithCString(nullptr, "URL", kCFStringEncodingUTF8));
    CFRef<CFStringRef> value(CFStringCreateWithCString(nullptr, inURLText, kCFStringEncodingUTF8));
    if (!dictionary || !key || !value)
        return false;
    CFDictionarySetValue(dictionary, key.Get(), value.Get());
    return WritePropertyListBytes(dictionary.Get(), kCFPropertyListXMLFormat_v1_0, outBytes);
}
} // namespace

OSErr CURL::Save(bool inCreate, bool inOverwrite, const char* inBasePath, OSType inCreator, OSType inType,
                 const char* inFallbackName, const char* inSaveAddress, bool inRemap, bool inRemapPHP,
                 FSRef& outFile, bool inFlatten, bool inImportPhoto)
{
    // The comment keeps the URL the data came from, whatever name it is saved under.
    const std::string sourceURL(mURLText.c_str(), mURLText.Length());
    if (inSaveAddress && *inSaveAddress && std::strcmp(inSaveAddress, mURLText.c_str()) != 0)
    {
        const bool succeeded = mSucceeded;
        const SInt32 statusCode = mStatusCode;
        CTextBuffer statusLine(mStatusLine);
        CTextBuffer headerText(mHeaderText);
        CLDynamicBuffer data(std::move(mData));
        Assign(inSaveAddress);
        mSucceeded = succeeded;
        mStatusCode = statusCode;
        mStatusLine = statusLine;
        mHeaderText = headerText;
        mData = std::move(data);
    }
    if (mHost.IsEmpty())
        return paramErr;
    const std::vector<std::string> folders = mirror::FolderNames(*this, inFlatten);

    const char* fallback = inFallbackName ? inFallbackName : "";
    const bool useFallback = IsDynamic() ? inRemap : (inRemap && inRemapPHP && HasPHPSuffix());
    std::string name;
    if (useFallback)
        name = fallback;
    else
        name =
            mirror::PercentDecoded(mFileNameWithArgs.IsEmpty() ? std::string_view(fallback)
                                                               : std::string_view(mFileNameWithArgs.c_str()));
    if (name.empty())
        name = mirror::kIndexName;
    const std::string diskName = mirror::DiskName(name);

    mirror::CFolder folder;
    if (const OSErr err = folder.Open(inBasePath, folders, inCreate))
        return err;
    if (!inCreate)
        return folder.FindFile(diskName, outFile);

    if (GetOnlySaveWebloc())
    {
        std::vector<char> webloc;
        if (!WeblocBytes(mURLText.c_str(), webloc))
            return paramErr;
        return folder.WriteFile(
            diskName.size() + 7 <= kMaxNameBytes ? diskName + ".webloc" : mirror::DiskName(name + ".webloc"),
            inOverwrite,
            [&](int inFile, const std::string&) { return WriteAll(inFile, webloc.data(), webloc.size()); },
            outFile);
    }

    const OSErr err = folder.WriteFile(
        diskName, inOverwrite,
        [&](int inFile, const std::string& inTemporary)
        {
            // A body kept in a file in the download folder's file system is
            // renamed into place, never copied.
            if (MoveBodyFile(mData, folder.Descriptor(), inFile, inTemporary))
                return mirror::SetSavedFileInfo(mData.GetBackingDescriptor(), mLastModified, sourceURL,
                                                inCreator, inType);
            if (const OSErr writeErr = WriteData(inFile, mData))
                return writeErr;
            return mirror::SetSavedFileInfo(inFile, mLastModified, sourceURL, inCreator, inType);
        },
        outFile);
    if (err != noErr)
        return err;
    // The photo library has no counterpart here: an image is saved like any file.
    (void)inImportPhoto;
    if (GetShouldAddCustomIcon())
        GetDesktopServices().SetCustomIconFromContent(outFile);
    return noErr;
}

OSErr CURL::SaveBookmarkFile(const char* inBasePath, OSType inCreator, OSType inType,
                             const char* inFallbackName)
{
    if (mHost.IsEmpty())
        return paramErr;
    std::string name = mirror::PercentDecoded(mFileNameWithArgs.IsEmpty()
                                                  ? std::string_view(inFallbackName ? inFallbackName : "")
                                                  : std::string_view(mFileNameWithArgs.c_str()));
    if (name.empty())
        name = mirror::kIndexName;
    mirror::CFolder folder;
    if (const OSErr err = folder.Open(inBasePath, mirror::FolderNames(*this, false), true))
        return err;
    FSRef file;
    const std::string url(mURLText.c_str(), mURLText.Length());
    return folder.WriteFile(
        mirror::DiskName(name), true,
        [&](int inFile, const std::string&)
        { return mirror::SetSavedFileInfo(inFile, mLastModified, url, inCreator, inType); },
        file);
}

OSErr CURL::SaveDataToFile(const FSRef& inFile) const
{
    if (!IsFile(inFile))
        return fnfErr;
    mirror::CFolder folder;
    if (const OSErr err = folder.OpenPath(ParentPath(inFile.mPath)))
        return err;
    OSType type = 0;
    OSType creator = 0;
    GetFileType(inFile, type);
    GetFileCreator(inFile, creator);
    const std::string url(mURLText.c_str(), mURLText.Length());
    FSRef written;
    const OSErr err = folder.WriteFile(
        std::string(LastPathComponent(inFile.mPath)), true,
        [&](int inOut, const std::string&)
        {
            if (const OSErr writeErr = WriteData(inOut, mData))
                return writeErr;
            return mirror::SetSavedFileInfo(inOut, mLastModified, url, creator, type);
        },
        written);
    if (err == noErr && GetShouldAddCustomIcon())
        GetDesktopServices().SetCustomIconFromContent(written);
    return err;
}
