/*
 * Reports a crawl on two streams: whole lines of text, and one progress line redrawn in place on
 * mErr. Writing goes through mOutputMutex, so text and progress do not mix within a line. Step and
 * level lines are collected in mHeldBack and written when it reaches 8192 bytes, before the next
 * direct line, or by Flush, which has to be called at the end or the rest is lost.
 */
#include "TerminalGrab.h"

#include "CSiteIterator.h"
#include "CSiteIteratorThread.h"
#include "FSRef.h"
#include "TextEncoding.h"

TerminalGrab::TerminalGrab(bool inProgressLine, std::FILE* inOut, std::FILE* inErr)
    : mProgressLine(inProgressLine), mOut(inOut), mErr(inErr)
{
}

void TerminalGrab::Flush()
{
    std::lock_guard lock(mOutputMutex);
    WriteHeldBack();
}

// Takes no lock itself: Flush and Line call it with mOutputMutex held.
void TerminalGrab::WriteHeldBack()
{
    if (mHeldBack.empty())
        return;
    std::fwrite(mHeldBack.data(), 1, mHeldBack.size(), mErr);
    std::fflush(mErr);
    mHeldBack.clear();
}

void TerminalGrab::Line(std::FILE* inStream, const std::string& inText, bool inHoldBack)
{
    std::lock_guard lock(mOutputMutex);
    // The CR returns to the first column and the escape sequence erases to the end of the line.
    if (mProgressShown)
    {
        // The progress line is redrawn after the text, below it.
        std::fputs("\r\x1b[K", mErr);
        mProgressShown = false;
    }
    // The crawl's texts are the program's bytes (MacRoman where not UTF-8); CR
    // separates the lines of one text.
    std::string text = ProgramTextToUTF8(inText);
    for (char& c : text)
        if (c == '\r')
            c = '\n';
    // Outer line breaks are evened out: "\rDone" is written as "Done" with one newline, and a text
    // of CRs alone writes nothing.
    while (!text.empty() && text.front() == '\n')
        text.erase(text.begin());
    if (!text.empty())
    {
        if (text.back() != '\n')
            text += '\n';
        if (inHoldBack && inStream == mErr)
        {
            mHeldBack += text;
            if (mHeldBack.size() >= 8192)
                WriteHeldBack();
            return;
        }
        // Held-back lines are older than this one, so they go out first to keep the order.
        WriteHeldBack();
        std::fwrite(text.data(), 1, text.size(), inStream);
        std::fflush(inStream);
    }
}

void TerminalGrab::SetStatus(const char* inText)
{
    Line(mOut, inText);
    DrawProgress();
}

void TerminalGrab::SetActivity(const char* inText)
{
    // Steps are many and short: on a terminal they live in the progress line only.
    if (!mProgressLine)
        Line(mErr, std::string("  ") + inText, true);
}

void TerminalGrab::SetLevelCaption(const char* inText)
{
    if (!mProgressLine)
        Line(mErr, std::string("  Level ") + std::to_string(mLevel) + ": " + inText, true);
}

// Clearing mProgressLine also makes DrawProgress do nothing from now on and lets SetActivity and
// SetLevelCaption write lines instead.
void TerminalGrab::HideLevelProgress()
{
    std::lock_guard lock(mOutputMutex);
    if (mProgressShown)
        std::fputs("\r\x1b[K", mErr);
    mProgressShown = false;
    mProgressLine = false;
}

void TerminalGrab::SetProgressRange(SInt64, SInt64 inMaximum)
{
    mLevelMaximum = inMaximum;
}

void TerminalGrab::SetLevelProgress(SInt32 inLevel, SInt64 inValue)
{
    mLevel = inLevel;
    mLevelValue = inValue;
    DrawProgress();
}

void TerminalGrab::DrawProgress()
{
    if (!mProgressLine)
        return;
    std::lock_guard lock(mOutputMutex);
    // Never more done than there are.
    const SInt64 done = mLevelValue < mLevelMaximum ? mLevelValue : mLevelMaximum;
    std::fprintf(mErr, "\r\x1b[KLevel %d: %lld of %lld URLs, %lld bytes", int(mLevel), (long long)done,
                 (long long)mLevelMaximum, (long long)mBytes.load());
    std::fflush(mErr);
    mProgressShown = true;
}

void TerminalGrab::PostBytesRead(SInt64 inCount)
{
    // Zero and negative counts, such as an end mark, leave the total alone.
    if (inCount > 0)
        mBytes.fetch_add(inCount);
}

void TerminalGrab::StartPageSaved(const FSRef& inFile, const char*, bool)
{
    mFileSaved = true;
    mStartPageFile = inFile.mPath;
}

void TerminalGrab::ShowCrawlEnded()
{
    // Without a thread or a crawl the matching fields keep their earlier values.
    if (mThread)
        mStoppedOnError = mThread->StoppedOnError();
    if (const CSiteIterator* crawl = GetCrawl())
    {
        mFailedURLs = crawl->mErrorCount;
        mFilesSaved = crawl->mFilesSaved;
        mStartFailure = crawl->mStartFailure;
    }
}

void TerminalGrab::Stop(bool inError)
{
    // Set before the crawl is told to stop, and also when there is no thread yet.
    mAbortedByUser = true;
    if (mThread)
        mThread->StopCrawl(inError);
}
