#pragma once
// LMailMessage: a mail message, an LMIMEMessage with the mail header fields the
// program sets. After the MIME header lines come Message-Id, Date (when set), To
// (the recipients joined by ", "), From and Subject, each only when it has a
// value; no other header field is written. To, From and Subject go out
// RFC 2047-encoded where they hold text outside ASCII.

#include "LMIMEMessage.h"
#include "MIMEText.h"

#include <string>
#include <string_view>
#include <vector>

class LMailMessage : public LMIMEMessage
{
public:
    // The date is now, in the machine's time zone.
    LMailMessage();

    // One recipient text, at most 255 characters.
    void AddTo(std::string_view inRecipient);
    void SetFrom(std::string_view inFrom);
    void SetSubject(std::string_view inSubject);
    // A text beginning with "<" is kept as it is; any other goes between "<" and ">".
    void SetMessageId(std::string_view inMessageId);
    void SetDateToNow();
    void SetDate(const MailDate& inDate);

    const std::vector<std::string>& GetToList() const { return mToList; }
    const std::string& GetFrom() const { return mFrom; }
    const std::string& GetSubject() const { return mSubject; }
    const std::string& GetMessageId() const { return mMessageId; }
    const MailDate& GetDate() const { return mDate; }

    // Throws LException paramErr when a header value or recipient holds a CR, an
    // LF or a NUL, so that a bad message is refused before a server sees any of it.
    void CheckHeaderValues() const;

protected:
    void AppendOwnHeaderLines(std::string& ioText) const override;

private:
    std::vector<std::string> mToList;
    MailDate mDate;
    bool mDateSet = false;
    std::string mFrom;
    std::string mSubject;
    std::string mMessageId;
};
