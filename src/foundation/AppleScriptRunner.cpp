/*
 * Runs a source text as a shell script in two passes and reports the outcome as an OSA status. The
 * text is converted to UTF-8, checked for syntax, and only then run with the caller's environment
 * and input. On each path outResult receives a text, either the script's output or an error
 * message, so callers must look at the status to tell them apart.
 */
#include "AppleScriptRunner.h"

#include "CTextBuffer.h"
#include "ShellScript.h"
#include "TextEncoding.h"

#include <cstring>

namespace
{
void RemoveFinalLineEnds(std::string& ioText)
{
    // Drops all trailing line ends, so "hi\r\n\n" becomes "hi"; those inside the text stay.
    while (!ioText.empty() && (ioText.back() == '\n' || ioText.back() == '\r'))
        ioText.pop_back();
}

void SetResult(CTextBuffer& outResult, const std::string& inUTF8)
{
    const std::string text = UTF8ToProgramText(inUTF8);
    outResult.AssignBytes(text.data(), SInt64(text.size()));
}

// Holds what both passes share. The environment and input are added for the real run alone.
ShellScriptRequest MakeRequest(const std::string& inScript, const ScriptRunOptions& inOptions)
{
    ShellScriptRequest request;
    request.mScript = inScript;
    request.mTimeLimitMs = inOptions.mTimeLimitMs;
    request.mMaxOutputBytes = inOptions.mMaxResultBytes;
    return request;
}

// Why a run failed, for the error text: what the script said on standard
// error, else what ended it.
std::string FailureMessage(const ShellScriptResult& inRun, SInt64 inTimeLimitMs)
{
    std::string message = inRun.mError;
    RemoveFinalLineEnds(message);
    if (!message.empty())
        return message;
    // Tested before the signal, so a run that has both is reported as out of time. The limit is
    // rounded up to whole seconds: 1500 ms reads as 2.
    if (inRun.mTimedOut)
        return "the script did not end within " + std::to_string((inTimeLimitMs + 999) / 1000) + " seconds.";
    if (inRun.mSignal)
        return std::string("the script was ended by signal ") + std::to_string(inRun.mSignal) + ".";
    return "the script ended with status " + std::to_string(inRun.mExitStatus) + ".";
}
} // namespace

OSStatus RunAppleScript(const CTextBuffer& inSource, CTextBuffer& outResult,
                        const ScriptRunOptions& inOptions)
{
    const std::string script = ProgramTextToUTF8(inSource.View());
    // A NUL cannot pass to the shell: such a text is not a script it could read.
    if (script.find('\0') != std::string::npos)
    {
        outResult.Assign(kScriptCompileErrorText);
        return errOSAScriptError;
    }

    ShellScriptRequest check = MakeRequest(script, inOptions);
    check.mSyntaxOnly = true;
    const ShellScriptResult checked = RunShellScript(check);
    // A shell that could not be started says nothing about the script, so this is tested before
    // Succeeded and gives a system error with the errno text.
    if (checked.mSpawnError)
    {
        SetResult(outResult, kScriptErrorPrefix + std::string(std::strerror(checked.mSpawnError)));
        return errOSASystemError;
    }
    if (!checked.Succeeded())
    {
        outResult.Assign(kScriptCompileErrorText);
        return errOSAScriptError;
    }

    ShellScriptRequest request = MakeRequest(script, inOptions);
    request.mEnvironment = inOptions.mEnvironment;
    request.mInput = inOptions.mInput;
    ShellScriptResult run = RunShellScript(request);
    if (run.mSpawnError)
    {
        SetResult(outResult, kScriptErrorPrefix + std::string(std::strerror(run.mSpawnError)));
        return errOSASystemError;
    }
    // Tested ahead of Succeeded, so too much output gets its own error whatever the exit status.
    // None of the partial output is returned.
    if (run.mOutputTooLarge)
    {
        outResult.Assign(kScriptResultErrorText);
        return errOSACantCoerce;
    }
    if (!run.Succeeded())
    {
        SetResult(outResult, kScriptErrorPrefix + FailureMessage(run, inOptions.mTimeLimitMs));
        return errOSAScriptError;
    }
    // What a successful script wrote to standard error is not passed on.
    RemoveFinalLineEnds(run.mOutput);
    SetResult(outResult, run.mOutput);
    return noErr;
}
