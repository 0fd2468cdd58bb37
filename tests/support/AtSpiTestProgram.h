#pragma once
// For a program that an AT-SPI test drives (cmake/RunUnderAtSpi.sh with a
// python3-dogtail script using tests/support/quillfin_atspi.py). The program
// opens its window, prints "ready", and runs the application's loop; it tells
// the script what its models saw by printing lines (ReportLine, or a
// CReportingListener on its controls), and when the script closes its input
// it leaves the loop, prints its last lines (the models' final state) and ends
// with status 0. See the README in this folder.

#include "LApplication.h"
#include "LBroadcaster.h"
#include "LListener.h"

#include <cstdio>
#include <string>

#include <glib-unix.h>
#include <unistd.h>

namespace testing_support
{
// One line for the script, at once.
inline void ReportLine(const std::string& inLine)
{
    std::fputs(inLine.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// A four-character code as its characters ("GRAB"), other numbers in decimal.
inline std::string MessageText(MessageT inMessage)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const char c = char((UInt32(inMessage) >> shift) & 0xFF);
        if (c < 0x20 || c > 0x7E)
            return std::to_string(inMessage);
        text += c;
    }
    return text;
}

// Prints "heard MESSAGE VALUE" for every message of the controls it listens to
// (the value when the parameter points to one, as a control's value message does).
class CReportingListener : public LListener
{
public:
    void ListenToMessage(MessageT inMessage, void* ioParam) override
    {
        if (inMessage == msg_BroadcasterDied)
            return;
        std::string line = "heard " + MessageText(inMessage);
        if (ioParam)
            line += " " + std::to_string(*static_cast<SInt32*>(ioParam));
        ReportLine(line);
    }
};

// Leaves the application's loop when the program's input closes (the script is done).
inline void QuitWhenInputCloses(LApplication& inApp)
{
    g_unix_fd_add(
        STDIN_FILENO, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR),
        [](gint inFd, GIOCondition, gpointer inApp) -> gboolean
        {
            char buffer[256];
            if (::read(inFd, buffer, sizeof buffer) > 0)
                return G_SOURCE_CONTINUE;
            static_cast<LApplication*>(inApp)->AttemptQuit();
            return G_SOURCE_REMOVE;
        },
        &inApp);
}
} // namespace testing_support
