// The program of the AT-SPI test of the configuration windows
// (atspi_configuration_windows_test.py): the application with its
// configurations window open. It reports each time the windows that show
// configurations are told of a change, and when its input closes it reports
// what the configuration files hold.

#include "AtSpiTestProgram.h"
#include "CConfiguration.h"
#include "CQuillfinApp.h"
#include "ConfigurationFiles.h"
#include "ConfigurationWindows.h"
#include "EditorLinks.h"
#include "GtkToolkit.h"
#include "LWindow.h"

#include <string>
#include <vector>

using testing_support::ReportLine;

namespace
{
class TestApp : public CQuillfinApp
{
public:
    using CQuillfinApp::StartUp;
};
} // namespace

int main()
{
    if (!StartGtkToolkit())
    {
        ReportLine("no display");
        return 2;
    }
    {
        TestApp app;
        app.MakeMenuBar();
        app.StartUp();
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            delete window;
        AddConfigurationsChangedHandler([] { ReportLine("configurations changed"); });
        ShowConfigurationsWindow(&app);
        testing_support::QuitWhenInputCloses(app);
        ReportLine("ready");
        app.Run();

        CFixedStringList names;
        (void)ListConfigurationNames(names);
        for (const CFixedString256& name : names)
        {
            CConfiguration configuration;
            (void)LoadNamedConfiguration(configuration, name.c_str());
            std::string hosts;
            for (SInt32 i = 0; i < configuration.offsiteHostCount; ++i)
                hosts += std::string(" ") + configuration.offsiteHosts[std::size_t(i)].c_str();
            ReportLine(std::string("file ") + name.c_str() + " linkDepth " +
                       std::to_string(configuration.linkDepth) + " offsite " +
                       std::to_string(configuration.grabOffsiteURLs) + " hosts" + hosts + " agent " +
                       configuration.misc.userAgent.c_str());
        }
        for (LWindow* window : std::vector<LWindow*>(LWindow::GetWindowList()))
            if (!window->GetSheetParent())
                delete window;
    }
    StopGtkToolkit();
    return 0;
}
