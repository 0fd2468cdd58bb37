// Saving grabbed URLs for the crawl: the type, creator, fallback name and save
// address of a URL, its save (the first one turning the window to the start
// page), the lookup of an existing local copy, and the start page's alias.

#include "CSiteIterator.h"

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCrawlWindow.h"
#include "CrawlOutputText.h"
#include "FileSystem.h"
#include "LaunchServices.h"
#include "MirrorPath.h"
#include "PosixIO.h"
#include "Preferences.h"
#include "URLResolve.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

CSiteIterator::SaveSettings CSiteIterator::PrepareSave(const CURL& inURL, bool inLookUpSaveAddress)
{
    SaveSettings settings;
    settings.mType = inURL.mFileType;
    settings.mCreator = inURL.mCreator;
    if (settings.mType == 0 && BeginsWithNoCase(inURL.mContentType.c_str(), "text"))
    {
        settings.mCreator = HTTPHelperCreator();
        settings.mType = FOUR_CHAR_CODE("TEXT");
    }
    if (settings.mCreator == FOUR_CHAR_CODE("MSIE"))
        settings.mCreator = HTTPHelperCreator();

    const CConfiguration& configuration = *mConfiguration;
    if (configuration.remapURLs && (inURL.IsDynamic() || (configuration.remapAllPHP && inURL.HasPHPSuffix())))
        // Every such URL gets a name of its own, also one no page linked (the start
        // URL, another host's): two of them never meet on one index file.
        settings.mFallbackName = RemappedNameFor(inURL, false);
    else
        settings.mFallbackName = configuration.indexFilename.c_str();

    settings.mSaveAddress.assign(inURL.mURLText.c_str(), inURL.mURLText.Length());
    if (const auto clash = mClashNames.find(settings.mSaveAddress); clash != mClashNames.end())
        // A place another URL had first: the one it was given instead.
        settings.mSaveAddress = clash->second;
    else if (inLookUpSaveAddress)
        if (const CRemapTable::Entry* entry = mRemapTable.Find(settings.mSaveAddress))
            settings.mSaveAddress =
                ResolveRelativeURL(std::string_view(inURL.mParentURL.c_str()), entry->LocalURL());

    if (!IsClassicGrabber())
    {
        settings.mFlatten = mRequest.mFlatten;
        settings.mImportPhoto = mRequest.mMediaKind == kMediaImages && GetMediaGrabberImportIPhoto();
    }
    return settings;
}

namespace
{
// Text for an HTML attribute or element: & < > " as entities.
std::string HTMLEscaped(std::string_view inText)
{
    std::string out;
    for (const char c : inText)
    {
        switch (c)
        {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}
} // namespace

OSType CSiteIterator::HTTPHelperCreator()
{
    if (!mHTTPHelperCreator)
        mHTTPHelperCreator = GetHTTPHelperCreatorOnly();
    return *mHTTPHelperCreator;
}

void CSiteIterator::PrepareDownload(CURL& ioURL) const
{
    const CConfiguration& configuration = *mConfiguration;
    if (configuration.saveAction != 1 || configuration.localPath.IsEmpty())
        return;
    // Until the first save makes the download folder a body that spills goes
    // to the temporary folder (the buffer looks when it spills).
    ioURL.mData.SetSpillFolder(configuration.localPath.c_str());
}

bool CSiteIterator::SaveURL(CURL& ioURL, FSRef& outFile)
{
    ShowStep("Saving url");
    const CConfiguration& configuration = *mConfiguration;
    const bool firstSave = mStartPagePending;
    SaveSettings settings = PrepareSave(ioURL, firstSave || configuration.checkForRedirection);

    if (configuration.saveAction == 2)
    {
        if (IsClassicGrabber())
            ShowStep("Saving to bookmark");
        if (const OSErr err = ioURL.SaveBookmarkFile(configuration.localPath.c_str(), settings.mCreator,
                                                     settings.mType, configuration.indexFilename.c_str()))
            ReportSaveError(ioURL, err);
        else
            ++mFilesSaved;
        return false;
    }
    if (configuration.saveAction != 1 || configuration.localPath.IsEmpty())
        return false;

    ShowStep("Saving to disk");
    FSRef file;
    const OSErr err = ioURL.Save(
        true, configuration.checkFileModificationDates, configuration.localPath.c_str(), settings.mCreator,
        settings.mType, settings.mFallbackName.c_str(), settings.mSaveAddress.c_str(),
        configuration.remapURLs, configuration.remapAllPHP, file, settings.mFlatten, settings.mImportPhoto);
    // An existing file kept because dates are not checked is no failure: it is
    // the local copy (and file names it).
    if (err != noErr && err != dupFNErr)
    {
        ReportSaveError(ioURL, err);
        if (firstSave)
            mStartPagePending = false;
        return false;
    }
    ++mFilesSaved;
    if (!firstSave)
    {
        outFile = file;
        return true;
    }
    TakeStartPage(file);
    return false;
}

void CSiteIterator::TakeStartPage(const FSRef& inFile)
{
    mStartPagePending = false;
    mStartPagePath = inFile.mPath;
    if (gAppGlobals && gAppGlobals->mCreateAliases)
        MakeSiteAlias();
    mWindow->StartPageSaved(inFile, mStartHost.c_str(), mConfiguration->misc.generateSiteMap);
}

void CSiteIterator::ReportSaveError(const CURL& inURL, OSErr inError)
{
    ++mErrorCount;
    const std::string line = FailureLine("save", inURL.mURLText.View(), SaveErrorText(inError));
    mLastFailure = line;
    mWindow->SetStatus(line.c_str());
    if (IsClassicGrabber())
        mWindow->Log(line.c_str());
}

bool CSiteIterator::FindURLDiskFile(const CURL& inURL, FSRef& outFile)
{
    if (!GetUseURLDiskFile())
        return false;
    ShowStep("Looking for url disk file");
    const CConfiguration& configuration = *mConfiguration;
    if (configuration.localPath.IsEmpty())
        return false;
    SaveSettings settings = PrepareSave(inURL, configuration.checkForRedirection);
    CURL lookup(inURL);
    FSRef file;
    if (lookup.Save(false, false, configuration.localPath.c_str(), settings.mCreator, settings.mType,
                    settings.mFallbackName.c_str(), settings.mSaveAddress.c_str(), configuration.remapURLs,
                    configuration.remapAllPHP, file, settings.mFlatten, false) != noErr)
        return false;
    outFile = file;
    return true;
}

OSErr CSiteIterator::MakeSiteAlias()
{
    if (mStartPagePath.empty())
        return fnfErr;
    std::string folder;
    if (std::unique_ptr<char[]> location(GetPreference(kPrefAliasesFolderLocation));
        location && *location.get())
        folder = location.get();
    else if (gAppGlobals)
        folder = gAppGlobals->mGrabbedFilesPath.c_str();
    if (folder.empty())
        return fnfErr;
    mirror::CFolder aliases;
    if (const OSErr err = aliases.OpenPath(folder))
        return err;
    // The start host may hold ":port", a plain byte of a Linux name; DiskName
    // keeps a hostile host from naming another folder.
    const std::string name = mirror::DiskName(mStartHost + " alias");
    // A page that opens the start page by its path relative to the alias: a
    // browser handed the alias by path reads the start page's relative links
    // against the start page's own folder (a symbolic link would make them count
    // from the alias's folder).
    const std::filesystem::path target =
        std::filesystem::path(mStartPagePath).lexically_relative(std::filesystem::path(aliases.Path()));
    if (target.empty())
        return paramErr;
    const std::string link = HTMLEscaped(mirror::LinkFromDiskPath(target.generic_string()));
    const std::string title = HTMLEscaped(mStartHost);
    const std::string page = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">"
                             "<meta http-equiv=\"refresh\" content=\"0; url=" +
                             link + "\"><title>" + title + "</title></head>\n<body><p><a href=\"" + link +
                             "\">" + title + "</a></p></body></html>\n";
    FSRef file;
    // An alias of an earlier crawl (a page or a link) is replaced, never followed.
    return aliases.WriteFile(
        name, true,
        [&page](int inFile, const std::string&) -> OSErr
        { return WriteAll(inFile, page.data(), page.size()); },
        file);
}
