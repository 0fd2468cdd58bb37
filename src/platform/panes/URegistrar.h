#pragma once
// The class library's registrar: a table from four-character class IDs to the
// creators that build an object of the class from its description. The
// reanimator reads a class ID for each object of a description and asks the
// registrar for the object. Registering an ID again replaces its creator.

#include "PaneTypes.h"

#include <type_traits>

class LAttachment;
class LCommander;
class LPane;
class LStream;

// An object made from a description, seen through the roles the reanimator gives
// it: a pane goes inside a view, a commander under a commander, an attachment on
// a host. At least one is set for a made object; a pane may also be a commander.
struct SReanimated
{
    LPane* pane = nullptr;
    LCommander* commander = nullptr;
    LAttachment* attachment = nullptr;

    explicit operator bool() const { return pane || commander || attachment; }
    // Deletes the object (with everything it owns) and empties the record.
    void Delete();
};

class URegistrar
{
public:
    using Creator = SReanimated (*)(LStream* inStream);

    static void RegisterClass(ClassIDT inClassID, Creator inCreator);
    // Registers T under its class_ID, or under another ID.
    template <class T> static void RegisterClass_() { RegisterClass(T::class_ID, &Create<T>); }
    template <class T> static void RegisterClassAs(ClassIDT inClassID)
    {
        RegisterClass(inClassID, &Create<T>);
    }

    static bool IsRegistered(ClassIDT inClassID);
    // The object made by the class's creator from the stream; empty when the class
    // has no creator. A constructor's exception goes on (the memory freed).
    static SReanimated CreateObject(ClassIDT inClassID, LStream* inStream);
    // Empties the table (for tests).
    static void UnregisterAll();

    // Builds one T with its stream constructor.
    template <class T> static SReanimated Create(LStream* inStream)
    {
        static_assert(std::is_base_of_v<LPane, T> || std::is_base_of_v<LCommander, T> ||
                          std::is_base_of_v<LAttachment, T>,
                      "a class built from descriptions is a pane, a commander or an attachment");
        T* object = new T(inStream);
        SReanimated made;
        if constexpr (std::is_base_of_v<LPane, T>)
            made.pane = object;
        if constexpr (std::is_base_of_v<LCommander, T>)
            made.commander = object;
        if constexpr (std::is_base_of_v<LAttachment, T>)
            made.attachment = object;
        return made;
    }
};
