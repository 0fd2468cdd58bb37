/*
 * Builds pointer blocks and resizable handles on the C heap. A handle is the address of the data
 * field in a small header, so it stays the same when resizing moves the data.
 */
#include "MacMemory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace
{
// The master pointer lives in a small header block that also keeps the size,
// so the data block itself can move on resizing as it did on the Mac.
struct HandleBlock
{
    // Must stay the first member: BlockOf casts the address of this field back to the whole
    // header.
    char* data;
    SInt64 size;
};

HandleBlock* BlockOf(Handle h)
{
    return reinterpret_cast<HandleBlock*>(h);
}
} // namespace

Ptr NewPtr(SInt64 inSize)
{
    if (inSize < 0)
        return nullptr;
    // Asks for at least 1 byte, because malloc(0) may return null, which would look like running
    // out of memory.
    return static_cast<Ptr>(std::malloc(inSize > 0 ? size_t(inSize) : 1));
}

Ptr NewPtrClear(SInt64 inSize)
{
    if (inSize < 0)
        return nullptr;
    return static_cast<Ptr>(std::calloc(inSize > 0 ? size_t(inSize) : 1, 1));
}

void DisposePtr(Ptr inBlock)
{
    std::free(inBlock);
}

Handle NewHandle(SInt64 inSize)
{
    if (inSize < 0)
        return nullptr;
    auto* block = new (std::nothrow) HandleBlock{nullptr, inSize};
    if (!block)
        return nullptr;
    block->data = static_cast<char*>(std::calloc(inSize > 0 ? size_t(inSize) : 1, 1));
    if (!block->data)
    {
        delete block;
        return nullptr;
    }
    return &block->data;
}

Handle NewHandleFromData(const void* inData, SInt64 inSize)
{
    Handle h = NewHandle(inSize);
    if (h && inSize > 0)
        std::memcpy(*h, inData, size_t(inSize));
    return h;
}

void DisposeHandle(Handle inHandle)
{
    if (!inHandle)
        return;
    HandleBlock* block = BlockOf(inHandle);
    std::free(block->data);
    delete block;
}

SInt64 GetHandleSize(Handle inHandle)
{
    return inHandle ? BlockOf(inHandle)->size : 0;
}

OSErr SetHandleSize(Handle inHandle, SInt64 inSize)
{
    if (!inHandle || inSize < 0)
        return nilHandleErr;
    HandleBlock* block = BlockOf(inHandle);
    // When realloc fails the old block is untouched, so the handle keeps its data and size.
    char* grown = static_cast<char*>(std::realloc(block->data, inSize > 0 ? size_t(inSize) : 1));
    if (!grown)
        return memFullErr;
    // Growing from 10 to 16 clears bytes 10 to 15. This needs the old size, so it comes before the
    // update.
    if (inSize > block->size)
        std::memset(grown + block->size, 0, size_t(inSize - block->size));
    block->data = grown;
    block->size = inSize;
    return noErr;
}
