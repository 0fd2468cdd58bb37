/*
 * Connects the batch window to the application through two sets of callbacks: one asks the user
 * for text, the other loads a web page and saves it as an image or PDF. Nothing is prompted or
 * loaded at installation; the lambdas work when the batch window calls them. They obtain the web
 * view anew at each use and keep no pointer to it.
 */
#include "BatchServices.h"

#include "AsciiText.h"
#include "CBatchDownloadWindow.h"
#include "CExporterInfo.h"
#include "CoreFoundation.h"
#include "LApplication.h"
#include "PageSnapshots.h"
#include "PromptDialog.h"
#include "WebWindowBinding.h"

#include <chrono>
#include <optional>
#include <string>

void InstallBatchServices(LCommander* inSuper)
{
    // inSuper is captured as a bare pointer, so it must stay valid for as long as the prompt can
    // be called.
    CBatchDownloadWindow::SetPrompt(
        [inSuper](const std::string& inPrompt, const std::string& inDefault,
                  const std::string& inExplanation) -> std::optional<std::string>
        {
            const CFRef<CFStringRef> prompt(CreateStringFromUTF8OrMacRoman(inPrompt));
            const CFRef<CFStringRef> text(CreateStringFromUTF8OrMacRoman(inDefault));
            const CFRef<CFStringRef> explanation(
                inExplanation.empty() ? nullptr : CreateStringFromUTF8OrMacRoman(inExplanation));
            const CFRef<CFStringRef> answer(RunPromptDialog(prompt, text, explanation, inSuper));
            // A null answer becomes nullopt, which the caller can tell from an answer of empty
            // text.
            if (!answer)
                return std::nullopt;
            return static_cast<const CFString*>(answer.Get())->UTF8();
        });
    CBatchDownloadWindow::SImager imager;
    imager.mObtainView = [] { return ObtainWebView() != nullptr; };
    imager.mLoad = [](const std::string& inURL)
    { return PluginLoadPage(ObtainWebView(), inURL.c_str()) == kPageliftLoaded; };
    imager.mSave = [](const std::string& inFolder, const std::string& inName, const std::string& inFormat,
                      std::string* outError)
    {
        const FSRef folder{inFolder};
        const CFRef<CFStringRef> name(CreateStringFromUTF8OrMacRoman(inName));
        // Case is ignored, so the "PDF" stored by the preferences window picks the PDF writer just
        // as "pdf" does; any other name goes to the image writer.
        return EqualsNoCase(inFormat, "pdf") ? SaveWebViewPDF(ObtainWebView(), folder, name, outError)
                                             : SaveWebViewImage(ObtainWebView(), folder, name, outError);
    };
    imager.mDefaultFormat = []
    {
        const CExporterTable& exporters = LoadGraphicsExporters();
        // front() needs a filled table, so without exporters the format is an empty string.
        return exporters.empty() ? std::string() : exporters.front().mExtension;
    };
    imager.mSetImageURL = [](const std::string& inURL)
    {
        const CFRef<CFStringRef> url(CreateStringFromUTF8OrMacRoman(inURL));
        SetImageURL(url);
    };
    imager.mLetScreenUpdate = [] { LApplication::ProcessModalPass(std::chrono::milliseconds(0)); };
    CBatchDownloadWindow::SetImager(std::move(imager));
}
