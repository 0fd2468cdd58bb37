#pragma once
// CMailContent: one notice e-mail as its sender fills it: the recipient, the
// subject, the sender, an optional plain-text alternative, the body, the body's
// content type ("text/html" unless changed) and the attachments. A plain record,
// copied by value into the mail job and again into the sending thread.
// Texts are program texts (UTF-8 when valid, else MacRoman).

#include "CFixedString.h"
#include "CMailAttachmentList.h"
#include "CTextBuffer.h"

class CMailContent
{
public:
    CMailContent() : mContentType("text/html") {}
    CMailContent(const CMailContent&) = default;
    // Member by member; assigning a record to itself changes nothing.
    CMailContent& operator=(const CMailContent& other)
    {
        if (this != &other)
        {
            mTo = other.mTo;
            mSubject = other.mSubject;
            mFrom = other.mFrom;
            mPlainText = other.mPlainText;
            mBody = other.mBody;
            mContentType = other.mContentType;
            mAttachments = other.mAttachments;
        }
        return *this;
    }

    CFixedString256 mTo; // the one recipient: the To header and the one RCPT address
    CTextBuffer mSubject;
    CTextBuffer mFrom; // the sender; also gives the Message-Id its domain
    CTextBuffer mPlainText;
    CTextBuffer mBody;
    CFixedString256 mContentType;
    CMailAttachmentList mAttachments;
};
