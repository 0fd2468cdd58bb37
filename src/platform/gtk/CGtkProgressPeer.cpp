/*
 * Shows a progress bar or a busy indicator, picked once in the constructor by the pane's class.
 * Two GLib timeouts drive the motion: one pulses an indeterminate bar, the other advances mStep
 * and queues a redraw, in which DrawStep rotates the spinner. UpdateSelf starts and stops them as
 * the pane changes, and the spinner's map and unmap signals do so through UpdateTurning. A source
 * id of 0 means that no timeout runs.
 */
#include "CGtkProgressPeer.h"

#include "LChasingArrows.h"
#include "LProgressBar.h"

#include <numbers>

namespace
{
constexpr guint kPulseMilliseconds = 100;
// The spinner's turn: eight steps a second, a whole turn a second.
constexpr guint kStepMilliseconds = 125;
constexpr unsigned kStepsPerTurn = 8;

// The theme's spin animation off: the peer turns the spinner itself.
GtkCssProvider* StillSpinner()
{
    // One provider, made at first use and kept for the life of the process, serves every spinner.
    static GtkCssProvider* provider = []
    {
        GtkCssProvider* css = gtk_css_provider_new();
        gtk_css_provider_load_from_data(css, "spinner { animation: none; }", -1, nullptr);
        return css;
    }();
    return provider;
}
} // namespace

CGtkProgressPeer::CGtkProgressPeer(LPane* inPane) : LPanePeer(inPane)
{
    if (!dynamic_cast<LChasingArrows*>(inPane))
    {
        SetWidget(gtk_progress_bar_new());
        return;
    }
    GtkWidget* spinner = gtk_spinner_new();
    // One above the application priority, so this rule wins over the theme and over style sheets
    // added at application level.
    gtk_style_context_add_provider(gtk_widget_get_style_context(spinner), GTK_STYLE_PROVIDER(StillSpinner()),
                                   GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
    g_signal_connect(spinner, "draw", G_CALLBACK(&CGtkProgressPeer::DrawStep), this);
    // Connected after the default handlers, so gtk_widget_get_mapped already gives the new state
    // when UpdateTurning asks.
    g_signal_connect_after(spinner, "map", G_CALLBACK(&CGtkProgressPeer::MappedChanged), this);
    g_signal_connect_after(spinner, "unmap", G_CALLBACK(&CGtkProgressPeer::MappedChanged), this);
    SetWidget(spinner);
}

CGtkProgressPeer::~CGtkProgressPeer()
{
    // Both timeouts and the signal handlers hold a bare pointer to this peer, so they must be gone
    // before it is.
    if (mPulseSource)
        g_source_remove(mPulseSource);
    if (mStepSource)
        g_source_remove(mStepSource);
    if (mWidget)
        g_signal_handlers_disconnect_by_data(mWidget, this);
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
        UpdateTurning();
        return;
    }
    auto* bar = static_cast<LProgressBar*>(mPane);
    // An indeterminate bar pulses only while it shows.
    const bool pulse = bar->IsIndeterminate() && bar->IsVisible();
    // A running timeout is kept, so repeated updates neither restart the rhythm nor add a second
    // source.
    if (pulse && !mPulseSource)
        mPulseSource = g_timeout_add(kPulseMilliseconds, &CGtkProgressPeer::Pulse, this);
    else if (!pulse && mPulseSource)
    {
        g_source_remove(mPulseSource);
        mPulseSource = 0;
    }
    // Setting a fraction also takes the GtkProgressBar out of its pulsing mode.
    if (!bar->IsIndeterminate())
        gtk_progress_bar_set_fraction(GTK_PROGRESS_BAR(mWidget), bar->GetFraction());
}

gboolean CGtkProgressPeer::Pulse(gpointer inPeer)
{
    gtk_progress_bar_pulse(GTK_PROGRESS_BAR(static_cast<CGtkProgressPeer*>(inPeer)->mWidget));
    return G_SOURCE_CONTINUE;
}

void CGtkProgressPeer::UpdateTurning()
{
    auto* arrows = dynamic_cast<LChasingArrows*>(mPane);
    // With the pane gone the cast gives null, so turn is false and a running timeout is removed.
    const bool turn = arrows && arrows->IsSpinning() && mWidget && gtk_widget_get_mapped(mWidget);
    if (turn && !mStepSource)
        mStepSource = g_timeout_add(kStepMilliseconds, &CGtkProgressPeer::Step, this);
    else if (!turn && mStepSource)
    {
        g_source_remove(mStepSource);
        mStepSource = 0;
    }
}

void CGtkProgressPeer::MappedChanged(GtkWidget*, gpointer inPeer)
{
    static_cast<CGtkProgressPeer*>(inPeer)->UpdateTurning();
}

gboolean CGtkProgressPeer::Step(gpointer inPeer)
{
    auto* peer = static_cast<CGtkProgressPeer*>(inPeer);
    peer->mStep = (peer->mStep + 1) % kStepsPerTurn;
    gtk_widget_queue_draw(peer->mWidget);
    return G_SOURCE_CONTINUE;
}

gboolean CGtkProgressPeer::DrawStep(GtkWidget* inWidget, cairo_t* inContext, gpointer inPeer)
{
    // Turns the drawing about the spinner's middle; GtkSpinner's own drawing follows.
    const double x = gtk_widget_get_allocated_width(inWidget) / 2.0;
    const double y = gtk_widget_get_allocated_height(inWidget) / 2.0;
    cairo_translate(inContext, x, y);
    // Step 2 gives 2π · 2 / 8, a quarter turn clockwise. The product is already floating point
    // when divided, so no step is rounded away. Moving the origin to the middle first and back
    // afterwards keeps the centre in place.
    cairo_rotate(inContext,
                 2 * std::numbers::pi * static_cast<CGtkProgressPeer*>(inPeer)->mStep / kStepsPerTurn);
    cairo_translate(inContext, -x, -y);
    return FALSE;
}
