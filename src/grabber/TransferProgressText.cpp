/*
 * Builds the text from left to right, leaving out the percentage when the length is unknown and
 * the rate when it is not positive.
 */
#include "TransferProgressText.h"

std::string TransferProgressText(SInt64 inReceived, SInt64 inExpected, SInt64 inRate)
{
    if (inReceived < 0)
        return "Ooops, an error occurred.";
    std::string text = "(";
    if (inExpected != 0)
    {
        // Single precision, truncated, as the windows always showed it.
        const float percent = float(inReceived) / float(inExpected) * 100.0f;
        text += std::to_string(SInt64(percent)) + "%, ";
    }
    // Units are steps of 1000 and whole-number division drops the rest, so 1999 bytes show as "1
    // KB".
    if (inReceived >= 1000)
        text += std::to_string(inReceived / 1000) + " KB";
    else
        text += std::to_string(inReceived) + " bytes";
    if (inRate <= 0)
        text += ")";
    else if (inRate >= 1000)
        text += ", " + std::to_string(inRate / 1000) + " KB/sec)";
    else
        text += ", " + std::to_string(inRate) + " bytes/sec)";
    return text;
}
