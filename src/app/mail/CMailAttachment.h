#pragma once
// CMailAttachment: one attachment of a notice e-mail, a plain record of texts.
// The data is the part's body as it is sent (base64 text for binary content) and
// the header text the part's whole MIME header block, each line ended by CR LF.
// An attachment whose data is empty is never sent.

#include "CTextBuffer.h"
#include "MacMemory.h"
#include "MacTypes.h"

class CMailAttachment
{
public:
    CMailAttachment() = default;
    // The progress-picture attachment from a handle of JPEG bytes (the caller
    // keeps the handle): the bytes in base64 lines of 64 characters, each ended by
    // CR LF; the name "Progress.jpg"; the MIME type the file-name mappings give for
    // that name, else "image/jpeg"; and its five header lines.
    explicit CMailAttachment(Handle inJPEG);

    SInt32 mBinary = 0; // 1: the data is base64 text of binary content
    CTextBuffer mName;
    CTextBuffer mMIMEType;
    CTextBuffer mData;
    CTextBuffer mHeader;
};
