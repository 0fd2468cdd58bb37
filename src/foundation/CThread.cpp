/*
 * Threads join a shared registry on construction and leave it on destruction, so StopAll can flag
 * them and wait for the list to empty.
 */
#include "CThread.h"

#include "ThreadManager.h"

#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

CPooledList<CThread*> CThread::sThreadList;

CThread::CStopException::CStopException() : LException(-1, "Yield", __FILE__, __LINE__, "CStopException") {}

CThread::CThread() : LThread(kDefaultStackSize)
{
    sThreadList.Append(this);
}

CThread::~CThread()
{
    sThreadList.Remove(this);
}

void CThread::Yield()
{
    // The flag is read after the switch, so a stop requested while others ran is raised in this
    // same call.
    YieldToAnyThread();
    if (mStopRequested && !mStopThrown)
    {
        // Once only, so the thread's clean-up may yield again.
        mStopThrown = true;
        throw CStopException();
    }
}

std::string CThread::GetThreadName() const
{
    const char* mangled = typeid(*this).name();
    int status = 0;
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && demangled) ? demangled : mangled;
    // The malloc'ed buffer is already copied into name; free accepts null after a failure.
    std::free(demangled);
    return name;
}

std::vector<std::string> CThread::StopAll(std::chrono::milliseconds inTimeout)
{
    // Stop only sets a flag, so this loop itself removes no entries.
    for (CThread* thread : sThreadList)
        thread->Stop();
    YieldUntil([] { return sThreadList.IsEmpty(); }, inTimeout);
    std::vector<std::string> left;
    for (CThread* thread : sThreadList)
        left.push_back(thread->GetThreadName());
    return left;
}
