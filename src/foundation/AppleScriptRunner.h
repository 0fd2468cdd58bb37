#pragma once
// Runs a script text and returns its result as text. The platform's scripting
// language is the POSIX shell: the text is checked for syntax ("compiled"), then
// run once with /bin/sh; its standard output is the result. The script's
// environment additions, standard input and time limit are the caller's.

#include "MacTypes.h"

#include <string>
#include <utility>
#include <vector>

class CTextBuffer;

// Scripting status codes (the platform's values).
enum : OSStatus
{
    errOSASystemError = -1750, // the shell could not be started
    errOSAScriptError = -1753, // a syntax error, or the script failed
    errOSACantCoerce = -1700,  // the output cannot be made the result text
};

// Error texts of RunAppleScript.
inline constexpr const char* kScriptCompileErrorText = "Script error: the script contains an error.";
inline constexpr const char* kScriptErrorPrefix = "Script error: ";
inline constexpr const char* kScriptResultErrorText =
    "Script error: An error occurred when trying to get the script result.";

struct ScriptRunOptions
{
    std::vector<std::pair<std::string, std::string>> mEnvironment; // added to the program's
    std::string mInput;                                            // the script's standard input
    SInt64 mTimeLimitMs = 30'000; // a script still running then is ended and fails
    SInt64 mMaxResultBytes = 16 << 20;
};

// Checks and runs the script in inSource. On success outResult receives the
// script's standard output without its final line ends (as "$(...)" gives it)
// and 0 is returned. Otherwise outResult receives one of the error texts:
//   syntax error                 kScriptCompileErrorText, errOSAScriptError
//   failure (non-zero status,
//   signal, time limit)          "Script error: " + its standard error (or what
//                                 ended it), errOSAScriptError
//   shell not started            "Script error: " + the system's reason, errOSASystemError
//   output past the size limit   kScriptResultErrorText, errOSACantCoerce
// Texts cross to and from the shell in UTF-8 (program texts in MacRoman are
// converted both ways). Blocks the calling thread until the script ends.
OSStatus RunAppleScript(const CTextBuffer& inSource, CTextBuffer& outResult,
                        const ScriptRunOptions& inOptions = {});
