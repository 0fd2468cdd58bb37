#pragma once
// The class library's reanimator: builds a window or a view (with everything
// inside it) from its description, asking the registrar for each object.
//
// A description is the stream form of a text in resources/windows, made by the
// build (cmake/WindowDescriptions.py): the signature 'QWin' and version 1, then
// one object. An object is the tag 'objd', the length of its data (32), its class
// ID and its data, which the class's stream constructor reads (big-endian fields,
// in the order that constructor gives); the tag 'begs' after it opens the list of
// objects inside it, which 'ends' closes; 'end.' ends the description.
//
// Panes go inside the view that holds them, commanders under the nearest
// commander around them (the given supercommander at the top), attachments on the
// object that holds them. A commander that is not a pane (a tab group) is the
// commander of the objects that follow it in the same list. When everything is built, each pane's
// FinishCreate runs, the innermost first, so a window finishes after its panes.

#include "PaneTypes.h"
#include "URegistrar.h"

#include <functional>
#include <optional>
#include <vector>

class LCommander;
class LStream;
class LView;

class UReanimator
{
public:
    static constexpr OSType kSignature = FOUR_CHAR_CODE("QWin");
    static constexpr UInt16 kVersion = 1;
    static constexpr OSType kTagObjectData = FOUR_CHAR_CODE("objd");
    static constexpr OSType kTagBeginSubs = FOUR_CHAR_CODE("begs");
    static constexpr OSType kTagEndSubs = FOUR_CHAR_CODE("ends");
    static constexpr OSType kTagEnd = FOUR_CHAR_CODE("end.");

    // Where descriptions come from: the bytes of description inResID, or nothing
    // when there is none. The application points it at its resource folder; tests
    // at their own descriptions.
    using DescriptionLookup = std::function<std::optional<std::vector<UInt8>>(ResIDT inResID)>;
    static void SetDescriptionLookup(DescriptionLookup inLookup);
    static std::optional<std::vector<UInt8>> FindDescription(ResIDT inResID);

    // Builds the object of description inResID inside inSuperView (may be null)
    // under inSuperCommander (may be null). Empty when there is no such
    // description, or when one of its classes has no creator (what was built is
    // deleted). Throws LException for a damaged description, or what a
    // constructor or FinishCreateSelf throws, after deleting what was built.
    static SReanimated ReadObjects(ResIDT inResID, LView* inSuperView, LCommander* inSuperCommander);
    static SReanimated ReadObjects(LStream& inStream, LView* inSuperView, LCommander* inSuperCommander);

    // The view of description inResID as a T; null when there is none or it is not
    // a T (then nothing stays built).
    template <class T> static T* CreateView(ResIDT inResID, LView* inSuperView, LCommander* inSuperCommander)
    {
        SReanimated made = ReadObjects(inResID, inSuperView, inSuperCommander);
        T* typed = dynamic_cast<T*>(made.pane);
        if (!typed)
            made.Delete();
        return typed;
    }
};
