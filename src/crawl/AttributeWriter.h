#pragma once
// Writes saved files' extended attributes (comment, origin URL, type and creator)
// on a thread of its own while a crawl runs, so that the crawl does not wait for
// them: on ext4 they take a block of their own beside each file, and allocating
// it can wait for the disk, the longer the more files the disk already holds.
//
// While a CScopedAttributeWriter lives on a thread, mirror::SetSavedFileInfo on
// that thread hands a saved file's attributes to its writer with a duplicate of
// the file's descriptor (never a path: a file renamed or replaced meanwhile gets
// nothing it was not given), and the writer sets them in the order given. The
// scope's end waits until every one is written, so nothing after the crawl ever
// reads a file without them. Elsewhere the attributes are set at once, as before.
// The attributes stay best effort, as when set at once.

#include "MacTypes.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace mirror
{
class CAttributeWriter
{
public:
    // At most this many files wait for their attributes; the next one waits for room.
    static constexpr std::size_t kMaxWaiting = 64;
    // The thread is woken once this many wait (or a drain asks), not for each file.
    static constexpr std::size_t kBatch = 16;

    CAttributeWriter() = default;
    ~CAttributeWriter();
    CAttributeWriter(const CAttributeWriter&) = delete;
    CAttributeWriter& operator=(const CAttributeWriter&) = delete;

    // Takes a duplicate of inFile's descriptor and the attributes to set on it;
    // false when it cannot (no descriptor or thread to spare): the caller sets
    // them itself.
    bool Add(int inFile, std::string_view inURL, OSType inCreator, OSType inType);
    // Returns once every attribute handed in is written; gives the run token up
    // while it waits.
    void Drain();

    // The writer of the calling thread's scope; null outside one.
    static CAttributeWriter* Current();

private:
    struct Job
    {
        int mFile = -1; // owned
        std::string mURL;
        OSType mCreator = 0;
        OSType mType = 0;
    };
    void Serve();

    std::mutex mMutex;
    std::condition_variable mChanged;
    std::deque<Job> mJobs;
    bool mBusy = false;     // the thread is writing a job taken off the queue
    bool mDraining = false; // someone waits for the queue to empty
    bool mQuit = false;
    std::thread mThread;
};

// Installs a writer for the calling thread until the scope ends, which drains it.
class CScopedAttributeWriter
{
public:
    CScopedAttributeWriter();
    ~CScopedAttributeWriter();
    CScopedAttributeWriter(const CScopedAttributeWriter&) = delete;
    CScopedAttributeWriter& operator=(const CScopedAttributeWriter&) = delete;

private:
    CAttributeWriter mWriter;
    CAttributeWriter* mOuter;
};

// Sets the attributes on the open descriptor now (comment and origin URL when
// inURL is not empty, the codes when not 0); failures are ignored.
void SetSavedFileAttributes(int inFile, std::string_view inURL, OSType inCreator, OSType inType);
} // namespace mirror
