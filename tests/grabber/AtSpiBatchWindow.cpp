// The program of the batch window's AT-SPI test (atspi_batch_window_test.py):
// the real batch window with three URLs; when its input closes it reports what
// its list holds.

#include "AtSpiTestProgram.h"
#include "CBatchDownloadWindow.h"
#include "GtkToolkit.h"
#include "LApplication.h"
#include "RegisterClasses.h"
#include "URegistrar.h"
#include "WindowResources.h"

int main()
{
    if (!StartGtkToolkit())
    {
        testing_support::ReportLine("no display");
        return 2;
    }
    RegisterClasses();
    InstallWindowResources();
    {
        LApplication app;
        CBatchDownloadWindow* window = CBatchDownloadWindow::Open(&app);
        if (!window)
            return 3;
        window->AddDroppedText(
            "http://c.example/three.html\nhttp://a.example/one.html\nhttp://b.example/two.html\n");
        testing_support::QuitWhenInputCloses(app);
        testing_support::ReportLine("ready");
        app.Run();
        std::string urls;
        for (const SBatchEntry& entry : window->GetList().Entries())
            urls += " " + entry.mURL;
        testing_support::ReportLine("entries" + urls);
        delete window;
    }
    StopGtkToolkit();
    return 0;
}
