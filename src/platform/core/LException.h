/*
 * Carries an error code and its place of origin from the point of failure to a catch, and supplies
 * macros that throw it. The macros expand at the call, so __func__, __FILE__ and __LINE__ name the
 * caller's position.
 */
#pragma once
// The class library's exception: an error code plus where it was raised.

#include "MacTypes.h"

#include <exception>
#include <string>

class LException : public std::exception
{
public:
    // Null for the function or file is stored as an empty string, so the getters do not return
    // null.
    LException(SInt32 inErrorCode, const char* inFunction = "", const char* inFile = "", int inLine = 0,
               std::string inMessage = {});

    SInt32 GetErrorCode() const noexcept { return mErrorCode; }
    const char* GetFunction() const noexcept { return mFunction; }
    const char* GetFile() const noexcept { return mFile; }
    int GetLine() const noexcept { return mLine; }
    const char* what() const noexcept override { return mWhat.c_str(); }

private:
    SInt32 mErrorCode;
    // This pointer and mFile are kept without copying the text, so the strings must outlive the
    // exception; __func__ and __FILE__ do.
    const char* mFunction;
    const char* mFile;
    int mLine;
    std::string mWhat;
};

// Assertion texts have the form "!(mWindow != 0)".
#define Throw_(err) throw LException((err), __func__, __FILE__, __LINE__)
// The argument is evaluated once and its value kept, so a call with side effects can be passed.
// The do/while makes the macro one statement, usable in an if without braces.
#define ThrowIfOSErr_(err)                                                                                   \
    do                                                                                                       \
    {                                                                                                        \
        const SInt32 quillfin_err_ = (err);                                                                  \
        if (quillfin_err_ != 0)                                                                              \
            Throw_(quillfin_err_);                                                                           \
    } while (false)
// Reports a null pointer as memFullErr, which suits results of allocations. ThrowIfNil_(data)
// gives the text "!(data != 0)".
#define ThrowIfNil_(ptr)                                                                                     \
    do                                                                                                       \
    {                                                                                                        \
        if ((ptr) == nullptr)                                                                                \
            throw LException(memFullErr, __func__, __FILE__, __LINE__, "!(" #ptr " != 0)");                  \
    } while (false)
// Throws when the condition is true, the reverse of an assert: SignalIf_(n < 0) throws paramErr
// for n = -1, with the text "!(n < 0)".
#define SignalIf_(cond)                                                                                      \
    do                                                                                                       \
    {                                                                                                        \
        if (cond)                                                                                            \
            throw LException(paramErr, __func__, __FILE__, __LINE__, "!(" #cond ")");                        \
    } while (false)
