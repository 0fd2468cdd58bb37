/*
 * Keeps the tree of commanders and the one target they all share. Apart from the destructor, the
 * target changes through SwitchTarget, which also updates the duty flags and the latent
 * subcommanders. Commands, status queries and keys start at some commander and climb through the
 * supercommanders until one handles them or the top is reached.
 */
#include "LCommander.h"

#include <algorithm>

LCommander* LCommander::sTarget = nullptr;

LCommander::LCommander(LCommander* inSuper)
{
    AttachTo(inSuper);
}

LCommander::~LCommander()
{
    // Each subcommander leaves this list as it goes.
    while (!mSubCommanders.empty())
        delete mSubCommanders.back();

    if (mOnDuty)
    {
        // With the subcommanders gone this is the target: the supercommander takes
        // over without asking, since this object is half destroyed already.
        mOnDuty = false;
        sTarget = mSuperCommander;
        if (mSuperCommander)
        {
            // Cleared before BeTarget, so a RestoreTarget called from there cannot lead back to
            // this dying object.
            mSuperCommander->mLatentSub = nullptr;
            mSuperCommander->BeTarget();
        }
    }
    Detach();
}

void LCommander::SetSuperCommander(LCommander* inSuper)
{
    if (inSuper == mSuperCommander)
        return;
    // Has to come before Detach, which clears mSuperCommander, the new target here.
    if (mOnDuty && sTarget)
        SwitchTarget(mSuperCommander); // a chain that moves away leaves the target behind
    Detach();
    AttachTo(inSuper);
}

void LCommander::AttachTo(LCommander* inSuper)
{
    mSuperCommander = inSuper;
    if (inSuper)
        inSuper->mSubCommanders.push_back(this);
}

void LCommander::Detach()
{
    if (!mSuperCommander)
        return;
    std::erase(mSuperCommander->mSubCommanders, this);
    // RestoreTarget follows mLatentSub, so it must not keep a commander that has left.
    if (mSuperCommander->mLatentSub == this)
        mSuperCommander->mLatentSub = nullptr;
    mSuperCommander = nullptr;
}

Boolean LCommander::SwitchTarget(LCommander* inNewTarget)
{
    LCommander* oldTarget = sTarget;
    if (inNewTarget == oldTarget)
        return true;
    // Both refusals are asked for before any state changes, so a false return leaves the chain as
    // it was.
    if (oldTarget && !oldTarget->AllowDontBeTarget(inNewTarget))
        return false;
    if (inNewTarget && !inNewTarget->AllowBeTarget(inNewTarget))
        return false;

    std::vector<LCommander*> newChain; // from the new target up
    for (LCommander* c = inNewTarget; c; c = c->mSuperCommander)
        newChain.push_back(c);
    const auto onNewChain = [&](LCommander* c)
    { return std::find(newChain.begin(), newChain.end(), c) != newChain.end(); };

    if (oldTarget)
        oldTarget->DontBeTarget();
    // The walk stops at the first commander both chains share. Going from field A to field B in
    // one window, A alone goes off duty; the window and those above it stay on duty and get no
    // call.
    for (LCommander* c = oldTarget; c && !onNewChain(c); c = c->mSuperCommander)
    {
        c->mOnDuty = false;
        c->TakeOffDuty();
    }

    // TakeOffDuty above still sees the old target in sTarget, while PutOnDuty and BeTarget see the
    // new one.
    sTarget = inNewTarget;
    for (auto it = newChain.rbegin(); it != newChain.rend(); ++it)
    {
        LCommander* c = *it;
        // Done even for commanders already on duty, since a shared one may now lead to a different
        // subcommander.
        if (c->mSuperCommander)
            c->mSuperCommander->mLatentSub = c;
        if (!c->mOnDuty)
        {
            c->mOnDuty = true;
            c->PutOnDuty(inNewTarget);
        }
    }
    if (inNewTarget)
        inNewTarget->BeTarget();
    return true;
}

void LCommander::RestoreTarget()
{
    LCommander* end = this;
    while (end->mLatentSub)
        end = end->mLatentSub;
    SwitchTarget(end);
}

void LCommander::SetLatentSub(LCommander* inSub)
{
    // Null clears the latent subcommander; a commander that is not directly below this one is
    // ignored.
    if (!inSub || inSub->mSuperCommander == this)
        mLatentSub = inSub;
}

Boolean LCommander::ObeyCommand(CommandT inCommand, void* ioParam)
{
    return mSuperCommander ? mSuperCommander->ProcessCommand(inCommand, ioParam) : false;
}

void LCommander::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                   UInt16& outMark, Str255 outName)
{
    if (mSuperCommander)
    {
        mSuperCommander->ProcessCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
        return;
    }
    // At the top just the enabled flag is written; the mark and name keep what the caller put
    // there.
    outEnabled = false;
}

Boolean LCommander::ProcessKeyPress(const EventRecord& inKeyEvent)
{
    // Attachments get a pointer to this copy, so a change they make to the event reaches
    // HandleKeyPress but not the caller's record.
    EventRecord event = inKeyEvent;
    if (!ExecuteAttachments(msg_KeyPress, &event))
        return true;
    return HandleKeyPress(event);
}

Boolean LCommander::HandleKeyPress(const EventRecord& inKeyEvent)
{
    return mSuperCommander ? mSuperCommander->ProcessKeyPress(inKeyEvent) : false;
}
