/*
 * Builds an argument list for /bin/sh from the request and hands it to RunProcess, whose result
 * comes back unchanged.
 */
#include "ShellScript.h"

ShellScriptResult RunShellScript(const ShellScriptRequest& inRequest)
{
    ProcessRequest request;
    static_cast<ProcessOptions&>(request) = inRequest;
    request.mArguments = {"/bin/sh"};
    if (inRequest.mSyntaxOnly)
        request.mArguments.emplace_back("-n");
    request.mArguments.emplace_back("-c");
    request.mArguments.push_back(inRequest.mScript);
    return RunProcess(request);
}
