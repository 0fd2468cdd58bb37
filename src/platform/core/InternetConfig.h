#pragma once
// One file-name mapping of the Internet Config database: extension, Mac type and
// creator codes, MIME type and the names of the applications, as the program
// keeps them per extension.

#include "MacTypes.h"

struct ICMapEntry
{
    SInt16 totalLength = 0;
    UInt16 fixedLength = 0;
    SInt16 version = 0;
    OSType fileType = 0;
    OSType fileCreator = 0;
    OSType postCreator = 0;
    SInt32 flags = 0;
    Str255 extension = {};      // length-prefixed, with its leading dot
    Str255 creatorAppName = {}; // length-prefixed
    Str255 postAppName = {};
    Str255 MIMEType = {};
    Str255 entryName = {};
};
