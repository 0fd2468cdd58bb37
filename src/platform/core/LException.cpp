/*
 * Builds the whole error text in the constructor, so what() merely returns it.
 */
#include "LException.h"

#include <utility>

LException::LException(SInt32 inErrorCode, const char* inFunction, const char* inFile, int inLine,
                       std::string inMessage)
    : mErrorCode(inErrorCode), mFunction(inFunction ? inFunction : ""), mFile(inFile ? inFile : ""),
      mLine(inLine)
{
    mWhat = std::move(inMessage);
    if (!mWhat.empty())
        mWhat += " ";
    // For example, "!(p != 0) error -5 in Open (a.cpp:12)"; without a message the text starts at
    // "error".
    mWhat += "error " + std::to_string(mErrorCode) + " in " + mFunction + " (" + mFile + ":" +
             std::to_string(mLine) + ")";
}
