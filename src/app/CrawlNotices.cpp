/*
 * Carries a crawl's progress picture and notice into a mail job. The picture leaves its Handle as
 * plain bytes, and sending puts them into a new Handle for the attachment.
 */
#include "CrawlNotices.h"

#include "CAppGlobals.h"
#include "CMailAttachment.h"
#include "CMailContent.h"
#include "CMailJob.h"
#include "LException.h"
#include "MacMemory.h"
#include "ProgressPicture.h"

#include <string>

std::vector<unsigned char> RenderCrawlProgressJPEG(SInt32 inLevel, SInt64 inDone, SInt64 inTotal)
{
    Handle picture = RenderProgressJPEG(inLevel, inDone, inTotal);
    if (!picture)
        return {};
    // This pointer leads into the Handle's own block, so the bytes must be copied before
    // DisposeHandle.
    const auto* bytes = reinterpret_cast<const unsigned char*>(*picture);
    std::vector<unsigned char> jpeg(bytes, bytes + GetHandleSize(picture));
    DisposeHandle(picture);
    return jpeg;
}

bool SendCrawlNotice(const CCrawlNotice& inNotice)
{
    CMailContent content;
    content.mTo.Assign(inNotice.mTo.c_str());
    content.mFrom.Assign(inNotice.mFrom.c_str());
    content.mSubject.Assign(inNotice.mSubject.c_str());
    content.mBody.Assign(inNotice.mBody.c_str());
    if (!inNotice.mProgressJPEG.empty())
    {
        Handle picture =
            NewHandleFromData(inNotice.mProgressJPEG.data(), SInt64(inNotice.mProgressJPEG.size()));
        // The notice is given up rather than sent without its picture.
        if (!picture)
            return false;
        content.mAttachments.Append(CMailAttachment(picture));
        DisposeHandle(picture);
    }
    // Only an LException becomes false here; other exceptions pass to the caller.
    try
    {
        // The job sends a copy of itself on its own thread: it may go at once.
        CMailJob(content).Send();
    }
    catch (const LException& error)
    {
        // Without the globals there is no log, and false is the only sign.
        if (gAppGlobals)
            gAppGlobals->WriteLogLine(
                ("A notice e-mail could not be started: " + std::string(error.what())).c_str());
        return false;
    }
    return true;
}
