// Text from other programs: which URLs are taken, in which form, and what is
// refused, with the caps on length and count.

#include "OutsideInput.h"

#include <gtest/gtest.h>

#include <string>

TEST(OutsideInput, OnlyWebURLsWithAHostAreTakenInAPlainForm)
{
    struct Case
    {
        std::string text;
        const char* url;    // null: refused
        const char* origin; // with url
        const char* reason; // with a refusal: the start of the reason
    };
    const Case kCases[] = {
        {"http://127.0.0.1:8080/docs/page.html?q=1#top", "http://127.0.0.1:8080/docs/page.html?q=1#top",
         "http://127.0.0.1:8080/", nullptr},
        {"  HTTPS://Example.ORG  \n", "https://example.org/", "https://example.org/", nullptr},
        {"ftp://files.example.org/pub/", "ftp://files.example.org/pub/", "ftp://files.example.org/", nullptr},
        {"example.org/a", "http://example.org/a", "http://example.org/", nullptr},
        {"localhost:8080", "http://localhost:8080/", "http://localhost:8080/", nullptr},
        {"http://user:secret@example.org/x", "http://example.org/x", "http://example.org/", nullptr},
        {"http://[::1]:631/admin", "http://[::1]:631/admin", "http://[::1]:631/", nullptr},
        {"http://example.org/caf\xC3\xA9", "http://example.org/caf%C3%A9", "http://example.org/", nullptr},
        {"javascript:alert(1)", nullptr, nullptr, "only http, https and ftp URLs are taken, not javascript:"},
        {"file:///etc/passwd", nullptr, nullptr, "only http, https and ftp URLs are taken, not file:"},
        {"mailto:someone@example.org", nullptr, nullptr, "only http, https and ftp"},
        {"x-scheme-handler://thing", nullptr, nullptr, "only http, https and ftp"},
        {"/etc/passwd", nullptr, nullptr, "the URL names no host"},
        {"http:///etc/passwd", nullptr, nullptr, "the URL names no host"},
        {"http://exa mple.org/", nullptr, nullptr, "the URL's host is not a host name"},
        {"http://example.org/a b", nullptr, nullptr, "the URL holds white space"},
        {"http://example.org/\x01", nullptr, nullptr, "the URL holds white space or control characters"},
        {"http://example.org:0/", nullptr, nullptr, "the URL's port"},
        {"http://example.org:65536/", nullptr, nullptr, "the URL's port"},
        {"http://example.org:80a/", nullptr, nullptr, "the URL's port"},
        {"http://-example.org/", nullptr, nullptr, "the URL's host"},
        {"http://a..b/", nullptr, nullptr, "the URL's host"},
        {"", nullptr, nullptr, "the text is empty"},
        {"http://example.org/" + std::string(2100, 'a'), nullptr, nullptr,
         "the URL is longer than 2047 bytes"},
        {std::string(kMaxOutsideTextBytes + 1, 'a'), nullptr, nullptr, "the text is longer than"},
    };
    for (const Case& test : kCases)
    {
        SCOPED_TRACE(test.text.substr(0, 60));
        std::string reason;
        const auto url = ParseOutsideURL(test.text, reason);
        if (test.url)
        {
            ASSERT_TRUE(url) << reason;
            EXPECT_EQ(url->Text(), test.url);
            EXPECT_EQ(url->Origin(), test.origin);
        }
        else
        {
            EXPECT_FALSE(url) << url->Text();
            EXPECT_EQ(reason.rfind(test.reason, 0), 0u) << reason;
        }
    }
}

TEST(OutsideInput, LinesAreURLsUpToTheCapAndRefusalsNeverRepeatTheText)
{
    std::vector<std::string> refused;
    auto urls =
        OutsideURLLines("http://a.example/\r\n\n   \nhttp://user:secret@b.example/\njavascript:x", refused);
    ASSERT_EQ(urls.size(), 2u);
    EXPECT_EQ(urls[0].Text(), "http://a.example/");
    EXPECT_EQ(urls[1].Text(), "http://b.example/");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].find("secret"), std::string::npos);

    std::string many;
    for (std::size_t i = 0; i < kMaxOutsideURLs + 3; ++i)
        many += "http://example.org/" + std::to_string(i) + "\n";
    refused.clear();
    urls = OutsideURLLines(many, refused);
    EXPECT_EQ(urls.size(), kMaxOutsideURLs);
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0], "more than 10 URLs at once");

    refused.clear();
    EXPECT_TRUE(OutsideURLLines(std::string(kMaxOutsideTextBytes + 1, '\n'), refused).empty());
    EXPECT_EQ(refused.size(), 1u);
}
