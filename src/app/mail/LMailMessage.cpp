/*
 * Holds the mail header fields and writes them when RenderHeaderBlock calls AppendOwnHeaderLines.
 * The setters store text unchecked. CheckHeaderValues runs at two points: LSMTPConnection calls it
 * before connecting, and rendering calls it again, so Render on its own refuses bad values too.
 */
#include "LMailMessage.h"

#include <ctime>

LMailMessage::LMailMessage()
{
    SetDateToNow();
}

void LMailMessage::AddTo(std::string_view inRecipient)
{
    // A longer text is cut to its first 255 bytes without an error.
    mToList.emplace_back(inRecipient.substr(0, 255));
}

void LMailMessage::SetFrom(std::string_view inFrom)
{
    mFrom.assign(inFrom);
}

void LMailMessage::SetSubject(std::string_view inSubject)
{
    mSubject.assign(inSubject);
}

void LMailMessage::SetMessageId(std::string_view inMessageId)
{
    // An empty id becomes "<>", so the Message-Id line is still written after such a call.
    if (!inMessageId.empty() && inMessageId.front() == '<')
        mMessageId.assign(inMessageId);
    else
        mMessageId.assign("<").append(inMessageId).append(">");
}

void LMailMessage::SetDateToNow()
{
    SetDate(MailDateFromTime(std::time(nullptr)));
}

void LMailMessage::SetDate(const MailDate& inDate)
{
    mDate = inDate;
    mDateSet = true;
}

void LMailMessage::CheckHeaderValues() const
{
    for (const std::string& recipient : mToList)
        CheckHeaderValue("To", recipient);
    CheckHeaderValue("From", mFrom);
    CheckHeaderValue("Subject", mSubject);
    CheckHeaderValue("Message-Id", mMessageId);
    CheckHeaderValue("Content-Type", GetContentType());
    CheckHeaderValue("Content-Transfer-Encoding", GetContentTransferEncoding());
}

void LMailMessage::AppendOwnHeaderLines(std::string& ioText) const
{
    CheckHeaderValues();
    if (!mMessageId.empty())
        AppendHeaderLine(ioText, "Message-Id", mMessageId);
    if (mDateSet)
        AppendHeaderLine(ioText, "Date", FormatMailDate(mDate));
    std::string to;
    for (const std::string& recipient : mToList)
    {
        if (!to.empty())
            to += ", ";
        // Each recipient is encoded separately, which keeps the ", " between them outside the
        // encoded text.
        to += EncodeHeaderValue(recipient);
    }
    if (!to.empty())
        AppendHeaderLine(ioText, "To", to);
    if (!mFrom.empty())
        AppendHeaderLine(ioText, "From", EncodeHeaderValue(mFrom));
    if (!mSubject.empty())
        AppendHeaderLine(ioText, "Subject", EncodeHeaderValue(mSubject));
}
