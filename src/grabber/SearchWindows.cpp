/*
 * Works out a site's download folder from a URL and a configuration name, and opens a new search
 * window on it. The C string form converts the name to a Pascal string and passes it on, so both
 * URL forms share one path through SearchFolderForURL and OpenSearchWindow.
 */
#include "SearchWindows.h"

#include "AsciiText.h"
#include "CConfiguration.h"
#include "CSearcher.h"
#include "CURL.h"
#include "ConfigurationFiles.h"
#include "LApplication.h"
#include "LWindow.h"
#include "MirrorPath.h"
#include "PaneTypes.h"
#include "TextEncoding.h"

CSearcher* OpenSearchWindow(const char* inFolderPath)
{
    auto* window = CreateWindowOrThrow<CSearcher>(CSearcher::kResourceID, LApplication::GetApplication(),
                                                  "OpenSearchWindow");
    // Set before the window is shown, so it appears with its folder filled in.
    if (inFolderPath)
        window->SetDirectory(inFolderPath);
    window->Show();
    window->Select();
    return window;
}

std::string SearchFolderForURL(const char* inURLText, ConstStr255Param inConfigurationName)
{
    CConfiguration configuration;
    const std::string name = PStringToText(inConfigurationName);
    // Asking for the file first leaves the freshly built configuration in place when there is
    // none.
    if (!name.empty() && ConfigurationFileExists(name.c_str()))
        LoadNamedConfiguration(configuration, name.c_str());
    const std::string folder(configuration.localPath.View());

    const std::string urlText = inURLText ? inURLText : "";
    if (urlText.empty())
        return folder;
    std::string full = urlText;
    if (!BeginsWithNoCase(full, "http://") && !BeginsWithNoCase(full, "https://") &&
        !BeginsWithNoCase(full, "ftp://"))
        full = "http://" + full;
    CURL url;
    // Text that makes no usable URL still gives a folder to search, the whole download folder.
    if (!url.SetText(full.c_str()) || url.mHost.IsEmpty())
        return folder;
    const std::string site = mirror::FolderDiskPath(mirror::FolderNames(url, true));
    if (site.empty())
        return folder;
    // The folder is a program text, the site's folders are names on disk (UTF-8).
    std::string path = ProgramTextToUTF8(folder);
    if (path.empty() || path.back() != '/')
        path += '/';
    // The two parts are joined as UTF-8 and converted back together, so the result is in one
    // encoding throughout.
    return UTF8ToProgramText(path + site);
}

CSearcher* OpenSearchWindowForURL(const char* inURLText, ConstStr255Param inConfigurationName)
{
    const std::string folder = SearchFolderForURL(inURLText, inConfigurationName);
    return OpenSearchWindow(folder.c_str());
}

CSearcher* OpenSearchWindowForURL(const char* inURLText, const char* inConfigurationName)
{
    Str255 name;
    // A null name becomes the empty one, which selects the default configuration.
    TextToPString(inConfigurationName ? inConfigurationName : "", name);
    return OpenSearchWindowForURL(inURLText, name);
}
