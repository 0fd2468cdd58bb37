/*
 * Turns a description stream into a tree of linked objects in one recursive pass, then finishes
 * the panes. Each object is created by the registrar from the same stream, linked by Place to the
 * view, commander and host of its Context, and only then are its sub-objects read with a new
 * Context. The Reader keeps the top-level object for clean-up and the panes in finishing order. An
 * unregistered class gives an empty result, while damage or a constructor's exception is thrown
 * on; both first delete what was built.
 */
#include "UReanimator.h"

#include "LAttachment.h"
#include "LCommander.h"
#include "LDataStream.h"
#include "LException.h"
#include "LView.h"

#include <cstdio>
#include <string>

namespace
{
// The function-local static is built on first use, so a lookup can be set even while other globals
// are still being initialised.
UReanimator::DescriptionLookup& Lookup()
{
    static UReanimator::DescriptionLookup lookup;
    return lookup;
}

// Takes the bytes from the highest down, by shifts of 24, 16, 8 and 0: 0x5157696E gives 'QWin'
// with the quotes.
std::string CodeText(OSType inCode)
{
    std::string text(4, ' ');
    for (int i = 0; i < 4; ++i)
        text[std::size_t(i)] = char(inCode >> (8 * (3 - i)));
    return "'" + text + "'";
}

[[noreturn]] void Damaged(const std::string& inWhat)
{
    throw LException(ioErr, "ReadObjects", __FILE__, __LINE__, "damaged window description: " + inWhat);
}

// Where the objects being read go.
struct Context
{
    LView* view = nullptr;
    LCommander* commander = nullptr;
    LAttachable* host = nullptr;
};

class Reader
{
public:
    explicit Reader(LStream& inStream) : mStream(inStream) {}

    SReanimated Read(const Context& inTop)
    {
        OSType signature = 0;
        UInt16 version = 0;
        mStream >> signature >> version;
        if (signature != UReanimator::kSignature || version != UReanimator::kVersion)
            Damaged("not a description of version 1");
        try
        {
            // False means an unregistered class, which is not treated as damage: the caller gets
            // an empty record instead of an exception.
            if (!ReadList(inTop, UReanimator::kTagEnd, true))
            {
                DeleteBuilt();
                return {};
            }
            if (mTopLevel.size() != 1)
                Damaged("a description holds one object");
            // FinishCreate waits until the whole tree is read and linked, so a pane can count on
            // its neighbours and sub-panes being there. If one throws, the whole tree is deleted.
            for (LPane* pane : mFinishOrder)
                pane->FinishCreate();
        }
        catch (...)
        {
            DeleteBuilt();
            throw;
        }
        return mTopLevel.front();
    }

private:
    OSType ReadTag()
    {
        OSType tag = 0;
        mStream >> tag;
        return tag;
    }

    // Reads objects up to inEnd; false when a class has no creator.
    bool ReadList(const Context& inListContext, OSType inEnd, bool inTopLevel)
    {
        // A commander that is not a pane (a tab group) becomes the commander of the
        // objects described after it in the same list.
        Context inContext = inListContext;
        OSType tag = ReadTag();
        while (tag != inEnd)
        {
            if (tag != UReanimator::kTagObjectData)
                Damaged("unexpected tag " + CodeText(tag));
            SInt32 length = 0;
            ClassIDT classID = 0;
            mStream >> length >> classID;
            // The mark is taken after the class ID, so length counts the object's data alone. It
            // is 64 bits wide, so adding a 32-bit length to it cannot overflow for a real stream
            // position.
            const SInt64 start = mStream.GetMarker();
            if (length < 0 || start + length > mStream.GetLength())
                Damaged("the data of " + CodeText(classID) + " runs past the end");
            SReanimated made = URegistrar::CreateObject(classID, &mStream);
            if (!made)
            {
                std::fprintf(stderr, "No class %s is registered: the window cannot be built.\n",
                             CodeText(classID).c_str());
                return false;
            }
            Place(made, inContext, inTopLevel);
            // The constructor must consume exactly its data: with start 40 and length 12 the
            // marker must now be 52. Otherwise the next tag would be read from the wrong place.
            if (mStream.GetMarker() != start + length)
                Damaged("the data of " + CodeText(classID) + " does not match its class");

            tag = ReadTag();
            if (tag == UReanimator::kTagBeginSubs)
            {
                // Sub-objects inherit the surrounding commander when this object is not one
                // itself, but never the outer view: if this object is not a view, inner.view is
                // null and Place refuses panes inside it.
                Context inner;
                inner.view = dynamic_cast<LView*>(made.pane);
                inner.commander = made.commander ? made.commander : inContext.commander;
                inner.host = made.pane        ? static_cast<LAttachable*>(made.pane)
                             : made.commander ? static_cast<LAttachable*>(made.commander)
                                              : nullptr;
                if (!ReadList(inner, UReanimator::kTagEndSubs, false))
                    return false;
                tag = ReadTag();
            }
            // Added after the sub-objects have been read, which gives the innermost-first order: a
            // button in a view in a window is listed as button, view, window.
            if (made.pane)
                mFinishOrder.push_back(made.pane);
            if (made.commander && !made.pane && !inTopLevel)
                inContext.commander = made.commander;
        }
        return true;
    }

    // Checks the object before linking it. Until it is linked nothing else owns it, so a failure
    // here deletes it before the exception goes on.
    void Place(SReanimated& ioMade, const Context& inContext, bool inTopLevel)
    {
        try
        {
            if (ioMade.pane && !inContext.view && !inTopLevel)
                Damaged("a pane inside a pane that is not a view");
            // The host is null only at the top level or inside an attachment. At the top, an
            // attachment can still go on the given superview.
            LAttachable* host = inContext.host ? inContext.host : inContext.view;
            if (ioMade.attachment && !host)
                Damaged("an attachment with nothing to attach to");
            if (ioMade.pane && inContext.view)
                ioMade.pane->PutInside(inContext.view);
            if (ioMade.commander)
                ioMade.commander->SetSuperCommander(inContext.commander);
            if (ioMade.attachment)
                host->AddAttachment(ioMade.attachment);
        }
        catch (...)
        {
            ioMade.Delete();
            throw;
        }
        if (inTopLevel)
            mTopLevel.push_back(ioMade);
    }

    // Only top-level records are deleted here, since each takes its contents with it. The finish
    // list holds plain pointers into that tree and is emptied too.
    void DeleteBuilt()
    {
        for (auto it = mTopLevel.rbegin(); it != mTopLevel.rend(); ++it)
            it->Delete();
        mTopLevel.clear();
        mFinishOrder.clear();
    }

    LStream& mStream;
    std::vector<SReanimated> mTopLevel;
    std::vector<LPane*> mFinishOrder;
};
} // namespace

void UReanimator::SetDescriptionLookup(DescriptionLookup inLookup)
{
    Lookup() = std::move(inLookup);
}

std::optional<std::vector<UInt8>> UReanimator::FindDescription(ResIDT inResID)
{
    // Calling an empty std::function would throw, so an unset lookup is answered as a missing
    // description.
    return Lookup() ? Lookup()(inResID) : std::nullopt;
}

SReanimated UReanimator::ReadObjects(ResIDT inResID, LView* inSuperView, LCommander* inSuperCommander)
{
    std::optional<std::vector<UInt8>> bytes = FindDescription(inResID);
    if (!bytes)
        return {};
    LDataStream stream(std::move(*bytes));
    return ReadObjects(stream, inSuperView, inSuperCommander);
}

SReanimated UReanimator::ReadObjects(LStream& inStream, LView* inSuperView, LCommander* inSuperCommander)
{
    Context top;
    top.view = inSuperView;
    top.commander = inSuperCommander;
    return Reader(inStream).Read(top);
}
