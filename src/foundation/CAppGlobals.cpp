#include "CAppGlobals.h"

#include "CLogFile.h"

#include <string>

CAppGlobals* gAppGlobals = nullptr;

CAppGlobals::CAppGlobals() = default;

CAppGlobals::~CAppGlobals() = default;

void CAppGlobals::WriteLogLine(const char* inText)
{
    if (!mLogFile || !inText)
        return;
    // One write, so the line and its end never part.
    std::string line(inText);
    line += '\r';
    mLogFile->Append(line.data(), SInt64(line.size()));
}
