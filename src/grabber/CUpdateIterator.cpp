#include "CUpdateIterator.h"

#include "AsciiText.h"
#include "CURL.h"
#include "CUpdateIteratorWindow.h"
#include "FileReferences.h"
#include "TextEncoding.h"
#include "URLLogin.h"

#include <cstdio>
#include <exception>

#include <sys/stat.h>

namespace
{
// The bullet that begins each item's line (MacRoman).
constexpr char kBullet = char(0xA5);

std::string NameOf(const std::string& inPath)
{
    const std::size_t slash = inPath.rfind('/');
    return slash == std::string::npos ? inPath : inPath.substr(slash + 1);
}
} // namespace

CUpdateIterator::CUpdateIterator(const FSRef& inFolder, CUpdateIteratorWindow* inWindow)
    : CDirectoryIterator(inFolder), mWindow(inWindow)
{
}

CUpdateIterator::~CUpdateIterator()
{
    if (mWindow)
        mWindow->IteratorEnded(this);
}

void CUpdateIterator::Log(const std::string& inText)
{
    if (mWindow)
        mWindow->AppendLog(inText);
}

void* CUpdateIterator::Run()
{
    if (mWindow)
    {
        mWindow->ShowBusy(true);
        mWindow->SetRunning(true);
    }
    try
    {
        if (Iterate() != noErr)
            Log("The folder could not be read.");
        Log(kDoneText);
    }
    catch (const CThread::CStopException&)
    {
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "Quillfin: the update stopped: %s\n", error.what());
        Log("The update stopped because of an error.");
    }
    if (mWindow)
    {
        mWindow->ShowBusy(false);
        mWindow->SetRunning(false);
    }
    return nullptr;
}

void CUpdateIterator::HandleItem(const FSRef& inItem)
{
    CDirectoryIterator::HandleItem(inItem);
    Log(std::string(1, kBullet) + " " + UTF8ToProgramText(NameOf(inItem.mPath)));

    // Folders are walked, not grabbed; a symbolic link is left as it is (it may
    // point anywhere).
    struct stat info;
    if (::lstat(inItem.mPath.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
    {
        Yield();
        return;
    }
    std::string comment;
    if (GetFinderCommentText(inItem, comment) != noErr)
        Log(kNoCommentText);
    else
    {
        Log("URL = " + URLWithoutLogin(comment));
        if (Regrab(inItem, comment))
            Log(kSavingText);
        else
            Log(kNotGrabbedText);
    }
    Yield();
}

bool CUpdateIterator::Regrab(const FSRef& inItem, const std::string& inURL)
{
    // Only web addresses are fetched again: a comment is a file's own text and may
    // name anything.
    if (!BeginsWithNoCase(inURL, "http://") && !BeginsWithNoCase(inURL, "https://"))
    {
        Log(kGrabbingText);
        return false;
    }
    CURL url;
    if (!url.SetText(inURL.c_str()) || url.mHost.IsEmpty())
    {
        Log(kGrabbingText);
        return false;
    }
    Log(kGrabbingText);
    if (!url.Get(kFetchTimeout))
        return false;
    // An error page or an empty answer never replaces a saved file.
    if (url.mStatusCode != 200 || url.mData.IsEmpty())
        return false;
    return url.SaveDataToFile(inItem) == noErr;
}
