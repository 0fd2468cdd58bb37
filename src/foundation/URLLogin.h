#pragma once
// The one rule for showing or logging a URL that may carry a login: the
// "user:password@" (or "user@") before the host is taken out, so a password
// never reaches a log, a status line or a window. Plain text, no parsing beyond
// the authority.

#include <string>
#include <string_view>

// inURL without the user information of its authority: "http://joe:pw@host/a@b"
// becomes "http://host/a@b". A text without "://" comes back unchanged.
std::string URLWithoutLogin(std::string_view inURL);
