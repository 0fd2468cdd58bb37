/*
 * Keeps one replaceable printer for the whole program; PrintText calls a copy, so a printer may
 * install another while it runs.
 */
#include "TextPrinting.h"

#include <utility>

namespace
{
TextPrinter& Printer()
{
    static TextPrinter printer;
    return printer;
}
} // namespace

TextPrinter SetTextPrinter(TextPrinter inPrinter)
{
    TextPrinter old = std::move(Printer());
    Printer() = std::move(inPrinter);
    return old;
}

OSStatus PrintText(const SPrintRequest& inRequest)
{
    const TextPrinter printer = Printer();
    return printer ? printer(inRequest) : OSStatus(unimpErr);
}
