#pragma once
// The shell scripts of filter sets, run by the platform's script runner. The
// values a script works on arrive as environment variables and the page's data
// on standard input; nothing is ever put into the script's text, so no value can
// become code. A script that runs longer than its limit is killed with its
// child processes; what it writes is thrown away.

#include "ShellScript.h"

#include <chrono>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CURL;

inline constexpr std::chrono::seconds kFilterScriptTimeLimit{30};

// The variables a filter script gets for a URL record: "__theURL", "__host",
// "__path", "__searchArgs", "__pathArgs", "__header", "__Date",
// "__Last_Modified", "__Content_Type", "__Content_Length", "__Location",
// "__parentURL", "__name" ("Index.html" for a URL that names no file),
// "__suffix" and "__theResponse".
std::vector<std::pair<std::string, std::string>> FilterScriptVariables(const CURL& inURL);

// Runs inScript for inURL. Only text content gets the variables and the data on
// standard input (as the filter's other conditions look only into text);
// anything else runs the script with neither. The calling cooperative thread
// gives the others their turns while the script runs.
ShellScriptResult RunFilterScript(std::string_view inScript, const CURL& inURL,
                                  std::chrono::milliseconds inTimeLimit = kFilterScriptTimeLimit);
