#include "URLLogin.h"

#include <gtest/gtest.h>

TEST(URLLogin, TheUserInformationOfTheAuthorityIsTakenOut)
{
    const struct
    {
        const char* mURL;
        const char* mShown;
    } cases[] = {
        {"http://joe:secret@example.com:8080/a@b?q", "http://example.com:8080/a@b?q"},
        {"https://joe@example.com/", "https://example.com/"},
        {"http://joe:p@ss@example.com/", "http://example.com/"}, // the last "@" ends the login
        {"http://joe:secret@example.com", "http://example.com"},
        {"http://joe:secret@example.com?x@y", "http://example.com?x@y"},
        {"http://joe:secret@example.com#a@b", "http://example.com#a@b"},
        {"http://joe:secret@[::1]:8080/", "http://[::1]:8080/"},
        {"ftp://anonymous:me@host/file", "ftp://host/file"},
        // Nothing to take out.
        {"http://example.com/a@b", "http://example.com/a@b"},
        {"http://example.com/?mail=a@b", "http://example.com/?mail=a@b"},
        {"mailto:someone@example.com", "mailto:someone@example.com"},
        {"joe:secret@example.com/", "joe:secret@example.com/"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.mURL);
        EXPECT_EQ(URLWithoutLogin(c.mURL), c.mShown);
    }
}
