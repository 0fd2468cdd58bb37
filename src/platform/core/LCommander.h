#pragma once
// The class library's commander: a link in the chain that commands and keys travel
// along. The application is the top of the chain, windows are below it, and panes
// that take keys (fields, tables) below their window. One commander at the end of
// the chain is the target: it gets commands and keys first and passes on what it
// does not handle to its supercommander. The commanders from the top down to the
// target are on duty; each remembers the subcommander on the way to the target as
// its latent subcommander, so a window brought back to the front gives the target
// back to the field that had it.
//
// Main thread only (and the cooperative threads while they hold the run token).

#include "Events.h"
#include "LAttachable.h"
#include "MacTypes.h"

#include <vector>

class LCommander : public virtual LAttachable
{
public:
    explicit LCommander(LCommander* inSuper = nullptr);
    // Deletes the subcommanders still attached; a target leaves the target to its
    // supercommander.
    ~LCommander() override;
    LCommander(const LCommander&) = delete;
    LCommander& operator=(const LCommander&) = delete;

    LCommander* GetSuperCommander() const { return mSuperCommander; }
    // Moves this commander (and its subcommanders) under inSuper; null detaches it.
    virtual void SetSuperCommander(LCommander* inSuper);
    const std::vector<LCommander*>& GetSubCommanders() const { return mSubCommanders; }

    // ---- the target

    // The commander that gets commands and keys first; null when there is none.
    static LCommander* GetTarget() { return sTarget; }
    // Makes inNewTarget the target. The commanders of the old chain that are not on
    // the new one go off duty (from the old target up), then those of the new chain
    // come on duty (from the top down) and each remembers the next one down as its
    // latent subcommander. False, and nothing changes, when the old target refuses
    // to give up the target or the new one refuses to take it.
    static Boolean SwitchTarget(LCommander* inNewTarget);
    Boolean IsTarget() const { return sTarget == this; }
    Boolean IsOnDuty() const { return mOnDuty; }
    // Makes the end of this commander's latent chain the target.
    void RestoreTarget();
    LCommander* GetLatentSub() const { return mLatentSub; }
    void SetLatentSub(LCommander* inSub);

    // ---- commands

    // Handles a command; true when it was handled. The default passes it on to the
    // supercommander (false at the top).
    virtual Boolean ObeyCommand(CommandT inCommand, void* ioParam);
    // A command's status for its menu item: enabled, whether the item shows a mark,
    // the mark, and a new name (left unchanged when the name is empty). The default
    // asks the supercommander; at the top a command is disabled.
    virtual void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                   UInt16& outMark, Str255 outName);
    Boolean ProcessCommand(CommandT inCommand, void* ioParam = nullptr)
    {
        return ObeyCommand(inCommand, ioParam);
    }
    void ProcessCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                              Str255 outName)
    {
        FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
    }

    // Asks for the menus' command status to be brought up to date at the loop's
    // next pass (a window's state changed what its commands can do).
    static void SetUpdateCommandStatus(Boolean inUpdate) { sUpdateCommandStatus = inUpdate; }
    static Boolean GetUpdateCommandStatus() { return sUpdateCommandStatus; }

    // ---- keys

    // Runs the msg_KeyPress attachments, then HandleKeyPress unless one of them
    // kept the key; true when the key was handled (or kept).
    Boolean ProcessKeyPress(const EventRecord& inKeyEvent);
    // The default passes the key on to the supercommander (false at the top).
    virtual Boolean HandleKeyPress(const EventRecord& inKeyEvent);

protected:
    // Asked before the target changes; false refuses.
    virtual Boolean AllowBeTarget(LCommander* /*inNewTarget*/) { return true; }
    virtual Boolean AllowDontBeTarget(LCommander* /*inNewTarget*/) { return true; }
    // Told when this commander becomes or stops being the target.
    virtual void BeTarget() {}
    virtual void DontBeTarget() {}
    // Told when this commander comes on or goes off duty.
    virtual void PutOnDuty(LCommander* /*inNewTarget*/) {}
    virtual void TakeOffDuty() {}

private:
    void AttachTo(LCommander* inSuper);
    void Detach();

    LCommander* mSuperCommander = nullptr;
    std::vector<LCommander*> mSubCommanders;
    LCommander* mLatentSub = nullptr;
    bool mOnDuty = false;
    static LCommander* sTarget;
    static inline bool sUpdateCommandStatus = false;
};
