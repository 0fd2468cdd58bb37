#pragma once
// Runs a script text with /bin/sh, the platform's scripting language: the text
// is passed as one argument ("/bin/sh -c TEXT"), never pasted into a command
// line, so nothing in it is interpreted twice. The script runs through the one
// process runner (ProcessRunner.h): its standard input, environment additions
// and time limit are the caller's; its standard output and error come back as
// bytes; the time limit ends whatever the script started.

#include "ProcessRunner.h"

#include <string>

using ShellScriptInputWriter = ProcessInputWriter;
using ShellScriptInputFeeder = ProcessInputFeeder;

struct ShellScriptRequest : ProcessOptions
{
    std::string mScript;
    // Only check the text's syntax ("/bin/sh -n"): nothing of it is run.
    bool mSyntaxOnly = false;
};

using ShellScriptResult = ProcessResult;

ShellScriptResult RunShellScript(const ShellScriptRequest& inRequest);
