#pragma once
// Memory Manager handles: a relocatable block reached through a master pointer.
// Here a handle is a pointer to a heap block that records its size.

#include "MacTypes.h"

#include <cstddef> // size_t

using Ptr = char*;
using Handle = char**;

// Pointer blocks: plain heap blocks, freed with DisposePtr. Null when memory runs out.
Ptr NewPtr(SInt64 inSize);
Ptr NewPtrClear(SInt64 inSize);
void DisposePtr(Ptr inBlock);

Handle NewHandle(SInt64 inSize);
Handle NewHandleFromData(const void* inData, SInt64 inSize);
void DisposeHandle(Handle inHandle);
SInt64 GetHandleSize(Handle inHandle);
OSErr SetHandleSize(Handle inHandle, SInt64 inSize);
