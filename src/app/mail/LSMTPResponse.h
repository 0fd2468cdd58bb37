#pragma once
// LSMTPResponse: one reply of a mail server, its three-digit code and its whole
// text (every line, with their line ends). It is also what the SMTP connection
// throws when a reply's code is not one the step expects.

#include "MacTypes.h"

#include <exception>
#include <string>
#include <string_view>
#include <vector>

class LSMTPResponse : public std::exception
{
public:
    LSMTPResponse() = default;
    // The code is read from the text's first three digits (0 when there are none).
    explicit LSMTPResponse(std::string inText);

    SInt32 GetCode() const noexcept { return mCode; }
    const std::string& GetText() const noexcept { return mText; }
    const char* what() const noexcept override { return mText.c_str(); }

    // The text of each line after its code and separator ("250-SIZE 100" gives "SIZE 100").
    std::vector<std::string> GetLines() const;
    // True when a line of the reply names the extension as its first word,
    // ignoring case ("STARTTLS", "AUTH").
    bool HasExtension(std::string_view inKeyword) const;

private:
    SInt32 mCode = 0;
    std::string mText;
};
