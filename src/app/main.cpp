// quillfin: the program. With no arguments, or with URLs, it runs the desktop
// application (desktop/DesktopApplication.h, the program quillfin-desktop) in its
// place (DesktopProgram.h); `quillfin --grab URL` runs the crawl of a quick
// grabber window from a terminal, without a display and without the desktop's
// libraries; see --help.

#include "AsciiText.h"
#include "CAppGlobals.h"
#include "CConfiguration.h"
#include "CCrawlRequest.h"
#include "CCurlEasy.h"
#include "CSiteIteratorThread.h"
#include "CURL.h"
#include "ConfigurationFiles.h"
#include "DesktopProgram.h"
#include "LThreadEvent.h"
#include "StartUpSettings.h"
#include "TerminalGrab.h"
#include "TextConversions.h"
#include "TextEncoding.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>

#include <unistd.h>

namespace
{
constexpr int kExitDone = 0;
constexpr int kExitAborted = 1;
constexpr int kExitCannotStart = 2;
constexpr int kExitSomeFailed = 3;
constexpr int kExitQuit = 130;

const char* const kUsage =
    "Usage: quillfin [--download-selection] [URL...]\n"
    "       quillfin --grab URL [options]\n"
    "The first form starts the application on the display, or hands the URLs (or,\n"
    "with --download-selection, the selected text as a page to download) to the one\n"
    "running. The second downloads the site at URL for offline use, as the quick\n"
    "grabber window does, from a terminal without a display.\n"
    "\n"
    "Options:\n"
    "  --grab URL             the start URL (\"http://\" is added when it has no scheme)\n"
    "  --configuration NAME   the configuration to crawl with (default: the built-in one)\n"
    "  --one-page             download one page with everything it shows\n"
    "  --media KIND           grab media files: images, video or pdf\n"
    "  --levels N             with --media: 1, 2 or 3 levels of links (3: no limit)\n"
    "  --flatten              with --media: save every file directly in its host's folder\n"
    "  --stay-in-folder       skip URLs outside the start URL's folder\n"
    "  --help                 this text\n"
    "\n"
    "Status lines, a line for each URL that could not be fetched or saved among\n"
    "them, go to standard output; the crawl's steps and the progress go to standard\n"
    "error. Ctrl-C stops the crawl (what was gathered is still written); a second\n"
    "Ctrl-C quits at once.\n"
    "\n"
    "Exit status:\n"
    "  0    the crawl is done and every URL was fetched and saved\n"
    "  1    the crawl was stopped (Ctrl-C) or aborted by a network error\n"
    "  2    the crawl could not start: a bad option or configuration, a download\n"
    "       folder that cannot be written, or a start URL that cannot be fetched\n"
    "       or saved (the reason goes to standard error)\n"
    "  3    the crawl ran to its end, but some URLs could not be fetched or saved\n"
    "  130  a second Ctrl-C quit the program\n";

std::atomic<int> gInterrupts{0};

struct Options
{
    std::string mURL;
    std::string mConfiguration;
    // What the quick grabber window's controls would choose.
    ECrawlMode mMode = ECrawlMode::kSite;
    SInt32 mMediaKind = kMediaImages;
    SInt32 mMediaLevels = 1;
    bool mFlatten = false;
    bool mStayInFolder = false;
    bool mHelp = false;
};

bool Fail(const std::string& inReason)
{
    std::fprintf(stderr, "quillfin: %s\n", inReason.c_str());
    return false;
}

bool ParseOptions(int argc, char** argv, Options& outOptions)
{
    for (int i = 1; i < argc; ++i)
    {
        const std::string_view option(argv[i]);
        const auto value = [&](const char* inName, std::string& outValue)
        {
            if (i + 1 >= argc)
                return Fail(std::string(inName) + " needs a value");
            outValue = argv[++i];
            return true;
        };
        std::string text;
        if (option == "--help" || option == "-h")
            outOptions.mHelp = true;
        else if (option == "--grab")
        {
            if (!value("--grab", outOptions.mURL))
                return false;
        }
        else if (option == "--configuration")
        {
            if (!value("--configuration", outOptions.mConfiguration))
                return false;
        }
        else if (option == "--one-page")
        {
            if (outOptions.mMode == ECrawlMode::kMedia)
                return Fail("--one-page and --media cannot be combined");
            outOptions.mMode = ECrawlMode::kOnePage;
        }
        else if (option == "--flatten")
            outOptions.mFlatten = true;
        else if (option == "--stay-in-folder")
            outOptions.mStayInFolder = true;
        else if (option == "--media")
        {
            if (!value("--media", text))
                return false;
            if (outOptions.mMode == ECrawlMode::kOnePage)
                return Fail("--one-page and --media cannot be combined");
            outOptions.mMode = ECrawlMode::kMedia;
            if (text == "images")
                outOptions.mMediaKind = kMediaImages;
            else if (text == "video")
                outOptions.mMediaKind = kMediaVideo;
            else if (text == "pdf")
                outOptions.mMediaKind = kMediaPDF;
            else
                return Fail("--media takes images, video or pdf");
        }
        else if (option == "--levels")
        {
            if (!value("--levels", text))
                return false;
            if (text != "1" && text != "2" && text != "3")
                return Fail("--levels takes 1, 2 or 3");
            outOptions.mMediaLevels = text[0] - '0';
        }
        else
            return Fail("unknown option " + std::string(option) + " (see --help)");
    }
    if (!outOptions.mHelp && outOptions.mURL.empty())
        return Fail("no URL to grab: quillfin --grab URL (see --help)");
    return true;
}

// The download folder: its last component is made when missing, as the windows do.
bool EnsureDownloadFolder(const CConfiguration& inConfiguration)
{
    const std::filesystem::path folder(std::string(inConfiguration.localPath.View()));
    if (folder.empty())
        return Fail("the configuration names no download folder");
    std::error_code error;
    if (std::filesystem::is_directory(folder, error))
        return true;
    if (!std::filesystem::create_directory(folder, error) || error)
        return Fail("the download folder " + folder.string() + " cannot be made: " + error.message());
    return true;
}

// "http://" goes before a text that names no scheme of its own: "example.org/a"
// and "localhost:8080/a" get it, "file:///x" and "mailto:a@b" do not (they are
// refused as they are, never fetched as a host named "file").
std::string StartURLText(const std::string& inURL)
{
    const std::size_t colon = inURL.find(':');
    bool scheme =
        colon != std::string::npos && colon > 0 && std::isalpha(static_cast<unsigned char>(inURL[0]));
    for (std::size_t i = 1; scheme && i < colon; ++i)
    {
        const char c = inURL[i];
        scheme = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    }
    // "host:port" is no scheme: a digit follows its colon.
    if (scheme && inURL.compare(colon, 3, "://") != 0 && colon + 1 < inURL.size() &&
        std::isdigit(static_cast<unsigned char>(inURL[colon + 1])))
        scheme = false;
    return scheme ? inURL : "http://" + inURL;
}

int RunGrab(const Options& inOptions)
{
    CConfiguration configuration;
    if (!inOptions.mConfiguration.empty() && !IsDefaultConfigurationName(inOptions.mConfiguration.c_str()))
    {
        const std::string name = UTF8ToProgramText(inOptions.mConfiguration);
        if (!ConfigurationFileExists(name.c_str()))
            return Fail("no configuration named \"" + inOptions.mConfiguration + "\""), kExitCannotStart;
        if (LoadNamedConfiguration(configuration, name.c_str()) != noErr)
            return Fail("the configuration \"" + inOptions.mConfiguration + "\" cannot be read"),
                   kExitCannotStart;
    }
    if (!EnsureDownloadFolder(configuration))
        return kExitCannotStart;
    // A folder nothing can be saved in fails now, not once per page.
    if (const std::string folder(configuration.localPath.View()); ::access(folder.c_str(), W_OK | X_OK) != 0)
        return Fail("the download folder " + ProgramTextToUTF8(folder) +
                    " cannot be written: " + std::strerror(errno)),
               kExitCannotStart;
    std::string urlText = StartURLText(UTF8ToProgramText(inOptions.mURL));
    const CFormSettings& form = configuration.form;
    if (!form.formActionURL.IsEmpty() && !form.inputItemList.IsEmpty())
        urlText.assign(form.formActionURL.View());
    if (const FetchStatus check = CCurlEasy::CheckURL(urlText); !check.Ok())
        return Fail("the start URL cannot be fetched: " + check.mText), kExitCannotStart;
    CURL startURL;
    if (!startURL.SetText(urlText.c_str()) || startURL.mHost.IsEmpty())
        return Fail("the start URL cannot be used: " + inOptions.mURL), kExitCannotStart;

    // The first Ctrl-C is answered by the loop below; the second quits from the
    // handler itself, whatever a thread is blocked in and whoever holds the run token.
    struct sigaction action = {};
    action.sa_handler = [](int)
    {
        if (gInterrupts.fetch_add(1) + 1 >= 2)
        {
            static const char kQuit[] = "\nquillfin: quit\n";
            [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, kQuit, sizeof kQuit - 1);
            std::_Exit(kExitQuit);
        }
    };
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);

    CCrawlRequest request(ECrawlKind::kQuickerGrabber, configuration, startURL);
    request.mMode = inOptions.mMode;
    request.mMediaKind = inOptions.mMediaKind;
    request.mMediaLevels = inOptions.mMediaLevels;
    request.mFlatten = inOptions.mFlatten;
    request.mStayInFolder = inOptions.mStayInFolder;

    TerminalGrab window(::isatty(STDERR_FILENO) == 1);
    LThreadEvent ended;
    auto* thread = new CSiteIteratorThread(window, std::move(request));
    thread->SetEndEvent(&ended);
    window.SetCrawlThread(thread);
    thread->Resume();
    bool stopping = false;
    // The wait gives the run token to the crawl; a tenth of a second is how soon a
    // Ctrl-C is answered.
    while (!ended.Wait(std::chrono::milliseconds(100)))
    {
        const int interrupts = gInterrupts.load();
        if (interrupts >= 2)
        {
            window.Flush();
            std::fputs("\nquillfin: quit\n", stderr);
            std::_Exit(kExitQuit);
        }
        if (interrupts == 1 && !stopping)
        {
            stopping = true;
            std::fputs("\nquillfin: stopping (Ctrl-C again to quit)\n", stderr);
            window.Stop(false);
        }
    }
    window.SetCrawlThread(nullptr);

    if (window.FilesSaved() > 0)
        std::printf("Files saved in %s\n", ProgramTextToUTF8(configuration.localPath.View()).c_str());
    if (!window.StartPageFile().empty())
        std::printf("Start page: %s\n", window.StartPageFile().c_str());
    std::fflush(stdout);
    if (window.StoppedOnError())
        return Fail("the crawl was aborted by a network error"), kExitAborted;
    if (window.WasAbortedByUser())
        return Fail("the crawl was stopped before its end"), kExitAborted;
    if (!window.StartFailure().empty())
        return Fail(ProgramTextToUTF8(window.StartFailure())), kExitCannotStart;
    if (window.FailedURLs() > 0)
        return Fail(std::to_string(window.FailedURLs()) + (window.FailedURLs() == 1 ? " URL" : " URLs") +
                    " could not be fetched or saved" +
                    (window.FilesSaved() == 0 ? "; nothing was saved" : "")),
               kExitSomeFailed;
    return kExitDone;
}
} // namespace

int main(int argc, char** argv)
{
    // No arguments, URLs, or the desktop's own options: the desktop application.
    if (IsDesktopStart(argc, argv))
        return RunDesktopProgram(argc, argv);
    Options options;
    if (!ParseOptions(argc, argv, options))
        return kExitCannotStart;
    if (options.mHelp)
    {
        std::fputs(kUsage, stdout);
        return kExitDone;
    }
    // The settings object is built before the desktop's services come in: it would
    // read the mail password and the icons through them, and the terminal grab
    // sends no mail and shows no icon. The crawl's passwords (a configuration's
    // logins) and custom icons reach the desktop library through them, which is
    // loaded only when one is asked for.
    CAppGlobals settings;
    gAppGlobals = &settings;
    InstallDesktopServicesOnDemand();
    FillStartUpSettings();
    const int status = RunGrab(options);
    gAppGlobals = nullptr;
    return status;
}
