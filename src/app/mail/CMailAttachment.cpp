/*
 * Builds a picture attachment in one pass: the encoded body, then the name and type, and last the
 * header made from them.
 */
#include "CMailAttachment.h"

#include "CFixedString.h"
#include "LaunchServices.h"
#include "MIMEText.h"

#include <string_view>

CMailAttachment::CMailAttachment(Handle inJPEG)
{
    const SInt64 size = GetHandleSize(inJPEG);
    // A null, purged or empty handle leaves mData empty, which makes the message builder skip the
    // attachment.
    if (inJPEG && *inJPEG && size > 0)
    {
        // 48 bytes a line make 64 base64 characters (48 / 3 * 4).
        const std::string encoded = EncodeBase64(std::string_view(*inJPEG, std::size_t(size)), 48);
        mData.AssignBytes(encoded.data(), SInt64(encoded.size()));
    }
    mName.Assign("Progress.jpg");
    mMIMEType.Assign("image/jpeg");
    mBinary = 1;

    CFixedString256 mapped;
    if (GetMIMETypeForFileName(mName.Text(), mapped) == noErr && mapped.Length() > 0)
        mMIMEType.Assign(mapped.c_str());

    mHeader.Assign("Content-Transfer-Encoding: ");
    mHeader.Append(mBinary == 1 ? "base64" : "7bit");
    mHeader.Append("\r\nContent-Type: ");
    mHeader.Append(mMIMEType);
    mHeader.Append(";\r\n\tname=\"");
    mHeader.Append(mName);
    mHeader.Append("\"\r\nContent-Disposition: inline;\r\n\tfilename=");
    mHeader.Append(mName);
    mHeader.Append("\r\n");
}
