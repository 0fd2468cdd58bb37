/*
 * Turns a URL record into a shell script request and runs it: the script text goes in unchanged,
 * the record's fields as environment variables and its data as a stream, and the runner's result
 * goes straight back to the caller.
 */
#include "FilterScript.h"

#include "CURL.h"

std::vector<std::pair<std::string, std::string>> FilterScriptVariables(const CURL& inURL)
{
    // Each value is copied up to its first NUL, so the list does not depend on the record
    // afterwards.
    return {
        {"__theURL", inURL.mURLText.c_str()},
        {"__host", inURL.mHost.c_str()},
        {"__path", inURL.mFolderPath.c_str()},
        {"__searchArgs", inURL.mQuery.c_str()},
        {"__pathArgs", inURL.mPathArgs.c_str()},
        {"__header", inURL.mHeaderText.c_str()},
        {"__Date", inURL.mDate.c_str()},
        {"__Last_Modified", inURL.mLastModifiedText.c_str()},
        {"__Content_Type", inURL.mContentType.c_str()},
        {"__Content_Length", inURL.mContentLength.c_str()},
        {"__Location", inURL.mLocation.c_str()},
        {"__parentURL", inURL.mParentURL.c_str()},
        {"__name", inURL.mFileName.IsEmpty() ? "Index.html" : inURL.mFileName.c_str()},
        {"__suffix", inURL.mSuffix.c_str()},
        {"__theResponse", inURL.mStatusLine.c_str()},
    };
}

ShellScriptResult RunFilterScript(std::string_view inScript, const CURL& inURL,
                                  std::chrono::milliseconds inTimeLimit)
{
    ShellScriptRequest request;
    request.mScript = std::string(inScript);
    request.mDiscardOutput = true;
    request.mTimeLimitMs = inTimeLimit.count();
    if (inURL.mContentType.BeginsWithNoCase("text"))
    {
        request.mEnvironment = FilterScriptVariables(inURL);
        // The feeder borrows the record, so inURL must stay as it is until RunShellScript returns.
        // The result of ForEachBlock is dropped.
        request.mInputFeeder = [&inURL](const ShellScriptInputWriter& inWrite)
        { (void)inURL.mData.ForEachBlock(inWrite); };
    }
    return RunShellScript(request);
}
