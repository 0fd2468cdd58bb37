#include "CGtkProgressPeer.h"

#include "LChasingArrows.h"
#include "LProgressBar.h"

namespace
{
constexpr guint kPulseMilliseconds = 100;
} // namespace

CGtkProgressPeer::CGtkProgressPeer(LPane* inPane) : LPanePeer(inPane)
{
    SetWidget(dynamic_cast<LChasingArrows*>(inPane) ? gtk_spinner_new() : gtk_progress_bar_new());
}

CGtkProgressPeer::~CGtkProgressPeer()
{
    if (mPulseSource)
        g_source_remove(mPulseSource);
}

void CGtkProgressPeer::UpdateSelf(UInt32 inChanges)
{
    if (!(inChanges & (kPaneValueChanged | kPaneVisibleChanged)))
        return;
    if (auto* arrows = dynamic_cast<LChasingArrows*>(mPane))
    {
        if (arrows->IsSpinning())
            gtk_spinner_start(GTK_SPINNER(mWidget));
        else
            gtk_spinner_stop(GTK_SPINNER(mWidget));
        return;
    }
    auto* bar = static_cast<LProgressBar*>(mPane);
    // An indeterminate bar pulses only while it shows.
    const bool pulse = bar->IsIndeterminate() && bar->IsVisible();
    if (pulse && !mPulseSource)
        mPulseSource = g_timeout_add(kPulseMilliseconds, &CGtkProgressPeer::Pulse, this);
    else if (!pulse && mPulseSource)
    {
        g_source_remove(mPulseSource);
        mPulseSource = 0;
    }
    if (!bar->IsIndeterminate())
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(mWidget), bar->GetFraction());
}

gboolean CGtkProgressPeer::Pulse(gpointer inPeer)
{
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<CGtkProgressPeer*>(inPeer)->mWidget));
    return G_SOURCE_CONTINUE;
}
