#pragma once
// The shell scripts of filter sets. A script runs with /bin/sh, started with an
// argument list (never through a command line built from text). The values it
// works on arrive as environment variables and its input on standard input;
// nothing is ever put into the script's text, so no value can become code.
// A script that runs longer than its limit is killed with its child processes.

#include "MacTypes.h"

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CURL;

inline constexpr std::chrono::seconds kFilterScriptTimeLimit{30};

// Errors of RunShellScript besides the spawn's own (taken from errno).
inline constexpr OSErr kScriptTimedOutErr = -1712; // the limit passed; the script was killed

using ScriptVariables = std::vector<std::pair<std::string, std::string>>;
// Hands the input to inWrite(bytes, count) block by block; inWrite returns false
// once the script no longer takes input, and the feeder should then stop.
using ScriptInputFeeder = std::function<void(const std::function<bool(const char*, SInt64)>& inWrite)>;

struct ScriptOutcome
{
    OSErr error = noErr; // noErr once the script ran to its end
    int exitStatus = -1; // the shell's exit status when it ended normally
};

// Runs inScript with "/bin/sh -c", the process's environment plus inVariables
// (which replace variables of the same names), inInput on standard input (empty
// when null) and standard output and error discarded. The calling cooperative
// thread gives the others their turns while it waits.
ScriptOutcome RunShellScript(std::string_view inScript, const ScriptVariables& inVariables,
                             const ScriptInputFeeder& inInput,
                             std::chrono::milliseconds inTimeLimit = kFilterScriptTimeLimit);

// The variables a filter script gets for a URL record: "__theURL", "__host",
// "__path", "__searchArgs", "__pathArgs", "__header", "__Date",
// "__Last_Modified", "__Content_Type", "__Content_Length", "__Location",
// "__parentURL", "__name" ("Index.html" for a URL that names no file),
// "__suffix" and "__theResponse". The data comes on standard input.
ScriptVariables FilterScriptVariables(const CURL& inURL);
