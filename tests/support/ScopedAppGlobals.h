#pragma once
// The settings object of one test: a CAppGlobals built as the start-up builds it
// (so build it inside a sandboxed home), set into gAppGlobals for the object's
// life; the previous value comes back when it ends. Tests change its fields
// through -> (the user agent, folders, the extension map...).

#include "CAppGlobals.h"

namespace testing_support
{
class ScopedAppGlobals
{
public:
    ScopedAppGlobals() : mSaved(gAppGlobals) { gAppGlobals = &mGlobals; }
    ~ScopedAppGlobals() { gAppGlobals = mSaved; }
    ScopedAppGlobals(const ScopedAppGlobals&) = delete;
    ScopedAppGlobals& operator=(const ScopedAppGlobals&) = delete;

    CAppGlobals& operator*() { return mGlobals; }
    CAppGlobals* operator->() { return &mGlobals; }
    CAppGlobals* Get() { return &mGlobals; }

    // No settings object (gAppGlobals null) for the rest of this object's life, as
    // code that runs before the start-up sees it; the earlier value still comes
    // back at the end.
    void Withdraw() { gAppGlobals = nullptr; }

    // Runs inBody with no settings object at all (gAppGlobals null), as code that
    // must work before the start-up or after the quit sees it.
    template <typename F> static void WithoutSettings(F&& inBody)
    {
        CAppGlobals* const saved = gAppGlobals;
        gAppGlobals = nullptr;
        struct Restore
        {
            CAppGlobals* mSaved;
            ~Restore() { gAppGlobals = mSaved; }
        } restore{saved};
        inBody();
    }

private:
    CAppGlobals* mSaved;
    CAppGlobals mGlobals;
};
} // namespace testing_support
